#pragma once
// Image files loaded once per group of GL contexts that share their textures, while anything draws with
// them: the matcaps that every geometry gadget picks from, and material pictures (files or embedded in the
// model file) that the parts of one model file share.

#include <memory>
#include <string>

#include "nevo_export.h"

namespace qor {
class Texture2D;
}

namespace zolt {
class Image;
}

namespace nevo::modules::internal {

// The texture of the file in the current context: the one already loaded there while any holder keeps
// it, else a new one (nevo::draw::LoadPictureTexture, which decodes the file in zolt's worker). Holding
// weak references only, the cache never keeps a texture alive, so each is deleted by its last holder as
// before, and a context made later at the same address never gets a texture of an ended one. Null, logged,
// when the file cannot be decoded or no context is current (a failed file is tried again on the next
// call). Host thread.
NEVO_EXPORT std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::string& path, bool generateMipmaps);

// The texture of a decoded picture in the current context, made once per picture object while any
// holder keeps it (the weak references as above). Null, logged by qor, for an empty picture, one larger
// than the driver takes, or without a current context. Host thread.
NEVO_EXPORT std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::shared_ptr<const zolt::Image>& picture);

}  // namespace nevo::modules::internal
