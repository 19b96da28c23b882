#version 450 core
// Element vertices into world space, and relative to the camera's eye for the projection, shared by the
// points and the normals programs. It declares no uniform at locations 12 to 14: the two programs give
// those different types.

#include "common/interface.glsl"

layout(std140, binding = 0) uniform InstanceBlock {
    mat4 instanceMatrices[256];
};

layout(location = 2) uniform mat4 matModel;
layout(location = INSTANCING_LOCATION) uniform uint instancing;
layout(location = 8) uniform mat4 matInstanceExtra;
// The model matrix with the eye's position taken out on the CPU, in double: positions relative to the
// eye keep their precision far from the world origin, where world positions have lost it.
layout(location = 3) uniform mat4 matModelFromEye;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec3 color;

layout(location = 0) out vec3 vWorldPosition;
// Unit normal in world space, for lighting and culling.
layout(location = 1) out vec3 vWorldNormal;
// The model-space normal carried into world space with the model's scale, for lines of model length.
layout(location = 2) out vec3 vWorldDirection;
layout(location = 3) out vec2 vTexCoord;
layout(location = 4) out vec3 vColor;
layout(location = 5) out vec3 vModelNormal;
layout(location = 6) out vec3 vFromEye;

void main() {
    mat4 model = matModel;
    mat4 fromEye = matModelFromEye;
    if (instancing != 0u) {
        mat4 placement = instanceMatrices[gl_InstanceID] * matInstanceExtra;
        model = matModel * placement;
        fromEye = matModelFromEye * placement;
    }
    vec4 world = model * vec4(position, 1.0);
    vWorldPosition = world.xyz;
    vFromEye = (fromEye * vec4(position, 1.0)).xyz;
    vWorldDirection = mat3(model) * normal;
    vec3 worldNormal = transpose(inverse(mat3(model))) * normal;
    vWorldNormal = dot(worldNormal, worldNormal) > 0.0 ? normalize(worldNormal) : vec3(0.0);
    vModelNormal = normal;
    vTexCoord = texCoord;
    vColor = color;
    gl_Position = world;
}
