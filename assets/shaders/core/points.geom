#version 450 core
// Projects each point for the scene (or the shadow-casting light during the shadow pass) and drops
// points whose normal faces away from the viewer when culling is on. For the scene it projects the
// position relative to the eye: a world position far from the origin is too coarse for the view.

layout(points) in;
layout(points, max_vertices = 1) out;

#include "common/interface.glsl"

layout(location = 0) uniform uint shadowPass;
layout(location = 6) uniform uint sceneIndex;
layout(location = 12) uniform uint cullBackFacing;

layout(location = 0) in vec3 vWorldPosition[];
layout(location = 1) in vec3 vWorldNormal[];
layout(location = 2) in vec3 vWorldDirection[];
layout(location = 3) in vec2 vTexCoord[];
layout(location = 4) in vec3 vColor[];
layout(location = 5) in vec3 vModelNormal[];
layout(location = 6) in vec3 vFromEye[];

layout(location = 0) out vec3 gWorldPosition;
layout(location = 1) out vec3 gWorldNormal;
layout(location = 2) out vec2 gTexCoord;
layout(location = 3) out vec3 gColor;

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
    vec4 world = vec4(vWorldPosition[0], 1.0);
    if (shadowPass != 0u) {
        int light = ShadowLight(scene);
        if (light < 0) {
            return;
        }
        gl_Position = lights[light].lightSpace * world;
    } else {
        if (cullBackFacing != 0u && dot(vWorldNormal[0], -vFromEye[0]) < 0.0) {
            return;
        }
        // The view's rotation alone: the eye is already at the origin.
        gl_Position = scenes[scene].projection * mat4(mat3(cameras[scene].matrix)) * vec4(vFromEye[0], 1.0);
    }
    gWorldPosition = world.xyz;
    gWorldNormal = vWorldNormal[0];
    gTexCoord = vTexCoord[0];
    gColor = vColor[0];
    EmitVertex();
    EndPrimitive();
}
