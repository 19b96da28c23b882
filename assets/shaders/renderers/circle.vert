#version 450 core
// One vertex per circle: centre and radius in viewport pixels, and its colour, for the geometry stage.

layout(location = 0) in vec2 center;
layout(location = 1) in float radius;
layout(location = 2) in vec3 color;

layout(location = 0) out float outRadius;
layout(location = 1) out vec3 outColor;

void main() {
    outRadius = radius;
    outColor = color;
    gl_Position = vec4(center, 0.0, 1.0);
}
