#pragma once
// Geometry of the render system's own drawings, kept free of GL so tests can check it: the ground grid
// lines with their model matrix per grid kind, and the scale that keeps the axes a constant screen size.

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/GroundGrid.h"
#include "NEVO_DRAW/src/VisualCamera.h"
#include "ZOLT/src/Color.h"

namespace nevo::draw::internal {

const zolt::Color3f GRID_COLOR{zolt::Color3b{128, 128, 128}};

// 22 segments one unit apart over the square -5..5 in the plane z = 0, as vertex pairs: for t = -5..5
// one line along X at y = t, then one along Y at x = t.
inline std::vector<glm::vec3> GridLineVertices()
{
    std::vector<glm::vec3> vertices;
    vertices.reserve(44);
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i - 5);
        vertices.emplace_back(-5.0f, t, 0.0f);
        vertices.emplace_back(5.0f, t, 0.0f);
        vertices.emplace_back(t, -5.0f, 0.0f);
        vertices.emplace_back(t, 5.0f, 0.0f);
    }
    return vertices;
}

// Lines size apart; kind 2 turns the grid into the plane x = 0, kind 3 into y = 0, any other kind
// leaves it in z = 0.
inline glm::mat4 GridModelMatrix(GroundGrid kind, float size)
{
    glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(size));
    const float quarter = 1.5707964f;
    if (kind == GROUND_GRID_YZ) {
        model = model * glm::rotate(glm::mat4(1.0f), quarter, geom::AxisToVector(geom::Y));
    } else if (kind == GROUND_GRID_XZ) {
        model = model * glm::rotate(glm::mat4(1.0f), quarter, geom::AxisToVector(geom::X));
    }
    return model;
}

// Unit axes scaled so that one at right angles to the view covers an eighth of the viewport height at
// any distance; negative (mirrored) when the origin lies behind the camera.
inline float AxesScale(float fovY, const VisualCamera& camera)
{
    const float depth = glm::dot(camera.GetForward(), -camera.GetPosition());
    return 0.25f * depth * std::tan(fovY / 2.0f);
}

}  // namespace nevo::draw::internal
