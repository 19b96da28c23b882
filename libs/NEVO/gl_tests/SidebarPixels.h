#pragma once
// The GL side of the sidebar's window tests: reads the drawn frame back, so that a test source that
// includes CEGUI never includes glbinding.

#include <array>
#include <cstdint>

namespace nevo::test {

// RGBA of the back buffer at window pixel (x, y), y downwards as the GUI counts.
std::array<std::uint8_t, 4> BackBufferPixel(int x, int y, int windowHeight);

}  // namespace nevo::test
