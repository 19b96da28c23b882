#version 450 core
// The unit square scaled and moved onto one glyph's bitmap, in pixels projected to the viewport.

layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;

layout(location = 0) out vec2 outCoord;

layout(location = 0) uniform mat4 matModel;
layout(location = 4) uniform mat4 matProjView;

void main() {
    outCoord = texCoord;
    gl_Position = matProjView * matModel * vec4(position, 0.0, 1.0);
}
