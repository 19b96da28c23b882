#pragma once
// Where the image renderer puts an image in a viewport: fitted, centred or placed by the style's
// transform. Plain maths so tests can check it without GL.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "ZOLT/src/Transform.h"

namespace nevo::draw::internal {

struct ImagePlacement {
    bool fitToViewport = true;
    bool keepAspectRatio = true;
    // Position and scaling (x and y) of the transform place the image instead of centring it.
    bool useTransform = false;
};

// Image pixels (0..w, 0..h) to pixels from the viewport's top-left corner, y downwards.
inline glm::mat4 ImageToViewportPixelTransform(const glm::vec2& imageSize, const glm::vec2& viewportSize,
                                               const ImagePlacement& placement, const zolt::Transform& transform)
{
    glm::vec2 scale(1.0f);
    if (placement.fitToViewport) {
        if (placement.keepAspectRatio) {
            const float uniform = viewportSize.x / viewportSize.y > imageSize.x / imageSize.y
                                      ? viewportSize.y / imageSize.y
                                      : viewportSize.x / imageSize.x;
            scale = glm::vec2(uniform);
        } else {
            scale = viewportSize / imageSize;
        }
    }
    glm::vec2 translation;
    if (placement.useTransform) {
        translation = glm::vec2(transform.GetPosition());
        scale = glm::vec2(transform.GetScaling()) * scale;
    } else {
        translation = viewportSize * 0.5f - imageSize * 0.5f * scale;
    }
    return glm::translate(glm::mat4(1.0f), glm::vec3(translation, 0.0f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(scale, 1.0f));
}

// The same in frame-buffer pixels: shifted by the viewport's smaller corner.
inline glm::mat4 ImageToPixelTransform(const glm::vec2& imageSize, const glm::ivec2& viewportCorner,
                                       const glm::vec2& viewportSize, const ImagePlacement& placement,
                                       const zolt::Transform& transform)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(glm::vec2(viewportCorner), 0.0f)) *
           ImageToViewportPixelTransform(imageSize, viewportSize, placement, transform);
}

}  // namespace nevo::draw::internal
