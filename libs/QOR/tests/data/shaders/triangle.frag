#version 330 core
out vec4 color;

void main() {
    color = TRIANGLE_COLOR;
}
