/*
 * Reads the window's back buffer into a tightly packed RGB image and turns the rows over, because
 * OpenGL delivers the bottom row first.
 */
#include "ModuleFrameSupport.h"

#include <algorithm>

#include <glbinding/gl/gl.h>

namespace nevo::testing {

WindowImage ReadWindow(int width, int height)
{
    WindowImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    std::vector<std::uint8_t> bottomUp(image.rgb.size());
    gl::glReadBuffer(gl::GL_BACK);
    // With the default alignment of 4, a row whose byte length is no multiple of 4 would be padded
    // and overrun the buffer.
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, width, height, gl::GL_RGB, gl::GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)),
                    row, image.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return image;
}

}  // namespace nevo::testing
