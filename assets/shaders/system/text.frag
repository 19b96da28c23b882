#version 450 core
// The glyph bitmap's coverage becomes the alpha of the text colour.

layout(location = 0) in vec2 coord;

layout(binding = 0) uniform sampler2D map;
layout(location = 8) uniform vec4 color;

out vec4 frag_color;

void main() {
    frag_color = color * vec4(1.0, 1.0, 1.0, texture(map, coord).r);
}
