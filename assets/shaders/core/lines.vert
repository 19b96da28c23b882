#version 450 core
// Lines given in fractions of the window (x to the right, y downwards), placed on the whole viewport.

layout(location = 0) in vec2 position;

void main() {
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
}
