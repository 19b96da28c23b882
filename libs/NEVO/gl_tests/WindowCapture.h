#pragma once
// The framework window's last drawn frame read back for the data-module and debugger window tests:
// pixels with rows from the top, and a PNG of them to look at.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <stb_image_write.h>

namespace nevo::testing {

struct WindowPixel {
    std::uint8_t r, g, b, a;
};

struct WindowCapture {
    int width = 0;
    int height = 0;
    std::vector<WindowPixel> pixels;

    // After a frame was presented: the software driver keeps the back buffer.
    static WindowCapture Grab(int width, int height)
    {
        WindowCapture capture{width, height, std::vector<WindowPixel>(static_cast<std::size_t>(width * height))};
        std::vector<WindowPixel> bottomUp(capture.pixels.size());
        gl::glReadBuffer(gl::GL_BACK);
        gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
        gl::glReadPixels(0, 0, width, height, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < height; ++y) {
            std::copy_n(bottomUp.begin() + (height - 1 - y) * width, width, capture.pixels.begin() + y * width);
        }
        return capture;
    }

    const WindowPixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

    // Pixels passing the test in the rectangle [x0, x1) x [y0, y1), clipped to the window.
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                count += test(At(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    void SavePng(const std::string& name) const { stbi_write_png(name.c_str(), width, height, 4, pixels.data(), width * 4); }
};

}  // namespace nevo::testing
