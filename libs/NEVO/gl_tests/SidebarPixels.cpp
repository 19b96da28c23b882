/*
 * Reads one pixel of the default framebuffer; a GL context must be current.
 */
#include "SidebarPixels.h"

#include <glbinding/gl/gl.h>

namespace nevo::test {

std::array<std::uint8_t, 4> BackBufferPixel(int x, int y, int windowHeight) {
    gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
    gl::glReadBuffer(gl::GL_BACK);
    std::array<std::uint8_t, 4> pixel{};
    // GL counts rows from the bottom: at height 600, y 0 reads row 599.
    gl::glReadPixels(x, windowHeight - 1 - y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

}  // namespace nevo::test
