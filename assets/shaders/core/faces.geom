#version 450 core
// Projects each triangle for the scene (or the shadow-casting light during the shadow pass), gives it
// its flat normal and drops it when culling is on and it faces away from the viewer.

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
    vec3 edgeA = vWorldPosition[1] - vWorldPosition[0];
    vec3 edgeB = vWorldPosition[2] - vWorldPosition[0];
    vec3 flatNormal = cross(edgeA, edgeB);
    flatNormal = dot(flatNormal, flatNormal) > 0.0 ? normalize(flatNormal) : vec3(0.0);
    mat4 toClip;
    if (shadowPass != 0u) {
        int light = ShadowLight(scene);
        if (light < 0) {
            return;
        }
        toClip = lights[light].lightSpace;
    } else {
        vec3 eye = cameras[scene].inverse[3].xyz;
        if (cullBackFacing != 0u && dot(flatNormal, eye - vWorldPosition[0]) < 0.0) {
            return;
        }
        toClip = scenes[scene].projection * cameras[scene].matrix;
    }
    for (int i = 0; i < 3; ++i) {
        gWorldPosition = vWorldPosition[i];
        gWorldNormal = vWorldNormal[i];
        gTexCoord = vTexCoord[i];
        gColor = vColor[i];
        gWorldTangent = vWorldTangent[i];
        gFlatNormal = flatNormal;
        gl_Position = toClip * vec4(vWorldPosition[i], 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
