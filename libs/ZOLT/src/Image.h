#pragma once
// Small raster of byte colours, loaded from and saved to PNG, BMP and JPEG files, read per pixel and
// sampled at texture coordinates. Offered to hosts; the library itself does not use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ZOLT/src/Color.h"
#include "zolt_export.h"

namespace zolt::worker {
class RecordPictures;
}
namespace ai_utils {
class HeldPictures;
}

namespace zolt {

namespace pictures {
struct DecodedPicture;
}

class ZOLT_EXPORT Image {
public:
    // Empty: 0 x 0 pixels, no channels.
    Image();
    // Every pixel opaque black; four channels.
    Image(std::uint16_t width, std::uint16_t height);
    // An empty image on which LoadFromFile is called.
    explicit Image(const std::string& path);
    Image(const Image& other) = default;
    Image& operator=(const Image& other) = default;
    // The source is left empty (0 x 0, no channels).
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    std::uint16_t GetWidth() const;
    std::uint16_t GetHeight() const;
    // Channels of the file an image was loaded from (1 to 4); 4 for an image made by size.
    int GetChannelCount() const;

    // Pixel (x, y), row by row from the top. Outside the image: a logged failure and opaque black.
    Color4b GetPixel(int x, int y) const;
    // Every pixel, row by row from the top (pixel (x, y) at x + y * width), four bytes each whatever the
    // channel count; null for an empty image. Valid until the image changes.
    const Color4b* GetPixels() const;
    // Sets the pixel with alpha 255. Outside the image: a logged failure and nothing changes.
    void SetPixel(int x, int y, const Color3b& color);
    // The pixel at ((u * width) truncated mod width, (v * height) truncated mod height): coordinates wrap
    // around as a repeating texture does, negative ones too. An empty image or a non-finite coordinate gives
    // a logged failure and opaque black.
    Color4b GetColorAt(const glm::vec2& uv) const;

    // The most pixels a file may decode to (8192 x 8192); the header is checked before decoding allocates.
    static constexpr std::uint64_t MAX_PIXELS = 8192ull * 8192ull;

    // Decodes a PNG, JPEG, GIF or BMP picture file, recognised by its first bytes, or a TGA one whose path
    // ends in ".tga" (any letter case), keeping its channel count. A file of another kind, one that cannot
    // be decoded, that is truncated or damaged, that holds more than MAX_PIXELS pixels or is wider or higher
    // than 65535 pixels, is logged and leaves the image as it was. The file is decoded in the confined
    // worker process, so that one that breaks the decoder is only one more logged failure.
    void LoadFromFile(const std::string& path);
    // Decodes a picture file held in memory (one embedded in a model file) with the checks of LoadFromFile;
    // `name` tells the logged failures apart. A TGA picture, which its bytes alone do not tell apart, is
    // decoded where `name` ends in ".tga" or `format_hint`, the format its container gives, is "tga" (any
    // letter case). False, logged, with the image as it was, on failure.
    bool LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name,
                        const std::string& format_hint = {});
    // Writes PNG, BMP or JPEG (quality 80) by the path's extension ("png", "bmp", "jpg", any letter case),
    // with as many channels per pixel as the image has. Returns false, with a logged failure, for another
    // extension, an empty image or a file that could not be written; a failed save leaves the former file.
    bool SaveToFile(const std::string& path) const;

private:
    // The import record carries pictures the import worker decoded to its host, which rebuilds them as
    // they were.
    friend class zolt::worker::RecordPictures;
    // An import holds its embedded pictures packed, and makes them images as they are handed out.
    friend class ai_utils::HeldPictures;

    // Takes a decoded picture's pixels, or logs why there are none; `what` names the source in failures.
    bool TakeDecoded(const pictures::DecodedPicture& picture, const std::string& what, const char* caller);
    // The channels of each pixel packed without gaps, as the writers take them.
    std::vector<std::uint8_t> PackChannels() const;
    bool Contains(int x, int y) const;

    std::vector<Color4b> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t channel_count_ = 0;
};

} // namespace zolt
