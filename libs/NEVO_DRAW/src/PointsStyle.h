#pragma once
// Settings of one points draw of an element renderer: material, back-face culling, size and colour source.
// Point-cloud and geometry styles keep one (or its fields) and hand it to ElementRenderer::RenderPoints.

#include <cstdint>

#include "NEVO_DRAW/src/shader/Material.h"

namespace nevo::draw {

struct PointsStyle {
    shader::Material material;
    // Points whose normal faces away from the viewer are not drawn.
    bool cullBackFacing = false;
    // In pixels.
    float pointSize = 10.0f;
    // One of color_source (ColorSource.h) but the colour texture.
    std::uint32_t colorSource = 0;
};

}  // namespace nevo::draw
