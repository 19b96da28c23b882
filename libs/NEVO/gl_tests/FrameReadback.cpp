/*
 * Copies the window's back buffer into a tightly packed RGB array with the top row first, which
 * the pixel lookup, the colour count and the PNG writer then index without further flipping.
 */
#include "FrameReadback.h"

#include <algorithm>
#include <cstdlib>

#include <glbinding/gl/gl.h>
#include <stb_image_write.h>

namespace nevo::test {

glm::ivec3 FramePixels::At(int x, int y) const
{
    // The caller keeps x and y inside the frame; at width 640, pixel (2, 1) starts at byte (640 +
    // 2) * 3 = 1926.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return glm::ivec3(rgb[at], rgb[at + 1], rgb[at + 2]);
}

int FramePixels::Count(const glm::ivec3& colour, int tolerance) const
{
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const glm::ivec3 pixel = At(x, y);
            // The bounds are inclusive: with tolerance 8, a wanted 255 accepts 247 but not 246.
            if (std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
                std::abs(pixel.b - colour.b) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

bool FramePixels::SavePng(const std::string& path) const
{
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

FramePixels ReadFrame(int width, int height)
{
    FramePixels frame;
    frame.width = width;
    frame.height = height;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(frame.width) * frame.height * 3);
    gl::glBindFramebuffer(gl::GL_READ_FRAMEBUFFER, 0);
    gl::glReadBuffer(gl::GL_BACK);
    // Rows must be packed without padding: at width 5 the default alignment of 4 would write 16
    // bytes per 15-byte row and overrun the buffer.
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, frame.width, frame.height, gl::GL_RGB, gl::GL_UNSIGNED_BYTE, bottomUp.data());
    frame.rgb.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y) {
        // OpenGL returns the bottom row first, so at height 480 row 0 comes from row 479.
        std::copy_n(bottomUp.begin() + (frame.height - 1 - y) * row, row, frame.rgb.begin() + y * row);
    }
    return frame;
}

}  // namespace nevo::test
