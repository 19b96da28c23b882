#version 450 core
// The four corners of the viewport from the vertex index, drawn as a triangle fan without vertex data.
// Every full-screen pass (lighting, resolve, FXAA, the GUI copy) starts here: passes written against
// locations read outTexCoord, passes that match by name read uv; both hold the same coordinate.

layout(location = 0) out vec2 outTexCoord;
out vec2 uv;

void main() {
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec2 corner = corners[gl_VertexID & 3];
    outTexCoord = corner * 0.5 + 0.5;
    uv = outTexCoord;
    gl_Position = vec4(corner, 0.0, 1.0);
}
