#version 450 core
// Plain coloured geometry: the ground grid, the axes and the simple-colour pass of every renderer.
// Draws into the geometry buffer (unlit) or, during the shadow pass, into the shadow map.

#include "common/interface.glsl"

// Instance matrices; whoever binds binding 0 supplies a buffer of at least this size.
layout(std140, binding = 0) uniform InstanceBlock {
    mat4 instanceMatrices[256];
};

layout(location = 0) uniform uint shadowPass;
layout(location = 1) uniform uint shadowKind;
layout(location = 2) uniform mat4 matModel;
layout(location = 6) uniform uint sceneIndex;
layout(location = INSTANCING_LOCATION) uniform uint instancing;
layout(location = 8) uniform mat4 matInstanceExtra;
// 0: per-vertex colour of attribute 1; otherwise the single colour of location 13.
layout(location = 12) uniform int colorMode;
layout(location = 13) uniform vec3 singleColor;
// Wireframes over their own faces are pulled this much (in depth units) towards the viewer.
layout(location = 14) uniform float depthBias;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 vertexColor;

layout(location = 0) out vec3 outWorldPosition;
layout(location = 1) out vec3 outColor;

// The first light of the scene that casts shadows, or -1.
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
    mat4 model = matModel;
    if (instancing != 0u) {
        model = matModel * instanceMatrices[gl_InstanceID] * matInstanceExtra;
    }
    vec4 world = model * vec4(position, 1.0);
    outWorldPosition = world.xyz;
    outColor = colorMode == 0 ? vertexColor : singleColor;

    uint scene = min(sceneIndex, 15u);
    if (shadowPass != 0u) {
        int light = ShadowLight(scene);
        // Without a shadow-casting light the vertex lands outside the clip volume.
        gl_Position = light >= 0 ? lights[light].lightSpace * world : vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    gl_Position = scenes[scene].projection * cameras[scene].matrix * world;
    gl_Position.z -= depthBias * gl_Position.w;
}
