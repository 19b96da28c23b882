#version 450 core
// Unlit colour into the geometry buffer: positions and shininess, normals and specular, colour with
// the lighting code, label and shadow mask. Also the line colour of the normals program.

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 color;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
// rgb 0..255; a is the lighting code: 0 unlit, 1 + scene index lit.
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

void main() {
    outPositionShininess = vec4(worldPosition, 0.0);
    outNormalSpecular = vec4(0.0);
    outColorLighting = uvec4(uvec3(round(clamp(color, 0.0, 1.0) * 255.0)), 0u);
    outLabel = 0u;
    outShadowMask = 1.0;
}
