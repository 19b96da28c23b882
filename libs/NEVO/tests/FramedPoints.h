#pragma once
// Where the points of focused data land in a view, worked out from the view's own projection and camera
// matrices: focus tests check with it that the data lies whole inside the view and fills a fair share.

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO/Camera.h"
#include "NEVO_DRAW/src/Scene.h"

namespace nevo::testing {

struct ProjectedPoints {
    // Every point in front of the eye and inside the view's rectangle.
    bool inside = true;
    // Every point between the near and the far plane.
    bool betweenPlanes = true;
    // The larger of the points' width and height on screen, as a share of the view's width and height.
    float fill = 0.0f;
};

inline ProjectedPoints ProjectPoints(const draw::Scene& scene, const Camera& camera, const std::vector<glm::vec3>& points)
{
    ProjectedPoints projected;
    glm::vec2 lowest(1e30f), highest(-1e30f);
    const glm::mat4 viewProjection = scene.GetProjectionMat().mat * camera.GetViewMatrix().mat;
    for (const glm::vec3& point : points) {
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        if (!(clip.w > 0.0f)) {
            projected.inside = false;
            continue;
        }
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        projected.inside = projected.inside && std::abs(ndc.x) < 1.0f && std::abs(ndc.y) < 1.0f;
        projected.betweenPlanes = projected.betweenPlanes && std::abs(ndc.z) < 1.0f;
        lowest = glm::min(lowest, glm::vec2(ndc));
        highest = glm::max(highest, glm::vec2(ndc));
    }
    const glm::vec2 extent = glm::max(highest - lowest, glm::vec2(0.0f)) * 0.5f;
    projected.fill = std::max(extent.x, extent.y);
    return projected;
}

// The eight corners of a box.
inline std::vector<glm::vec3> BoxCorners(const glm::vec3& smallest, const glm::vec3& largest)
{
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.emplace_back((i & 1) ? largest.x : smallest.x, (i & 2) ? largest.y : smallest.y,
                             (i & 4) ? largest.z : smallest.z);
    }
    return corners;
}

}  // namespace nevo::testing
