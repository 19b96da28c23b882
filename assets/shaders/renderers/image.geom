#version 450 core
// The picture as one quad: image pixels (0..w, 0..h), top row first, through the image-to-viewport
// transform into viewport pixels and the 2D pass's pixel projection. Texture rows run bottom-up, so
// the image's top row samples v = 1. Mirroring swaps the texture coordinates of an axis.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

#include "common/interface.glsl"

layout(location = 2) uniform mat4 matModel;
layout(location = 6) uniform uint sceneIndex;
layout(location = 12) uniform uvec2 resolution;
layout(location = 13) uniform mat4 imageToViewport;
layout(location = 14) uniform uvec2 mirror;

layout(location = 0) out vec2 outTexCoord;

void main() {
    const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    mat4 toClip = scenes[min(sceneIndex, 15u)].projection * matModel * imageToViewport;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = corners[i];
        vec2 texCoord = vec2(corner.x, 1.0 - corner.y);
        if (mirror.x != 0u) {
            texCoord.x = 1.0 - texCoord.x;
        }
        if (mirror.y != 0u) {
            texCoord.y = 1.0 - texCoord.y;
        }
        outTexCoord = texCoord;
        gl_Position = toClip * vec4(corner * vec2(resolution), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
