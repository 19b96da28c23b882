#pragma once
// Width of the lines drawn next, limited to what the current context draws without an error.
// The render system's axes and grid and the line renderers set their widths through it.

#include "qor_export.h"

namespace qor {

// Sets the line width in pixels. Widths the context cannot draw are lowered to the largest it can: a
// forward-compatible core context draws only width 1, others their aliased line-width range. No
// current context: nothing happens.
QOR_EXPORT void SetLineWidth(float width);

}  // namespace qor
