#version 450 core
// A filled circle as the square around it; the fragment stage cuts the disc out of the square.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

#include "common/interface.glsl"

layout(location = 2) uniform mat4 matModel;
layout(location = 6) uniform uint sceneIndex;

layout(location = 0) in float radius[];
layout(location = 1) in vec3 color[];

// Position in radii from the centre, and the colour.
layout(location = 0) out vec2 outLocal;
layout(location = 1) out vec3 outColor;

void main() {
    if (!(radius[0] > 0.0)) {
        return;
    }
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    mat4 toClip = scenes[min(sceneIndex, 15u)].projection * matModel;
    vec2 center = gl_in[0].gl_Position.xy;
    for (int i = 0; i < 4; ++i) {
        outLocal = corners[i];
        outColor = color[0];
        gl_Position = toClip * vec4(center + corners[i] * radius[0], 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
