#pragma once
// The GL side of the data-module window tests: the colours of the frame just drawn, as the window
// shows them, and a PNG of them to look at.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace nevo::test {

struct FramePixels {
    int width = 0;
    int height = 0;
    // RGB rows from the top of the window down.
    std::vector<std::uint8_t> rgb;

    // x from the left, y from the top.
    glm::ivec3 At(int x, int y) const;
    // Pixels whose colour lies within the tolerance of the colour, per channel.
    int Count(const glm::ivec3& colour, int tolerance) const;
    bool SavePng(const std::string& path) const;
};

// The window's back buffer of that size after the last drawn frame (Mesa's software swap keeps it).
FramePixels ReadFrame(int width, int height);

}  // namespace nevo::test
