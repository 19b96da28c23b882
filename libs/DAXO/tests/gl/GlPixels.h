#pragma once
// GL reads of the GL tests, kept out of the toolkit's translation units (the toolkit is built on
// another GL loader): clearing and reading the window's frame, texture sizes and pending errors.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace daxo::testing {

using Rgba = std::array<std::uint8_t, 4>;

// Clears the window's back buffer (frame buffer 0) over its whole size.
void ClearWindowFrame(glm::uvec2 size, float r, float g, float b);

class WindowFrame {
public:
    // Reads the window's back buffer; rows from the top, as the GUI counts them.
    explicit WindowFrame(glm::uvec2 size);
    Rgba At(int x, int y) const;
    // Pixels in the rectangle [x0, x1) x [y0, y1) that differ from the colour.
    int CountDifferent(int x0, int y0, int x1, int y1, Rgba colour) const;
    // Pixels in the rectangle whose red, green and blue each lie within the tolerance of the colour's.
    int CountNear(int x0, int y0, int x1, int y1, Rgba colour, int tolerance) const;
    // The largest red, green or blue value in the rectangle.
    int Brightest(int x0, int y0, int x1, int y1) const;
    // The sum of red, green and blue over the rectangle.
    long Brightness(int x0, int y0, int x1, int y1) const;
    bool SavePng(const std::string& path) const;

private:
    template <typename Visit>
    void ForEach(int x0, int y0, int x1, int y1, Visit&& visit) const {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                visit(At(x, y));
            }
        }
    }

    glm::uvec2 size_;
    std::vector<std::uint8_t> pixels_;
};

// Size of the 2D texture bound on texture unit 0.
glm::ivec2 TextureSizeOnUnit0();

}  // namespace daxo::testing
