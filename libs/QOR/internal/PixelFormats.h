#pragma once
// Tables from qor's colour formats and OpenGL internal formats to the matching upload format and type.
// Used by Texture2D and FrameBuffer; not exported.

#include <optional>

#include "QOR/ColorFormat.h"
#include "QOR/internal/Gl.h"

namespace qor::internal {

struct PixelFormat {
    gl::GLenum internalFormat;
    gl::GLenum format;  // the client format that matches the internal one (GL_RGBA_INTEGER for integers)
    gl::GLenum type;
    int channels;
    bool integer;
    bool depth;
    bool stencil;
};

std::optional<PixelFormat> FindColorFormat(const ColorFormat& color);
// Internal formats the layer can allocate and read back; anything else is refused.
std::optional<PixelFormat> FindInternalFormat(gl::GLenum internalFormat);

}  // namespace qor::internal
