#pragma once
// Textures of pictures: a file from outside is decoded by zolt::Image (in zolt's confined worker, so that
// a picture that breaks the decoder cannot break the program) and its pixels uploaded here. Used by the
// image and billboard renderers and the framework's texture cache; qor::Texture2D::CreateFromFile is left
// for the program's own pictures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nevo_draw_export.h"

namespace qor {
class Texture2D;
}

namespace zolt {
class Image;
}

namespace nevo::draw {

// The picture as a texture in the current context, uploaded from the image's own pixels: it keeps the
// picture's channels (grey, grey and alpha, RGB or RGBA) and shows them as ToTextureRows widens them. One
// larger than the driver takes is scaled down to fit from ToTextureRows, saying so in one logged line that
// names it by `name` (qor::Texture2D::CreateFromPicture). Null, logged by qor, for an empty picture or
// without a current context.
NEVO_DRAW_EXPORT std::shared_ptr<qor::Texture2D> UploadPicture(const zolt::Image& picture, bool generateMipmaps,
                                                               const std::string& name = {});

// The picture file, decoded and uploaded; null when it cannot be decoded (logged by zolt::Image, naming
// the file) or uploaded.
NEVO_DRAW_EXPORT std::shared_ptr<qor::Texture2D> LoadPictureTexture(const std::string& path, bool generateMipmaps);

// The picture's pixels as RGBA bytes in OpenGL's row order (bottom row first): grey widens to grey,
// grey-alpha keeps its alpha, pictures without alpha are opaque.
NEVO_DRAW_EXPORT std::vector<std::uint8_t> ToTextureRows(const zolt::Image& picture);

}  // namespace nevo::draw
