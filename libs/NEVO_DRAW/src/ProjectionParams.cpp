/*
 * Converts viewport pixels to clip coordinates and those to world-space picking rays.
 */
#include "NEVO_DRAW/src/ProjectionParams.h"

#include <cmath>

namespace nevo::draw {

geom::TRect<int> ProjectionParams::GetViewport() const
{
    return geom::TRect<int>(viewportX0, viewportY0, viewportX1, viewportY1);
}

glm::vec2 ProjectionParams::ScreenToClipCoords(float x, float y) const
{
    // With viewportX0 100 and width 800, x = 300 gives 2 * 200 / 800 - 1 = -0.5.
    return glm::vec2(2.0f * (x - static_cast<float>(viewportX0)) / viewportWidth - 1.0f,
                     2.0f * (y - static_cast<float>(viewportY0)) / viewportHeight - 1.0f);
}

glm::vec3 ProjectionParams::CastRay(const glm::vec2& clip) const
{
    const float halfWidth = viewportWidth / 2.0f;
    const float halfHeight = viewportHeight / 2.0f;
    // Distance in pixels at which the viewport's height fills fovY: height 600 at 90 degrees gives
    // 300.
    const float distance = halfHeight / std::tan(fovY / 2.0f);
    const glm::mat4& cameraToWorld = viewMatrix.inv;
    const glm::vec3 right = glm::normalize(glm::vec3(cameraToWorld[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(cameraToWorld[1]));
    const glm::vec3 backward = glm::normalize(glm::vec3(cameraToWorld[2]));
    // The camera looks along its negative z axis; clip.y is subtracted because it grows downwards.
    return glm::normalize(-distance * backward + clip.x * halfWidth * right - clip.y * halfHeight * up);
}

}  // namespace nevo::draw
