#include "NEVO_DRAW/src/PictureTexture.h"

#include <glbinding/gl/gl.h>

#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/Image.h"

using namespace gl;

namespace nevo::draw {

namespace {

// A texture of a picture's own channels, which shows them as ToTextureRows widens them: grey as grey,
// grey and alpha with that alpha, a picture without alpha opaque.
struct ShownChannels {
    GLenum internalFormat;
    GLint swizzle[4];
};

ShownChannels ShownAs(int channels)
{
    switch (channels) {
    case 1: return {GL_R8, {GLint(GL_RED), GLint(GL_RED), GLint(GL_RED), GLint(GL_ONE)}};
    case 2: return {GL_RG8, {GLint(GL_RED), GLint(GL_RED), GLint(GL_RED), GLint(GL_GREEN)}};
    case 3: return {GL_RGB8, {GLint(GL_RED), GLint(GL_GREEN), GLint(GL_BLUE), GLint(GL_ONE)}};
    default: return {GL_RGBA8, {GLint(GL_RED), GLint(GL_GREEN), GLint(GL_BLUE), GLint(GL_ALPHA)}};
    }
}

bool FitsDriver(unsigned int width, unsigned int height)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    return most > 0 && width <= static_cast<unsigned int>(most) && height <= static_cast<unsigned int>(most);
}

// The image's pixels as they lie, four bytes each: the driver takes the channels the texture keeps, a row
// at a time, the top row last (OpenGL's rows go up).
void UploadRows(const qor::Texture2D& texture, const zolt::Image& picture, const ShownChannels& shown)
{
    const GLsizei width = picture.GetWidth();
    const GLsizei height = picture.GetHeight();
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(picture.GetPixels());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture.GetID());
    for (GLsizei y = 0; y < height; ++y) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    }
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, shown.swizzle);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace

std::shared_ptr<qor::Texture2D> UploadPicture(const zolt::Image& picture, bool generateMipmaps, const std::string& name)
{
    const unsigned int width = picture.GetWidth();
    const unsigned int height = picture.GetHeight();
    if (width == 0 || height == 0) return nullptr;
    // Without a context, or past the driver's size, qor says why or scales the picture down to fit.
    if (qor::CurrentContext() == nullptr || !FitsDriver(width, height)) {
        return qor::Texture2D::CreateFromPicture(width, height, 4, ToTextureRows(picture).data(), generateMipmaps,
                                                 name);
    }
    const ShownChannels shown = ShownAs(picture.GetChannelCount());
    std::shared_ptr<qor::Texture2D> texture = qor::Texture2D::Create(width, height, shown.internalFormat);
    if (texture == nullptr) return nullptr;
    UploadRows(*texture, picture, shown);
    if (generateMipmaps) texture->GenerateMipmaps();
    return texture;
}

std::shared_ptr<qor::Texture2D> LoadPictureTexture(const std::string& path, bool generateMipmaps)
{
    zolt::Image picture;
    picture.LoadFromFile(path);
    return UploadPicture(picture, generateMipmaps, path);
}

std::vector<std::uint8_t> ToTextureRows(const zolt::Image& picture)
{
    const std::size_t width = picture.GetWidth();
    const std::size_t height = picture.GetHeight();
    const int channels = picture.GetChannelCount();
    std::vector<std::uint8_t> rows(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (height - 1 - y) * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            const zolt::Color4b pixel = picture.GetPixel(static_cast<int>(x), static_cast<int>(y));
            // Bytes past the picture's own channels are not part of it (a decoded three-channel picture
            // leaves alpha at 0).
            const bool grey = channels <= 2;
            std::uint8_t* target = row + x * 4;
            target[0] = pixel.r;
            target[1] = grey ? pixel.r : pixel.g;
            target[2] = grey ? pixel.r : pixel.b;
            target[3] = channels == 2 ? pixel.g : channels == 4 ? pixel.a : 255;
        }
    }
    return rows;
}

}  // namespace nevo::draw
