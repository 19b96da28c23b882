#pragma once
// A by-value snapshot of a scene's viewport and projection for screen-space work: picking rays, the
// image renderer and the framework's gadgets. Scene::GetProjectionParams fills it.

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT ProjectionParams {
    // Viewport in frame-buffer pixels; note the order y0, x0, y1, x1.
    int viewportY0 = 0;
    int viewportX0 = 0;
    int viewportY1 = 0;
    int viewportX1 = 0;
    float fovX = 0.0f;
    float fovY = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    glm_ext::TransMat<4> viewMatrix;
    glm_ext::TransMat<4> projectionMatrix;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float aspectRatio = 0.0f;

    geom::TRect<int> GetViewport() const;
    // Pixel to (-1..1, -1..1) across the viewport; y is not flipped.
    glm::vec2 ScreenToClipCoords(float x, float y) const;
    // Unit world direction of the perspective ray through a point given as ScreenToClipCoords gives it.
    glm::vec3 CastRay(const glm::vec2& clip) const;
};

}  // namespace nevo::draw
