#version 450 core
// One line per vertex, from its position along its normal, `normalLength` model units long, in the
// single colour of the program. Nothing is drawn into the shadow map.

layout(points) in;
layout(line_strip, max_vertices = 2) out;

#include "common/interface.glsl"

layout(location = 0) uniform uint shadowPass;
layout(location = 6) uniform uint sceneIndex;
layout(location = 12) uniform float normalLength;
layout(location = 13) uniform vec3 normalColor;

layout(location = 0) in vec3 vWorldPosition[];
layout(location = 1) in vec3 vWorldNormal[];
layout(location = 2) in vec3 vWorldDirection[];
layout(location = 3) in vec2 vTexCoord[];
layout(location = 4) in vec3 vColor[];
layout(location = 5) in vec3 vModelNormal[];

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 color;

void main() {
    if (shadowPass != 0u) {
        return;
    }
    uint scene = min(sceneIndex, 15u);
    mat4 viewProjection = scenes[scene].projection * cameras[scene].matrix;
    vec3 ends[2] = vec3[2](vWorldPosition[0], vWorldPosition[0] + vWorldDirection[0] * normalLength);
    for (int i = 0; i < 2; ++i) {
        worldPosition = ends[i];
        color = normalColor;
        gl_Position = viewProjection * vec4(ends[i], 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
