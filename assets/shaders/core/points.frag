#version 450 core
// Points into the geometry buffer: colour from the colour source, lit by the scene's lights when the
// material asks for it (and the point has a normal), shadow mask from the shadow map.

#include "common/interface.glsl"

// The 28-byte material record; each flag is a byte followed by three zero bytes.
layout(std140, binding = 4) uniform MaterialBlock {
    vec3 materialColor;
    float materialSpecular;
    float materialShininess;
    uint materialMetallic;
    uint materialUseLighting;
};

layout(binding = 3) uniform sampler2D shadowMap;

layout(location = 1) uniform uint shadowKind;
layout(location = 6) uniform uint sceneIndex;
layout(location = 13) uniform uint colorSource;

layout(location = 0) in vec3 gWorldPosition;
layout(location = 1) in vec3 gWorldNormal;
layout(location = 2) in vec2 gTexCoord;
layout(location = 3) in vec3 gColor;

layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;

vec3 Checker(vec2 uv, vec3 base) {
    ivec2 cell = ivec2(floor(uv * 8.0));
    return ((cell.x + cell.y) & 1) == 0 ? base : base * 0.25;
}

vec3 SourceColor() {
    if (colorSource == 3u) {
        return gColor;
    }
    if (colorSource == 4u) {
        return gWorldNormal * 0.5 + 0.5;
    }
    if (colorSource == 5u) {
        return Checker(gTexCoord, materialColor);
    }
    return materialColor;
}

float ShadowMask(uint scene) {
    if (shadowKind == 0u) {
        return 1.0;
    }
    for (int slot = 0; slot < 4; ++slot) {
        int index = scenes[scene].lightIndices[slot];
        if (index < 0) {
            break;
        }
        if (index < 16 && lights[index].castsShadow != 0u) {
            vec4 clip = lights[index].lightSpace * vec4(gWorldPosition, 1.0);
            vec3 map = clip.xyz / clip.w * 0.5 + 0.5;
            return map.z - 0.002 <= texture(shadowMap, map.xy).r ? 1.0 : 0.0;
        }
    }
    return 1.0;
}

void main() {
    uint scene = min(sceneIndex, 15u);
    bool lit = materialUseLighting != 0u && dot(gWorldNormal, gWorldNormal) > 0.0;
    // A metal is marked by a negative shininess; the lighting pass lights it with its own colour.
    outPositionShininess = vec4(gWorldPosition, StoredShininess(materialShininess, materialMetallic));
    outNormalSpecular = lit ? vec4(gWorldNormal, materialSpecular) : vec4(0.0);
    outColorLighting = uvec4(uvec3(round(clamp(SourceColor(), 0.0, 1.0) * 255.0)), lit ? scene + 1u : 0u);
    outLabel = 0u;
    outShadowMask = ShadowMask(scene);
}
