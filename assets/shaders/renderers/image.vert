#version 450 core
// The image program draws one point; the geometry stage spans the picture from it.

void main() {
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
