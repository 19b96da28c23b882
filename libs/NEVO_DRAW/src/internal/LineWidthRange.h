#pragma once
// The line widths the line and frustum renderers draw with: 0.5 to 5 pixels. A width that is not a
// number (a corrupt state file) draws at the smallest.

#include <cmath>

namespace nevo::draw::internal {

inline float ClampedLineWidth(float width)
{
    return std::fmin(std::fmax(width, 0.5f), 5.0f);
}

}  // namespace nevo::draw::internal
