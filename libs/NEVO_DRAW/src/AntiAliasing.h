#pragma once
// How the render system smooths edges: multisampling at a sample count, or FXAA on the finished image.
// The framework's options offer these six; the render system sizes its buffers and programs by them.

#include <cstdint>

namespace nevo::draw {

enum class AntiAliasing : std::uint8_t {
    None = 0,
    Msaa2 = 1,
    Msaa4 = 2,
    Msaa8 = 3,
    Msaa16 = 4,
    Fxaa = 5,
};

}  // namespace nevo::draw
