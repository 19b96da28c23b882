// The records every program reads from the render system, declared once: the camera, scene and light
// blocks with the byte layout of their C++ records, and the uniform location of the instancing switch.
// Shader files take this in with #include "common/interface.glsl" after their #version line.
#ifndef COMMON_INTERFACE_GLSL
#define COMMON_INTERFACE_GLSL

// Uniform location of the instancing switch (uint, 0 off) of the programs whose vertices may be drawn
// once per matrix of the instance block.
#define INSTANCING_LOCATION 7

struct TransMat {
    mat4 matrix;
    mat4 inverse;
};

struct SceneData {
    mat4 projection;
    mat4 inverseProjection;
    uint sceneIndex;
    // The reserved vec3 as three floats: a vec3 here would be moved to offset 144 by std140.
    float reserved0x;
    float reserved0y;
    float reserved0z;
    ivec4 lightIndices;
    ivec2 viewportSize;
    vec2 reserved1;
};

struct Light {
    mat4 lightSpace;
    vec4 position;
    vec3 color;
    float parameter;
    float cameraRelative;
    // The record's bool and its three zero bytes.
    uint castsShadow;
    vec2 reserved;
};

layout(std140, binding = 1) uniform CameraBlock {
    TransMat cameras[16];
};
layout(std140, binding = 2) uniform SceneBlock {
    SceneData scenes[16];
};
layout(std140, binding = 3) uniform LightBlock {
    Light lights[16];
};

// The shininess the geometry buffer keeps for the lighting pass: a metal's is negative (at least 1 in
// size), so that one channel carries both.
float StoredShininess(float shininess, uint metallic) {
    return metallic != 0u ? -max(shininess, 1.0) : shininess;
}

#endif
