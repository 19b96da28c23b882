/*
 * Shifts a text's pen position by its measured size and picks the viewport and projection to draw
 * it with, both in pixels with y downward.
 */
#include "NEVO_DRAW/src/internal/TextLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/internal/SceneFrameData.h"

namespace nevo::draw::internal {

glm::ivec2 AlignPosition(TextAlignment alignment, glm::ivec2 position, const std::function<int()>& width,
                         const std::function<int()>& height) {
    // Alignments count row by row in threes: 4 is column 1, row 1, so a 101 by 20 text moves 50
    // left and 10 down.
    const int column = alignment % 3;
    const int row = alignment / 3;
    if (column != 0) {
        const int w = width();
        position.x -= column == 2 ? w : w / 2;
    }
    if (row != 2) {
        const int h = height();
        position.y += row == 0 ? h : h / 2;
    }
    return position;
}

TextViewport ViewportForText(const geom::TRect<int>* sceneViewport, glm::uvec2 frameBufferSize) {
    const int frameHeight = static_cast<int>(frameBufferSize.y);
    if (sceneViewport == nullptr) {
        const int frameWidth = static_cast<int>(frameBufferSize.x);
        return {{0, 0, frameWidth, frameHeight},
                glm::ortho(0.0f, static_cast<float>(frameWidth), static_cast<float>(frameHeight), 0.0f)};
    }
    const glm::ivec4 viewport = GlViewport(*sceneViewport, frameHeight);
    // Only the size enters the projection; the offset stays in the viewport.
    return {viewport, glm::ortho(0.0f, static_cast<float>(viewport.z), static_cast<float>(viewport.w), 0.0f)};
}

}  // namespace nevo::draw::internal
