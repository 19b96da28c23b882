/*
 * Stateless calculations behind a drawn frame, covering helper geometry, light slots, pixel
 * coordinates and the choice of sample count. Results depend on the arguments alone, and nothing
 * here calls OpenGL.
 */
#include "NEVO_DRAW/src/internal/FrameMaths.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "GEOM/Geometry.h"

namespace nevo::draw::internal {

std::vector<glm::vec3> GridLineVertices() {
    std::vector<glm::vec3> vertices;
    vertices.reserve(44);
    for (int i = 0; i <= 10; ++i) {
        // Eleven steps from -5 to 5, each adding one line along X and one along Y: 44 vertices.
        const auto t = static_cast<float>(i - 5);
        vertices.emplace_back(-5.0f, t, 0.0f);
        vertices.emplace_back(5.0f, t, 0.0f);
        vertices.emplace_back(t, -5.0f, 0.0f);
        vertices.emplace_back(t, 5.0f, 0.0f);
    }
    return vertices;
}

glm::mat4 GridModelMatrix(int kind, float size) {
    const float quarterTurn = 1.5707964f;
    glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(size));
    // Kind 2 turns the XY grid into the YZ plane, kind 3 into the XZ plane; other values leave it.
    if (kind == 2) {
        model = model * glm::rotate(glm::mat4(1.0f), quarterTurn, geom::AxisToVector(geom::Axis::Y));
    } else if (kind == 3) {
        model = model * glm::rotate(glm::mat4(1.0f), quarterTurn, geom::AxisToVector(geom::Axis::X));
    }
    return model;
}

float AxesScale(float fovY, const glm::vec3& forward, const glm::vec3& position) {
    // Depth of the world origin along the view; negative when it lies behind the eye. Depth 8 at a
    // 90 degree angle gives 0.25 * 8 * 1 = 2.
    const float originDepth = glm::dot(forward, -position);
    return 0.25f * originDepth * std::tan(fovY / 2.0f);
}

glm::ivec4 SceneLightSlots(const std::vector<unsigned int>& indices) {
    glm::ivec4 slots(0);
    const std::size_t used = indices.size() < 4 ? indices.size() : 4;
    for (std::size_t i = 0; i < used; ++i) {
        slots[static_cast<int>(i)] = static_cast<int>(indices[i]);
    }
    // -1 ends a list shorter than four: {5, 7} becomes (5, 7, -1, 0).
    if (used < 4) {
        slots[static_cast<int>(used)] = -1;
    }
    return slots;
}

glm::mat4 PixelProjection(float width, float height) {
    // Bottom is height and top is 0, so y grows downwards.
    return glm::ortho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
}

glm::ivec4 BottomLeftViewport(int x0, int y0, int width, int height, unsigned int frameBufferHeight) {
    // With a frame buffer 600 high, y0 = 10 and height 100 give 490.
    return {x0, static_cast<int>(frameBufferHeight) - y0 - height, width, height};
}

int SampleCount(AntiAliasing method) {
    switch (method) {
        case AntiAliasing::Msaa2:
            return 2;
        case AntiAliasing::Msaa4:
            return 4;
        case AntiAliasing::Msaa8:
            return 8;
        case AntiAliasing::Msaa16:
            return 16;
        default:
            return 1;
    }
}

AntiAliasing SupportedMethod(AntiAliasing method, int maxSamples) {
    if (SampleCount(method) <= maxSamples) {
        return method;
    }
    // Ordered from most samples down, so the first fit is the best: 16 with a limit of 4 gives
    // Msaa4.
    for (auto fallback : {AntiAliasing::Msaa8, AntiAliasing::Msaa4, AntiAliasing::Msaa2}) {
        if (SampleCount(fallback) <= maxSamples) {
            return fallback;
        }
    }
    return AntiAliasing::None;
}

}  // namespace nevo::draw::internal
