#version 450 core
// The disc of a circle into the geometry buffer, unlit.

layout(location = 0) in vec2 local;
layout(location = 1) in vec3 color;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

void main() {
    if (dot(local, local) > 1.0) {
        discard;
    }
    outPositionShininess = vec4(0.0);
    outNormalSpecular = vec4(0.0);
    outColorLighting = uvec4(uvec3(round(clamp(color, 0.0, 1.0) * 255.0)), 0u);
    outLabel = 0u;
    outShadowMask = 1.0;
}
