#pragma once
// Pictures decoded in their own channels (one to four bytes a pixel) set into an image's pixels of four
// bytes: by zolt::Image when it takes a decoded picture, and by the host reading the picture worker's
// answer, which widens them in the image's own room. Inline, so that every program that compiles the import record in has it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZOLT/src/Color.h"

namespace zolt::pictures {

namespace detail {

// Constant sizes, so that each pixel is a move or two rather than a call.
template <std::size_t CHANNELS, std::size_t STRIDE>
void CopyChannels(const std::uint8_t* source, std::size_t count, std::uint8_t* pixels)
{
    for (std::size_t i = 0; i < count; ++i) std::memcpy(pixels + 4 * i, source + STRIDE * i, CHANNELS);
}

// From the front: pixel i's packed bytes are taken before its four are written, which end where pixel i + 1's
// packed bytes begin at the latest.
template <std::size_t CHANNELS>
void WidenInPlace(std::uint8_t* pixels, std::size_t count)
{
    const std::uint8_t* packed = pixels + count * (4 - CHANNELS);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t pixel[4] = {0, 0, 0, 0};
        std::memcpy(pixel, packed + CHANNELS * i, CHANNELS);
        std::memcpy(pixels + 4 * i, pixel, 4);
    }
}

template <std::size_t CHANNELS>
void CopyChannels(const std::uint8_t* source, std::size_t stride, std::size_t count, std::uint8_t* pixels)
{
    if (stride == CHANNELS) return CopyChannels<CHANNELS, CHANNELS>(source, count, pixels);
    if (stride == 4) return CopyChannels<CHANNELS, 4>(source, count, pixels);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(pixels + 4 * i, source + stride * i, CHANNELS);
}

}  // namespace detail

// Sets the first `channels` (1 to 4) bytes of `count` pixels from `source`, whose pixels lie `stride` bytes
// apart (`channels` when packed as decoded, 4 when they are an image's pixels), and leaves the other bytes
// of each pixel as they were: zero in fresh pixels, what an image held before otherwise.
inline void SetChannels(const std::uint8_t* source, std::size_t stride, int channels, std::size_t count,
                        Color4b* pixels)
{
    static_assert(sizeof(Color4b) == 4, "an image's pixels lie four bytes apart");
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    switch (channels) {
    case 1:
        return detail::CopyChannels<1>(source, stride, count, bytes);
    case 2:
        return detail::CopyChannels<2>(source, stride, count, bytes);
    case 3:
        return detail::CopyChannels<3>(source, stride, count, bytes);
    default:
        return detail::CopyChannels<4>(source, stride, count, bytes);
    }
}

// Widens `count` pixels of `channels` (1 to 4) bytes, packed at the end of the room for them at `pixels`, to
// four bytes each in that room, the bytes past their channels zero.
inline void WidenInPlace(std::uint8_t* pixels, int channels, std::size_t count)
{
    switch (channels) {
    case 1:
        return detail::WidenInPlace<1>(pixels, count);
    case 2:
        return detail::WidenInPlace<2>(pixels, count);
    case 3:
        return detail::WidenInPlace<3>(pixels, count);
    default:
        return;
    }
}

}  // namespace zolt::pictures
