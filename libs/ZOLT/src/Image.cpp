#include "ZOLT/src/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <utility>

#include <stb_image.h>
#include <stb_image_write.h>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "ZOLT/src/io/FileTypes.h"

namespace zolt {

namespace {

constexpr int MAX_SIDE = std::numeric_limits<std::uint16_t>::max();
constexpr int JPEG_QUALITY = 80;
// Pixels per byte of an encoded picture beyond which its header cannot be true (a one-bit PNG packs eight
// pixels in a byte that deflate shrinks up to 1032 times), and a margin for small ones.
constexpr std::uint64_t MAX_EXPANSION = 8 * 1032;
constexpr std::uint64_t EXPANSION_SLACK = 1u << 20;

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// (coordinate * size) truncated toward zero, then wrapped into [0, size). fmod is exact, so for products
// that fit an int this is the integer remainder.
int WrapIndex(float coordinate, int size)
{
    const float product = coordinate * static_cast<float>(size);
    float index = std::fmod(std::trunc(product), static_cast<float>(size));
    if (index < 0.0f) {
        index += static_cast<float>(size);
    }
    return static_cast<int>(index) % size;
}

// stb's reader over an open file, noting when the decoder asks for bytes after the end.
struct FileReader {
    std::FILE* file = nullptr;
    bool read_past_end = false;

    static int Read(void* context, char* data, int size)
    {
        auto& reader = *static_cast<FileReader*>(context);
        const std::size_t count = std::fread(data, 1, static_cast<std::size_t>(size), reader.file);
        if (count == 0 && size > 0) reader.read_past_end = true;
        return static_cast<int>(count);
    }
    static void Skip(void* context, int count)
    {
        std::fseek(static_cast<FileReader*>(context)->file, count, SEEK_CUR);
    }
    void Rewind()
    {
        std::rewind(file);
        read_past_end = false;
    }
    static int AtEnd(void* context)
    {
        auto& reader = *static_cast<FileReader*>(context);
        return std::feof(reader.file) != 0 || std::ferror(reader.file) != 0;
    }
    static const stbi_io_callbacks CALLBACKS;
};

const stbi_io_callbacks FileReader::CALLBACKS = {&FileReader::Read, &FileReader::Skip, &FileReader::AtEnd};

// stb's reader over bytes in memory, noting as FileReader does when the decoder asks for more than there is.
struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool read_past_end = false;

    static int Read(void* context, char* target, int count)
    {
        auto& reader = *static_cast<MemoryReader*>(context);
        const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
        const std::size_t taken = std::min(wanted, reader.size - reader.position);
        if (taken == 0 && wanted > 0) reader.read_past_end = true;
        std::memcpy(target, reader.data + reader.position, taken);
        reader.position += taken;
        return static_cast<int>(taken);
    }
    static void Skip(void* context, int count)
    {
        auto& reader = *static_cast<MemoryReader*>(context);
        // stb skips backwards only within what it has read.
        if (count < 0) {
            const auto back = static_cast<std::size_t>(-static_cast<long long>(count));
            reader.position -= std::min(back, reader.position);
            return;
        }
        reader.position += std::min(static_cast<std::size_t>(count), reader.size - reader.position);
    }
    static int AtEnd(void* context)
    {
        const auto& reader = *static_cast<MemoryReader*>(context);
        return reader.position >= reader.size;
    }
    void Rewind()
    {
        position = 0;
        read_past_end = false;
    }
    static const stbi_io_callbacks CALLBACKS;
};

const stbi_io_callbacks MemoryReader::CALLBACKS = {&MemoryReader::Read, &MemoryReader::Skip, &MemoryReader::AtEnd};

} // namespace

Image::Image() = default;

Image::Image(std::uint16_t width, std::uint16_t height)
    : pixels_(static_cast<std::size_t>(width) * height, Color4b(0, 0, 0, 255)),
      width_(width),
      height_(height),
      channel_count_(4)
{
}

Image::Image(const std::string& path)
{
    LoadFromFile(path);
}

Image::Image(Image&& other) noexcept
    : pixels_(std::move(other.pixels_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      channel_count_(std::exchange(other.channel_count_, 0))
{
    other.pixels_.clear();
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other) {
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        channel_count_ = std::exchange(other.channel_count_, 0);
    }
    return *this;
}

std::uint16_t Image::GetWidth() const
{
    return static_cast<std::uint16_t>(width_);
}

std::uint16_t Image::GetHeight() const
{
    return static_cast<std::uint16_t>(height_);
}

int Image::GetChannelCount() const
{
    return channel_count_;
}

bool Image::Contains(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

Color4b Image::GetPixel(int x, int y) const
{
    if (!Contains(x, y)) {
        ulog::Fail("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                       std::to_string(width_) + " x " + std::to_string(height_) + " image.",
                   "zolt::Image::GetPixel");
        return Color4b();
    }
    return pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
}

void Image::SetPixel(int x, int y, const Color3b& color)
{
    if (!Contains(x, y)) {
        ulog::Fail("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                       std::to_string(width_) + " x " + std::to_string(height_) + " image.",
                   "zolt::Image::SetPixel");
        return;
    }
    pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_] = Color4b(color);
}

Color4b Image::GetColorAt(const glm::vec2& uv) const
{
    if (pixels_.empty()) {
        ulog::Fail("Can not sample an empty image.", "zolt::Image::GetColorAt");
        return Color4b();
    }
    if (!std::isfinite(uv.x * static_cast<float>(width_)) || !std::isfinite(uv.y * static_cast<float>(height_))) {
        ulog::Fail("Texture coordinates must be finite.", "zolt::Image::GetColorAt");
        return Color4b();
    }
    const int x = WrapIndex(uv.x, width_);
    const int y = WrapIndex(uv.y, height_);
    return pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
}

void Image::LoadFromFile(const std::string& path)
{
    const char* caller = "zolt::Image::LoadFromFile";
    // A FIFO or a device would block the read or never end.
    std::FILE* file = file_types::IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        ulog::Fail("Texture file " + Quoted(path) + " can not be loaded.", caller);
        return;
    }
    FileReader reader{file};
    Decode(reader, 0, "Texture file " + Quoted(path), caller);
    std::fclose(file);
}

bool Image::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const char* caller = "zolt::Image::LoadFromMemory";
    const std::string what = "Texture " + Quoted(name);
    if (data == nullptr || size == 0) {
        ulog::Fail(what + " can not be loaded. It holds no bytes.", caller);
        return false;
    }
    MemoryReader reader{data, size};
    return Decode(reader, size, what, caller);
}

template <typename Reader>
bool Image::Decode(Reader& reader, std::size_t byte_count, const std::string& what, const char* caller)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header alone first: the decoder must not allocate for a picture the bytes only claim to hold.
    const bool described = stbi_info_from_callbacks(&Reader::CALLBACKS, &reader, &width, &height, &channels) != 0;
    // No picture format packs pixels denser than about 1:1032 (deflate), so bytes that claim far more
    // pixels are corrupt.
    if (described && byte_count > 0 &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            static_cast<std::uint64_t>(byte_count) * MAX_EXPANSION + EXPANSION_SLACK) {
        ulog::Fail(what + " can not be loaded. Its " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels are more than its " + std::to_string(byte_count) + " bytes can hold.",
                   caller);
        return false;
    }
    if (described &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MAX_PIXELS) {
        ulog::Fail(what + " can not be loaded. Its " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels exceed the limit of " + std::to_string(MAX_PIXELS) + ".",
                   caller);
        return false;
    }
    reader.Rewind();
    stbi_uc* decoded = described ? stbi_load_from_callbacks(&Reader::CALLBACKS, &reader, &width, &height,
                                                            &channels, 0)
                                 : nullptr;
    // A decoder that wanted bytes after the end filled the rest of the picture with zeros.
    if (decoded != nullptr && reader.read_past_end) {
        stbi_image_free(decoded);
        ulog::Fail(what + " can not be loaded. The file is truncated.", caller);
        return false;
    }
    if (decoded == nullptr) {
        ulog::Fail(what + " can not be loaded.", caller);
        return false;
    }
    // The sides are reported as 16-bit values; a larger picture could not be addressed through them.
    if (width > MAX_SIDE || height > MAX_SIDE || channels < 1 || channels > 4) {
        stbi_image_free(decoded);
        ulog::Fail(what + " can not be loaded. It is larger than " + std::to_string(MAX_SIDE) +
                       " pixels on a side.",
                   caller);
        return false;
    }

    width_ = width;
    height_ = height;
    channel_count_ = channels;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Pixels added by the resize are (0, 0, 0, 0); pixels kept from before keep the bytes the file does not
    // set, so a fresh image loaded from a three-channel file has alpha 0.
    pixels_.resize(count, Color4b(0, 0, 0, 0));
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* target = pixels_[i].GetPtr();
        const stbi_uc* source = decoded + i * static_cast<std::size_t>(channels);
        for (int c = 0; c < channels; ++c) {
            target[c] = source[c];
        }
    }
    stbi_image_free(decoded);
    return true;
}

std::vector<std::uint8_t> Image::PackChannels() const
{
    const std::size_t channels = static_cast<std::size_t>(channel_count_);
    std::vector<std::uint8_t> packed(pixels_.size() * channels);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const std::uint8_t* source = pixels_[i].GetPtr();
        for (std::size_t c = 0; c < channels; ++c) {
            packed[i * channels + c] = source[c];
        }
    }
    return packed;
}

bool Image::SaveToFile(const std::string& path) const
{
    const auto type = file_types::GetTypeFromPath(path);
    if (!type || (*type != file_types::Type::PNG && *type != file_types::Type::BMP && *type != file_types::Type::JPG)) {
        ulog::Fail("Can not save image " + Quoted(path) + ". Unsupported extension.", "zolt::Image::SaveToFile");
        return false;
    }
    if (pixels_.empty() || channel_count_ < 1 || channel_count_ > 4) {
        ulog::Fail("Can not save image " + Quoted(path) + ". The image is empty.", "zolt::Image::SaveToFile");
        return false;
    }

    // Pixels are held as four bytes; the writers get exactly the image's channels per pixel. They encode
    // into memory; the file is written by us, so a full disk is noticed and the former file survives.
    const std::vector<std::uint8_t> packed = PackChannels();
    std::string encoded;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    int written = 0;
    switch (*type) {
    case file_types::Type::PNG:
        written = stbi_write_png_to_func(append, &encoded, width_, height_, channel_count_, packed.data(),
                                         width_ * channel_count_);
        break;
    case file_types::Type::BMP:
        written = stbi_write_bmp_to_func(append, &encoded, width_, height_, channel_count_, packed.data());
        break;
    default:
        written = stbi_write_jpg_to_func(append, &encoded, width_, height_, channel_count_, packed.data(),
                                         JPEG_QUALITY);
        break;
    }
    if (written == 0) {
        ulog::Fail("Can not save image " + Quoted(path) + ". Writing the file failed.", "zolt::Image::SaveToFile");
        return false;
    }
    return utils::WriteReplacing(
        path, "zolt::Image::SaveToFile",
        [&encoded](std::ostream& stream) {
            stream.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
            return true;
        },
        "Can not save image " + Quoted(path) + ". Writing the file failed.");
}

} // namespace zolt
