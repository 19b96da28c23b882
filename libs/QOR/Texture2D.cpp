/*
 * Makes 2D textures, fills them with pixels and writes them out as PNG files. CreateFromFile
 * reads, decodes, widens and flips a picture, then passes it to CreateFromPicture, which scales it
 * down if the driver needs that, gets the GL object from Allocate and uploads through SetData.
 * Create ends after Allocate, so its texels are undefined until they are written. Pixel rows run
 * bottom to top on the GL side, so the file paths flip them in both directions. Failures are
 * logged and reported as a null pointer or false.
 */
#include "QOR/Texture2D.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include "QOR/internal/Gl.h"
#include "QOR/internal/PixelFormats.h"
#include "Utils/Log.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"

using namespace gl;

namespace qor {

namespace {

GLenum ToGl(GlEnum value) {
    return static_cast<GLenum>(value.value);
}

// Swaps rows from the outside inwards through one spare row, in place. Of five rows, 0 and 4 then
// 1 and 3 change places and row 2 stays.
void FlipRows(std::uint8_t* pixels, std::size_t rowBytes, std::size_t rows) {
    // Besides saving work, this keeps rows - 1 from wrapping around when there are no rows.
    if (rows < 2) {
        return;
    }
    std::vector<std::uint8_t> swap(rowBytes);
    for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), pixels + top * rowBytes, rowBytes);
        std::memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
        std::memcpy(pixels + bottom * rowBytes, swap.data(), rowBytes);
    }
}

// Needs a current context; the 0 it starts from remains if GL writes nothing.
GLint MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// The picture's size when it fits within `limit` on each side; else the largest size that does with the
// picture's shape, each side rounded and at least 1.
glm::uvec2 FitWithin(unsigned int width, unsigned int height, unsigned int limit) {
    if (width <= limit && height <= limit) {
        return {width, height};
    }
    // The 64-bit type keeps side * limit from overflowing 32 bits for large pictures.
    const std::uint64_t longer = std::max(width, height);
    // Adding half the divisor rounds to nearest. For 20000 x 5000 and a limit of 16384, the sides
    // become 16384 and 4096. For 40000 x 1 the short side would come out as 0, and the clamp
    // raises it to 1. The limit must be at least 1 for the clamp's range to be valid.
    const auto scaled = [&](unsigned int side) {
        return static_cast<unsigned int>(
            std::clamp<std::uint64_t>((std::uint64_t(side) * limit + longer / 2) / longer, 1, limit));
    };
    return {scaled(width), scaled(height)};
}

std::string SizeText(glm::uvec2 size) {
    return std::to_string(size.x) + " x " + std::to_string(size.y);
}

}  // namespace

// Takes over a texture name that already has its storage. The picture resolution starts equal to
// the stored size; CreateFromPicture replaces it with the size before scaling.
Texture2D::Texture2D(unsigned int id, GlEnum target, unsigned int width, unsigned int height, GlEnum internalFormat,
                     unsigned int samples)
    : Texture(id, target),
      width_(width),
      height_(height),
      pictureResolution_(width, height),
      internalFormat_(internalFormat),
      samples_(samples) {}

// Every refusal happens before glGenTextures, so none leaves a texture name behind. The caller
// string makes the log name the public method that was used. A width or height of 0 passes and
// gives an empty texture. With samples above 0 the target is multisampled.
std::shared_ptr<Texture2D> Texture2D::Allocate(unsigned int width, unsigned int height, GlEnum internalFormat,
                                               unsigned int samples, const std::string& caller) {
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current.", caller);
        return nullptr;
    }
    const auto format = internal::FindInternalFormat(ToGl(internalFormat));
    if (!format) {
        ulog::Fail("Internal format " + internal::ToHex(internalFormat.value) + " is not supported.", caller);
        return nullptr;
    }
    const GLint maxSize = MaxTextureSize();
    if (width > static_cast<unsigned int>(maxSize) || height > static_cast<unsigned int>(maxSize)) {
        ulog::Fail("Texture size " + std::to_string(width) + " x " + std::to_string(height) +
                       " exceeds the driver's limit of " + std::to_string(maxSize) + ".",
                   caller);
        return nullptr;
    }

    GLuint id = 0;
    glGenTextures(1, &id);
    const GLenum target = samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    internal::ScopedTextureBinding binding(target, id);
    if (samples > 0) {
        // GL_TRUE asks for fixed sample locations, which GL requires of a multisampled texture
        // that shares a frame buffer with renderbuffers.
        glTexImage2DMultisample(target, static_cast<GLsizei>(samples), format->internalFormat, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), GL_TRUE);
    } else {
        // No pixels are passed, yet GL still checks that format and type suit the internal format,
        // as with depth and integer formats; hence both come from the format table.
        glTexImage2D(target, 0, static_cast<GLint>(format->internalFormat), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, format->format, format->type, nullptr);
        // Without mipmaps the default minifying filter would leave the texture incomplete; integer
        // textures cannot be filtered linearly at all.
        const GLenum filter = format->integer ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    }
    return std::shared_ptr<Texture2D>(new Texture2D(id, target, width, height, internalFormat, samples));
}

std::shared_ptr<Texture2D> Texture2D::Create(unsigned int width, unsigned int height, GlEnum internalFormat) {
    return Allocate(width, height, internalFormat, 0, "qor::Texture2D::Create");
}

std::shared_ptr<Texture2D> Texture2D::CreateFromFile(const std::string& path, bool generateMipmaps) {
    const std::string caller = "qor::Texture2D::CreateFromFile";
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current.", caller);
        return nullptr;
    }
    std::string reason;
    const zolt::pictures::PictureBytes bytes = zolt::pictures::ReadPictureFile(path, reason);
    // The reason text alone signals a failed read; the bytes are not tested here.
    if (!reason.empty()) {
        ulog::Fail("Cannot read image file '" + path + "': it " + reason + ".", caller);
        return nullptr;
    }
    zolt::pictures::DecodedPicture picture = zolt::pictures::DecodePicture(bytes.data(), bytes.size(), path);
    if (!picture.error.empty()) {
        ulog::Fail(picture.error, caller);
        return nullptr;
    }
    // Channels are widened after decoding, never by the decoder.
    const int stored = zolt::pictures::ShownChannels(picture.channels);
    // An empty result means the decoded pixels are used as they are. Both buffers must live until
    // the upload, because pixels points into one of them.
    std::vector<std::uint8_t> widened = zolt::pictures::WidenGrey(picture);
    std::uint8_t* pixels = widened.empty() ? picture.pixels.get() : widened.data();
    const auto width = static_cast<unsigned int>(picture.width);
    const auto height = static_cast<unsigned int>(picture.height);
    // GL takes the first row as the bottom of the texture, so the picture is turned over before
    // the upload.
    FlipRows(pixels, static_cast<std::size_t>(width) * stored, height);
    return CreateFromPicture(width, height, stored, pixels, generateMipmaps, path);
}

// Expects tightly packed 8-bit rows, bottom row first, since they are uploaded in the order given.
// The name serves the log messages only.
std::shared_ptr<Texture2D> Texture2D::CreateFromPicture(unsigned int width, unsigned int height, int channels,
                                                        const std::uint8_t* rows, bool generateMipmaps,
                                                        const std::string& name) {
    const std::string caller = "qor::Texture2D::CreateFromPicture";
    const std::string named = name.empty() ? "An image" : "Image \"" + name + "\"";
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current.", caller);
        return nullptr;
    }
    if (width == 0 || height == 0 || rows == nullptr || (channels != 3 && channels != 4)) {
        ulog::Fail(named + " has no pixels or other than three or four channels.", caller);
        return nullptr;
    }
    // A picture that the driver would refuse is shown whole at the largest size it takes; the picture
    // itself, and the size its users work in, stay as they are.
    const glm::uvec2 size(width, height);
    // The floor of 1 keeps a zero or negative limit from becoming an invalid clamp range or a huge
    // unsigned number.
    const glm::uvec2 fitted = FitWithin(width, height, static_cast<unsigned int>(std::max(MaxTextureSize(), 1)));
    std::vector<std::uint8_t> scaled;
    if (fitted != size) {
        scaled.resize(static_cast<std::size_t>(fitted.x) * fitted.y * static_cast<std::size_t>(channels));
        // The strides of 0 mean tightly packed rows. Colours are filtered in linear light, and
        // with four channels index 3 is named as alpha, so transparent pixels do not bleed their
        // colour into their neighbours.
        if (!stbir_resize_uint8_srgb(rows, static_cast<int>(width), static_cast<int>(height), 0, scaled.data(),
                                     static_cast<int>(fitted.x), static_cast<int>(fitted.y), 0, channels,
                                     channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0)) {
            ulog::Fail(named + " of " + SizeText(size) + " pixels cannot be scaled down to " + SizeText(fitted) +
                           ", the largest the graphics driver takes.",
                       caller);
            return nullptr;
        }
        ulog::Info(named + " is " + SizeText(size) + "; shown at " + SizeText(fitted) +
                       ", the largest the graphics driver takes.",
                   caller);
    }
    auto texture = Allocate(fitted.x, fitted.y, channels == 3 ? GL_RGB8 : GL_RGBA8, 0, caller);
    if (!texture) {
        return nullptr;
    }
    texture->pictureResolution_ = size;
    // SetData reads as many pixels as the texture stores, so after scaling it must get the scaled
    // buffer; the original has different row lengths.
    texture->SetData(channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, scaled.empty() ? rows : scaled.data());
    if (generateMipmaps) {
        texture->GenerateMipmaps();
    }
    return texture;
}

// Builds the smaller levels from level 0, so the pixels must be in place first. A later SetData
// changes level 0 alone, and the smaller levels keep the old picture until this runs again.
void Texture2D::GenerateMipmaps() {
    internal::ScopedTextureBinding binding(GL_TEXTURE_2D, id_);
    glGenerateMipmap(GL_TEXTURE_2D);
    // The filter set by Allocate reads level 0 only; without this change the new levels would go
    // unused.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
}

// Replaces the whole of level 0, so pixels must cover the full stored width and height in the
// given format and type, rows tightly packed.
void Texture2D::SetData(GlEnum format, GlEnum type, const void* pixels) {
    const std::string caller = "qor::Texture2D::SetData";
    if (samples_ > 0) {
        ulog::Fail("A multisampled texture cannot take pixels.", caller);
        return;
    }
    if (!pixels) {
        ulog::Fail("No pixels given.", caller);
        return;
    }
    if (width_ == 0 || height_ == 0) {
        return;
    }
    internal::ScopedTextureBinding binding(GL_TEXTURE_2D, id_);
    // GL's default alignment of 4 would expect padded rows: an RGB row of 5 pixels has 15 bytes
    // but would be read as 16, slanting the picture and running past the buffer.
    internal::ScopedByteAlignment alignment(GL_UNPACK_ALIGNMENT);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), ToGl(format),
                    ToGl(type), pixels);
}

// Writes level 0 with 8 bits per channel, so formats with more precision lose it. Depth becomes
// one grey channel, 0 to 1 spread over 0 to 255.
bool Texture2D::SaveToFile(const std::string& path) const {
    const std::string caller = "qor::Texture2D::SaveToFile";
    const auto format = internal::FindInternalFormat(ToGl(internalFormat_));
    if (samples_ > 0 || !format || width_ == 0 || height_ == 0) {
        ulog::Fail("Texture " + std::to_string(id_) + " cannot be read back (multisampled, empty or of an unknown format).",
                   caller);
        return false;
    }
    // Two channels are written as RGB with blue 0; PNG's two-channel kind would mean grey and alpha.
    const int channels = format->depth ? 1 : (format->channels == 2 ? 3 : format->channels);
    GLenum readFormat = GL_DEPTH_COMPONENT;
    if (!format->depth) {
        // Indexed by channel count minus one; the second entry is GL_RGB so that GL itself fills
        // in the blue of a two-channel texture. Integer formats need the _INTEGER names, as GL
        // refuses to read them through the plain ones.
        const GLenum plain[] = {GL_RED, GL_RGB, GL_RGB, GL_RGBA};
        const GLenum integer[] = {GL_RED_INTEGER, GL_RGB_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
        readFormat = (format->integer ? integer : plain)[format->channels - 1];
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * channels;
    std::vector<std::uint8_t> pixels(rowBytes * height_);
    {
        internal::ScopedTextureBinding binding(GL_TEXTURE_2D, id_);
        // The buffer has no room for row padding, so the default pack alignment could make GL
        // write beyond its end.
        internal::ScopedByteAlignment alignment(GL_PACK_ALIGNMENT);
        glGetTexImage(GL_TEXTURE_2D, 0, readFormat, GL_UNSIGNED_BYTE, pixels.data());
    }
    // GL returns the bottom row first, while PNG starts at the top.
    FlipRows(pixels.data(), rowBytes, height_);
    if (!stbi_write_png(path.c_str(), static_cast<int>(width_), static_cast<int>(height_), channels, pixels.data(),
                        static_cast<int>(rowBytes))) {
        ulog::Fail("Cannot write PNG file '" + path + "'.", caller);
        return false;
    }
    return true;
}

// The size GL stores, which is smaller than the picture when it was scaled to fit the driver.
glm::uvec2 Texture2D::GetResolution() const {
    return {width_, height_};
}

// A 20000 x 5000 picture under a limit of 16384 still reports 20000 x 5000 here, while
// GetResolution gives 16384 x 4096. Positions in picture pixels belong to this size.
glm::uvec2 Texture2D::GetPictureResolution() const {
    return pictureResolution_;
}

unsigned int Texture2D::GetWidth() const {
    return width_;
}

unsigned int Texture2D::GetHeight() const {
    return height_;
}

GlEnum Texture2D::GetInternalFormat() const {
    return internalFormat_;
}

// 0 means an ordinary texture; above 0 it is multisampled, and SetData and SaveToFile refuse it.
unsigned int Texture2D::GetSamples() const {
    return samples_;
}

}  // namespace qor
