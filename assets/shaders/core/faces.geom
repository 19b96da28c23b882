#version 450 core
// Projects each triangle for the scene (or the shadow-casting light during the shadow pass), gives it
// its flat normal and drops it when culling is on and it faces away from the viewer. Normal, culling and
// projection for the scene work on positions relative to the eye: world positions far from the origin
// are too coarse for the differences between them.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

#include "common/interface.glsl"

layout(location = 0) uniform uint shadowPass;
layout(location = 6) uniform uint sceneIndex;
layout(location = 12) uniform uint cullBackFacing;

layout(location = 0) in vec3 vWorldPosition[];
layout(location = 1) in vec3 vWorldNormal[];
layout(location = 2) in vec2 vTexCoord[];
layout(location = 3) in vec3 vColor[];
layout(location = 4) in vec4 vWorldTangent[];
layout(location = 5) in vec3 vFromEye[];

layout(location = 0) out vec3 gWorldPosition;
layout(location = 1) out vec3 gWorldNormal;
layout(location = 2) out vec2 gTexCoord;
layout(location = 3) out vec3 gColor;
layout(location = 4) out vec4 gWorldTangent;
layout(location = 5) flat out vec3 gFlatNormal;

int ShadowLight(uint scene) {
    for (int slot = 0; slot < 4; ++slot) {
        int index = scenes[scene].lightIndices[slot];
        if (index < 0) {
            break;
        }
        if (index < 16 && lights[index].castsShadow != 0u) {
            return index;
        }
    }
    return -1;
}

void main() {
    uint scene = min(sceneIndex, 15u);
    vec3 edgeA = vFromEye[1] - vFromEye[0];
    vec3 edgeB = vFromEye[2] - vFromEye[0];
    vec3 flatNormal = cross(edgeA, edgeB);
    flatNormal = dot(flatNormal, flatNormal) > 0.0 ? normalize(flatNormal) : vec3(0.0);
    vec4 clip[3];
    if (shadowPass != 0u) {
        int light = ShadowLight(scene);
        if (light < 0) {
            return;
        }
        for (int i = 0; i < 3; ++i) {
            clip[i] = lights[light].lightSpace * vec4(vWorldPosition[i], 1.0);
        }
    } else {
        if (cullBackFacing != 0u && dot(flatNormal, -vFromEye[0]) < 0.0) {
            return;
        }
        // The view's rotation alone: the eye is already at the origin.
        mat4 toClip = scenes[scene].projection * mat4(mat3(cameras[scene].matrix));
        for (int i = 0; i < 3; ++i) {
            clip[i] = toClip * vec4(vFromEye[i], 1.0);
        }
    }
    for (int i = 0; i < 3; ++i) {
        gWorldPosition = vWorldPosition[i];
        gWorldNormal = vWorldNormal[i];
        gTexCoord = vTexCoord[i];
        gColor = vColor[i];
        gWorldTangent = vWorldTangent[i];
        gFlatNormal = flatNormal;
        gl_Position = clip[i];
        EmitVertex();
    }
    EndPrimitive();
}
