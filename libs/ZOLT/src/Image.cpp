/*
 * Holds a picture as four-byte pixels, row after row, with a channel count telling how many of
 * those bytes belong to the picture. Files and memory blocks are decoded first, and the members
 * change only once decoding has succeeded. Loading over an existing image overwrites just the
 * channels the new picture has. Saving goes the other way: PackChannels drops the extra bytes, the
 * stb writers encode into a string, and that string is written to disk. Refused loads and saves
 * are logged.
 */
#include "ZOLT/src/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include <stb_image_write.h>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/PictureFiles.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PixelChannels.h"

namespace zolt {

namespace {

constexpr int JPEG_QUALITY = 80;
static_assert(Image::MAX_PIXELS == pictures::MAX_PIXELS, "images take every picture the decoder gives");
// GetWidth and GetHeight narrow an int to 16 bits without a test; this bound keeps decoded sides
// from being cut.
static_assert(pictures::MAX_SIDE == std::numeric_limits<std::uint16_t>::max(), "sides are reported in 16 bits");

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// (coordinate * size) truncated toward zero, then wrapped into [0, size). fmod is exact, so for products
// that fit an int this is the integer remainder.
int WrapIndex(float coordinate, int size)
{
    // With size 100, 1.25 gives 125 and wraps to 25, while -0.25 gives -25 and wraps to 75. A
    // coordinate of -0.005 gives -0.5, which truncates to index 0.
    const float product = coordinate * static_cast<float>(size);
    // The wrap is done in float because a large product would not fit an int, and converting it
    // would be undefined.
    float index = std::fmod(std::trunc(product), static_cast<float>(size));
    // fmod keeps the sign of its first argument, so negative coordinates need one size added.
    if (index < 0.0f) {
        index += static_cast<float>(size);
    }
    return static_cast<int>(index) % size;
}

} // namespace

Image::Image() = default;

// Starts opaque black. One side is widened before multiplying, since two 16-bit sides promote to
// int and 65535 * 65535 would overflow it.
Image::Image(std::uint16_t width, std::uint16_t height)
    : pixels_(static_cast<std::size_t>(width) * height, Color4b(0, 0, 0, 255)),
      width_(width),
      height_(height),
      channel_count_(4)
{
}

Image::Image(const std::string& path)
{
    // Loading reports nothing back: after a failure the image has no pixels, so GetPixels returns
    // null.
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
    // Without this test a self-move would clear the image's own pixels.
    if (this != &other) {
        pixels_ = std::move(other.pixels_);
        // A vector that was moved from by assignment is not guaranteed to be empty; clearing it
        // keeps it in step with the 0 x 0 size.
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
    // In an image 10 wide, pixel (3, 2) is element 23. Contains has ruled out negatives, which
    // would turn into huge indices in the cast.
    return pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
}

const Color4b* Image::GetPixels() const
{
    // An empty vector's data() need not be null, so the empty case is made explicit. The pointer
    // does not outlast a load that resizes the pixels.
    return pixels_.empty() ? nullptr : pixels_.data();
}

void Image::SetPixel(int x, int y, const Color3b& color)
{
    if (!Contains(x, y)) {
        ulog::Fail("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                       std::to_string(width_) + " x " + std::to_string(height_) + " image.",
                   "zolt::Image::SetPixel");
        return;
    }
    // All four bytes are replaced, alpha included; the channel count stays as it was.
    pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_] = Color4b(color);
}

Color4b Image::GetColorAt(const glm::vec2& uv) const
{
    if (pixels_.empty()) {
        ulog::Fail("Can not sample an empty image.", "zolt::Image::GetColorAt");
        return Color4b();
    }
    // The products are tested, not just the coordinates: a huge finite coordinate can overflow to
    // infinity when multiplied by the side.
    if (!std::isfinite(uv.x * static_cast<float>(width_)) || !std::isfinite(uv.y * static_cast<float>(height_))) {
        ulog::Fail("Texture coordinates must be finite.", "zolt::Image::GetColorAt");
        return Color4b();
    }
    // Coordinates repeat with period 1, so 0 and 1 both sample column 0.
    const int x = WrapIndex(uv.x, width_);
    const int y = WrapIndex(uv.y, height_);
    return pixels_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
}

void Image::LoadFromFile(const std::string& path)
{
    const char* caller = "zolt::Image::LoadFromFile";
    const std::string what = "Picture file " + Quoted(path);
    // Decoded where a picture that breaks the decoder cannot harm this process.
    std::string reason;
    const std::shared_ptr<Image> loaded = io::DecodePictureFile(path, reason);
    if (loaded == nullptr) {
        ulog::Fail(what + " can not be loaded. It " + reason + ".", caller);
        return;
    }
    Image& decoded = *loaded;
    // The decoded pixels hold zero past the picture's channels, as a fresh image loaded here would.
    if (pixels_.empty() || decoded.channel_count_ == 4) {
        *this = std::move(decoded);
        return;
    }
    // Here old bytes stay visible: a three-channel picture loaded over an image keeps the former
    // alpha. They are kept by position in the vector, so with a new width they belong to other
    // coordinates.
    width_ = decoded.width_;
    height_ = decoded.height_;
    channel_count_ = decoded.channel_count_;
    // As TakeDecoded: only the picture's own channels of each pixel are set.
    pixels_.resize(decoded.pixels_.size(), Color4b(0, 0, 0, 0));
    const auto* decoded_bytes = reinterpret_cast<const std::uint8_t*>(decoded.pixels_.data());
    // The source is itself an Image, so its pixels lie sizeof(Color4b) apart; TakeDecoded reads
    // tightly packed pixels, channels bytes apart.
    pictures::SetChannels(decoded_bytes, sizeof(Color4b), channel_count_, pixels_.size(), pixels_.data());
}

bool Image::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name,
                           const std::string& format_hint)
{
    const char* caller = "zolt::Image::LoadFromMemory";
    const std::string what = "Texture " + Quoted(name);
    if (data == nullptr || size == 0) {
        ulog::Fail(what + " can not be loaded. It holds no bytes.", caller);
        return false;
    }
    return TakeDecoded(pictures::DecodePicture(data, size, name, format_hint), what, caller);
}

bool Image::TakeDecoded(const pictures::DecodedPicture& picture, const std::string& what, const char* caller)
{
    // Tested before any member is written, so a failed decode leaves the former picture in place.
    if (!picture.error.empty()) {
        ulog::Fail(what + " can not be loaded. It " + picture.reason + ".", caller);
        return false;
    }
    width_ = picture.width;
    height_ = picture.height;
    channel_count_ = picture.channels;
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // Pixels added by the resize are (0, 0, 0, 0); pixels kept from before keep the bytes the file does not
    // set, so a fresh image loaded from a three-channel file has alpha 0.
    pixels_.resize(count, Color4b(0, 0, 0, 0));
    pictures::SetChannels(picture.pixels.get(), static_cast<std::size_t>(picture.channels), picture.channels, count,
                          pixels_.data());
    return true;
}

std::vector<std::uint8_t> Image::PackChannels() const
{
    const std::size_t channels = static_cast<std::size_t>(channel_count_);
    // Two three-channel pixels shrink from 8 bytes to 6, the second starting at byte 3.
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
    // It captures nothing, so it converts to the plain function pointer stb expects; the string
    // travels as the context. stb may deliver the output in several pieces, hence the appending.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    int written = 0;
    switch (*type) {
    case file_types::Type::PNG:
        // The last argument is the distance between rows in bytes; packed has no padding, so it is
        // width times channels.
        written = stbi_write_png_to_func(append, &encoded, width_, height_, channel_count_, packed.data(),
                                         width_ * channel_count_);
        break;
    case file_types::Type::BMP:
        written = stbi_write_bmp_to_func(append, &encoded, width_, height_, channel_count_, packed.data());
        break;
    // Only JPG reaches this case, as the extension test above lets three types through. JPEG has
    // no alpha, so stb ignores that channel.
    default:
        written = stbi_write_jpg_to_func(append, &encoded, width_, height_, channel_count_, packed.data(),
                                         JPEG_QUALITY);
        break;
    }
    // The stb writers return 0 on failure; leaving here means the target path has not been written
    // to.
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
