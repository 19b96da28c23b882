#pragma once
// A two-dimensional texture: created empty, loaded from an image file, filled from memory, saved as PNG.
// Renderers draw images and billboards with it; frame buffers expose their attachments as Texture2D.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "QOR/Texture.h"
#include "qor_export.h"

namespace qor {

class FrameBuffer;

// Rows follow OpenGL's convention: row 0 is the bottom of the picture. Files are turned upside down
// when loaded and when saved, so texture coordinate (0, 0) is the picture's lower-left corner and a
// saved frame buffer reads the right way up.
class QOR_EXPORT Texture2D : public Texture {
public:
    // An uninitialised image of the given size and internal format (such as GL_RGB8). Empty pointer,
    // with a logged message, for an unknown format or a size beyond the driver's limit.
    static std::shared_ptr<Texture2D> Create(unsigned int width, unsigned int height, GlEnum internalFormat);
    // A PNG, JPEG, GIF or BMP picture, recognised by its first bytes, or a TGA one whose path ends in
    // ".tga" (any letter case), decoded as zolt::Image decodes it (turned as its camera meant it), uploaded
    // as CreateFromPicture does (grey files are widened after decoding). Empty pointer, with a logged
    // message, when the file is missing, of another kind, damaged or beyond the picture limit.
    static std::shared_ptr<Texture2D> CreateFromFile(const std::string& path, bool generateMipmaps);
    // A picture's RGB or RGBA bytes (`channels` 3 or 4, rows packed and bottom row first, as OpenGL takes
    // them) as a GL_RGB8 or GL_RGBA8 texture; generateMipmaps adds a mipmap chain and trilinear minifying.
    // A picture larger than the driver takes is scaled down to the largest size it takes, keeping its
    // shape, and one logged line names it by `name` and says so; GetPictureResolution keeps its own size.
    // Empty pointer, logged, for an empty picture, other channels or without a current context.
    static std::shared_ptr<Texture2D> CreateFromPicture(unsigned int width, unsigned int height, int channels,
                                                        const std::uint8_t* rows, bool generateMipmaps,
                                                        const std::string& name);

    // Adds a mipmap chain from the image as it is, with trilinear minifying.
    void GenerateMipmaps();
    // Replaces the whole image from tightly packed rows (no row padding) of the given client format and
    // type, such as GL_RGB and GL_UNSIGNED_BYTE.
    void SetData(GlEnum format, GlEnum type, const void* pixels);
    // Writes the image as PNG (colour channels as stored, 8 bits each; floats clamped to 0..1).
    // False, with a logged message, when the texture cannot be read back or the file not written.
    bool SaveToFile(const std::string& path) const;

    // The texture's own size, in texels.
    glm::uvec2 GetResolution() const;
    // The size of the picture it shows: the resolution, or the picture's own size where CreateFromPicture
    // scaled it down to fit the driver.
    glm::uvec2 GetPictureResolution() const;
    unsigned int GetWidth() const;
    unsigned int GetHeight() const;
    GlEnum GetInternalFormat() const;
    // 0 for an ordinary texture, the sample count for a multisampled frame-buffer attachment.
    unsigned int GetSamples() const;

private:
    friend class FrameBuffer;
    Texture2D(unsigned int id, GlEnum target, unsigned int width, unsigned int height, GlEnum internalFormat,
              unsigned int samples);
    // Allocates a texture name with storage; nullptr (logged under caller) on failure.
    static std::shared_ptr<Texture2D> Allocate(unsigned int width, unsigned int height, GlEnum internalFormat,
                                               unsigned int samples, const std::string& caller);

    unsigned int width_;
    unsigned int height_;
    glm::uvec2 pictureResolution_;
    GlEnum internalFormat_;
    unsigned int samples_;
};

}  // namespace qor
