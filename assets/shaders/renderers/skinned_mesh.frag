#version 450 core
// Skinned mesh fragments into the geometry buffer, lit by the scene's lights in the vertex colour.

layout(location = 6) uniform uint sceneIndex;

layout(location = 0) in vec3 gWorldPosition;
layout(location = 1) in vec3 gWorldNormal;
layout(location = 2) in vec3 gColor;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

void main() {
    uint scene = min(sceneIndex, 15u);
    bool lit = dot(gWorldNormal, gWorldNormal) > 0.0;
    outPositionShininess = vec4(gWorldPosition, 60.0);
    outNormalSpecular = lit ? vec4(normalize(gWorldNormal), 0.5) : vec4(0.0);
    outColorLighting = uvec4(uvec3(round(clamp(gColor, 0.0, 1.0) * 255.0)), lit ? scene + 1u : 0u);
    outLabel = 0u;
    outShadowMask = 1.0;
}
