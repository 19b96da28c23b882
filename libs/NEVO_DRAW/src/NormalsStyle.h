#pragma once
// Settings of one normal-vector draw of an element renderer: line colour and length in model units.
// Point-cloud and geometry styles keep these values and hand them to ElementRenderer::RenderNormals.

#include "ZOLT/src/Color.h"

namespace nevo::draw {

struct NormalsStyle {
    zolt::Color3f color{0.0f, 0.0f, 0.0f};
    float length = 0.1f;
};

}  // namespace nevo::draw
