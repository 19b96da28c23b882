#pragma once
// Image files loaded once per GL context while anything draws with them: the matcaps that every
// geometry gadget picks from, and material pictures that the parts of one model file share.

#include <memory>
#include <string>

#include "nevo_export.h"

namespace qor {
class Texture2D;
}

namespace nevo::modules::internal {

// The texture of the file in the current context: the one already loaded there while any holder keeps
// it, else a new one (qor::Texture2D::CreateFromFile). Holding weak references only, the cache never
// keeps a texture alive, so each is deleted by its last holder as before, and a context made later at
// the same address never gets a texture of an ended one. Null, as from CreateFromFile, when the file
// cannot be read or no context is current (a failed file is tried again on the next call). Host thread.
NEVO_EXPORT std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::string& path, bool generateMipmaps);

}  // namespace nevo::modules::internal
