#version 450 core
// Graph colour into the geometry buffer, unlit. Grid lines are cut at the graph area: they start at
// the value 0, which may lie outside the data.

layout(location = 13) uniform ivec4 area;
layout(location = 14) uniform vec3 color;
// 0 the curve, 1 the vertical grid lines, 2 the horizontal grid lines.
layout(location = 15) uniform uint part;

layout(location = 0) in vec2 pixel;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

void main() {
    vec2 low = vec2(area.xy) - 0.5;
    vec2 high = vec2(area.xy + area.zw) + 0.5;
    if (part != 0u && (any(lessThan(pixel, low)) || any(greaterThan(pixel, high)))) {
        discard;
    }
    outPositionShininess = vec4(0.0);
    outNormalSpecular = vec4(0.0);
    outColorLighting = uvec4(uvec3(round(clamp(color, 0.0, 1.0) * 255.0)), 0u);
    outLabel = 0u;
    outShadowMask = 1.0;
}
