#version 450 core
// Skinned mesh vertices: @BONECOUNT@ bone matrices are declared for the armature. The renderer does
// not draw with this program yet; it places the unposed vertices like the element programs.

const int BONE_COUNT = @BONECOUNT@;

layout(std140, binding = 5) uniform BoneBlock {
    mat4 boneMatrices[BONE_COUNT > 0 ? BONE_COUNT : 1];
};

layout(location = 2) uniform mat4 matModel;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 3) in vec3 color;

layout(location = 0) out vec3 vWorldPosition;
layout(location = 1) out vec3 vWorldNormal;
layout(location = 2) out vec3 vColor;

void main() {
    vec4 world = matModel * vec4(position, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = transpose(inverse(mat3(matModel))) * normal;
    vColor = color;
    gl_Position = world;
}
