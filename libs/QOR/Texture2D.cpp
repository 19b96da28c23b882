#include "QOR/Texture2D.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

void FlipRows(std::uint8_t* pixels, std::size_t rowBytes, std::size_t rows) {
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

GLint MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

}  // namespace

Texture2D::Texture2D(unsigned int id, GlEnum target, unsigned int width, unsigned int height, GlEnum internalFormat,
                     unsigned int samples)
    : Texture(id, target), width_(width), height_(height), internalFormat_(internalFormat), samples_(samples) {}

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
        glTexImage2DMultisample(target, static_cast<GLsizei>(samples), format->internalFormat, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), GL_TRUE);
    } else {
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
    if (!reason.empty()) {
        ulog::Fail("Cannot read image file '" + path + "': it " + reason + ".", caller);
        return nullptr;
    }
    zolt::pictures::DecodedPicture picture = zolt::pictures::DecodePicture(bytes.data(), bytes.size(), path);
    if (!picture.error.empty()) {
        ulog::Fail(picture.error, caller);
        return nullptr;
    }
    const GLint maxSize = MaxTextureSize();
    if (picture.width > maxSize || picture.height > maxSize) {
        ulog::Fail("Image file '" + path + "' of " + std::to_string(picture.width) + " x " +
                       std::to_string(picture.height) + " pixels is larger than a texture may be (" +
                       std::to_string(maxSize) + ").",
                   caller);
        return nullptr;
    }
    // Channels are widened after decoding, never by the decoder.
    const int stored = zolt::pictures::ShownChannels(picture.channels);
    std::vector<std::uint8_t> widened = zolt::pictures::WidenGrey(picture);
    std::uint8_t* pixels = widened.empty() ? picture.pixels.get() : widened.data();
    const int width = picture.width;
    const int height = picture.height;
    FlipRows(pixels, static_cast<std::size_t>(width) * stored, static_cast<std::size_t>(height));
    auto texture = Allocate(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                            stored == 3 ? GL_RGB8 : GL_RGBA8, 0, caller);
    if (texture) {
        texture->SetData(stored == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (generateMipmaps) texture->GenerateMipmaps();
    }
    return texture;
}

void Texture2D::GenerateMipmaps() {
    internal::ScopedTextureBinding binding(GL_TEXTURE_2D, id_);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
}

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
    internal::ScopedByteAlignment alignment(GL_UNPACK_ALIGNMENT);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), ToGl(format),
                    ToGl(type), pixels);
}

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
        const GLenum plain[] = {GL_RED, GL_RGB, GL_RGB, GL_RGBA};
        const GLenum integer[] = {GL_RED_INTEGER, GL_RGB_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
        readFormat = (format->integer ? integer : plain)[format->channels - 1];
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * channels;
    std::vector<std::uint8_t> pixels(rowBytes * height_);
    {
        internal::ScopedTextureBinding binding(GL_TEXTURE_2D, id_);
        internal::ScopedByteAlignment alignment(GL_PACK_ALIGNMENT);
        glGetTexImage(GL_TEXTURE_2D, 0, readFormat, GL_UNSIGNED_BYTE, pixels.data());
    }
    FlipRows(pixels.data(), rowBytes, height_);
    if (!stbi_write_png(path.c_str(), static_cast<int>(width_), static_cast<int>(height_), channels, pixels.data(),
                        static_cast<int>(rowBytes))) {
        ulog::Fail("Cannot write PNG file '" + path + "'.", caller);
        return false;
    }
    return true;
}

glm::uvec2 Texture2D::GetResolution() const {
    return {width_, height_};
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

unsigned int Texture2D::GetSamples() const {
    return samples_;
}

}  // namespace qor
