#version 450 core
// Colour and alpha of the texture on unit 0, for blending over the target.

layout(binding = 0) uniform sampler2D source;

in vec2 uv;
out vec4 colour;

void main() {
    colour = texture(source, uv);
}
