#version 450 core
// Projects the skinned mesh's points for the scene (armature of @BONECOUNT@ bones).

layout(points) in;
layout(points, max_vertices = 1) out;

#include "common/interface.glsl"

layout(location = 6) uniform uint sceneIndex;

layout(location = 0) in vec3 vWorldPosition[];
layout(location = 1) in vec3 vWorldNormal[];
layout(location = 2) in vec3 vColor[];

layout(location = 0) out vec3 gWorldPosition;
layout(location = 1) out vec3 gWorldNormal;
layout(location = 2) out vec3 gColor;

void main() {
    uint scene = min(sceneIndex, 15u);
    mat4 toClip = scenes[scene].projection * cameras[scene].matrix;
    for (int i = 0; i < 1; ++i) {
        gWorldPosition = vWorldPosition[i];
        gWorldNormal = vWorldNormal[i];
        gColor = vColor[i];
        gl_Position = toClip * vec4(vWorldPosition[i], 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
