#version 450 core
// One colour for every line.

layout(location = 0) uniform vec3 colour;

out vec4 fragmentColour;

void main() {
    fragmentColour = vec4(colour, 1.0);
}
