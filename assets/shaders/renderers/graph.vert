#version 450 core
// Graph curve and grid lines: data values to pixels of the graph area (smallest values on its left
// and bottom edges), then the 2D pass's pixel projection of the scene's viewport.

#include "common/interface.glsl"

layout(location = 2) uniform mat4 matModel;
layout(location = 6) uniform uint sceneIndex;
// (minimum x, maximum x, minimum y, maximum y) of the data.
layout(location = 12) uniform vec4 dataRange;
// Graph area (x0, y0, width, height) in viewport pixels, y downwards.
layout(location = 13) uniform ivec4 area;
// 0 the curve, 1 the vertical grid lines, 2 the horizontal grid lines.
layout(location = 15) uniform uint part;

layout(location = 0) in vec2 position;

layout(location = 0) out vec2 outPixel;

// A range of zero (all values alike) puts the curve in the middle of the area, and grid lines along
// that axis span the whole area (first end at the start, second at the end).
float Fraction(float value, float minimum, float maximum) {
    float range = maximum - minimum;
    if (range > 0.0) {
        return (value - minimum) / range;
    }
    return part == 0u ? 0.5 : float(gl_VertexID & 1);
}

void main() {
    vec2 t = vec2(Fraction(position.x, dataRange.x, dataRange.y), Fraction(position.y, dataRange.z, dataRange.w));
    vec2 pixel = vec2(float(area.x) + t.x * float(area.z), float(area.y + area.w) - t.y * float(area.w));
    outPixel = pixel;
    gl_Position = scenes[min(sceneIndex, 15u)].projection * matModel * vec4(pixel, 0.0, 1.0);
}
