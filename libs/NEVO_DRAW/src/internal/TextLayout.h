#pragma once
// The plain arithmetic of text placement: alignment shifts and the viewport and projection a text is
// drawn with. The text renderer uses it; tests check it without a context.

#include <functional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/TextAlignment.h"
#include "nevo_draw_export.h"

namespace nevo::draw::internal {

// The pen position (baseline, y downward) for a text at `position`. The measures are asked only when
// the alignment needs them: width for centred and right columns, height for top and middle rows.
NEVO_DRAW_EXPORT glm::ivec2 AlignPosition(TextAlignment alignment, glm::ivec2 position,
                                          const std::function<int()>& width, const std::function<int()>& height);

struct TextViewport {
    // glViewport's x, y (from the bottom), width, height.
    glm::ivec4 viewport;
    // Pixels with the origin at the viewport's top-left corner, y downward.
    glm::mat4 projection;
};

// For a scene viewport (top-left origin, frame-buffer pixels), or the whole frame buffer without one.
NEVO_DRAW_EXPORT TextViewport ViewportForText(const geom::TRect<int>* sceneViewport, glm::uvec2 frameBufferSize);

}  // namespace nevo::draw::internal
