#pragma once
// Assimp's vectors, quaternions and matrices as glm values, and names as quoted in messages. Used by the
// mesh, skeleton and action conversions of the Assimp import bridge (zolt::AssimpImporter).

#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/quaternion.h>
#include <assimp/types.h>
#include <assimp/vector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ai_utils {

// Assimp stores matrices row-major; the result is the same mathematical matrix.
inline glm::mat4 ToGlm(const aiMatrix4x4& matrix)
{
    // glm is column-major: column c holds row c of Assimp's storage transposed.
    return glm::mat4(matrix.a1, matrix.b1, matrix.c1, matrix.d1,  //
                     matrix.a2, matrix.b2, matrix.c2, matrix.d2,  //
                     matrix.a3, matrix.b3, matrix.c3, matrix.d3,  //
                     matrix.a4, matrix.b4, matrix.c4, matrix.d4);
}

inline glm::quat ToGlm(const aiQuaternion& rotation) { return glm::quat(rotation.w, rotation.x, rotation.y, rotation.z); }

inline glm::vec3 ToGlm(const aiVector3D& vector) { return glm::vec3(vector.x, vector.y, vector.z); }

// A node, mesh or animation name in double quotes.
inline std::string Quoted(const aiString& name) { return "\"" + std::string(name.C_Str()) + "\""; }

}  // namespace ai_utils
