#pragma once
// Where pixel (x, y) of a raster lies in its row-after-row array, and the message for one that does not.
// Plain arithmetic so tests can check it without GL.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace nevo::draw::internal {

// Entry x + y * width when it is below `count`; `count` (out of range) otherwise, also where the sum
// would overflow and wrap back into the array.
inline std::size_t RasterEntry(std::size_t x, std::size_t y, std::size_t width, std::size_t count)
{
    constexpr std::size_t MAX = std::numeric_limits<std::size_t>::max();
    if (width != 0 && y > (MAX - x) / width) {
        return count;
    }
    const std::size_t entry = x + y * width;
    return entry < count ? entry : count;
}

inline std::string RasterOutOfBoundsMessage(std::size_t x, std::size_t y)
{
    return "Pixel, at index: " + std::to_string(x) + "," + std::to_string(y) + " is out of image bounds.";
}

}  // namespace nevo::draw::internal
