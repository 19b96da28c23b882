#pragma once
// Conversions from Assimp's scene structures into the library's points, faces, materials, skeletons,
// actions and skin weights. Internal to the Assimp import bridge (zolt::AssimpImporter); never exported.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/anim.h>
#include <assimp/material.h>
#include <assimp/matrix4x4.h>
#include <assimp/mesh.h>
#include <assimp/quaternion.h>
#include <assimp/scene.h>
#include <assimp/vector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Armature.h"
#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/Triangulation.h"

namespace ai_utils {

// Rate assumed for an animation whose ticks per second is not a positive finite number (Assimp leaves 0
// when a file does not say; a BVH frame time of 0 gives infinity). Assimp's own viewer assumes the same.
constexpr double DEFAULT_TICKS_PER_SECOND = 25.0;

// Assimp stores matrices row-major; the result is the same mathematical matrix.
glm::mat4 ToGlm(const aiMatrix4x4& matrix);
glm::quat ToGlm(const aiQuaternion& rotation);
glm::vec3 ToGlm(const aiVector3D& vector);

// One mesh of a node, with the node's world transform as the walk met it.
struct MeshNode {
    const aiNode* node = nullptr;
    // Index into the scene's meshes, checked against their count.
    unsigned int mesh_index = 0;
    glm::mat4 world = glm::mat4(1.0f);
};

// Depth first, a node before its children: one entry per mesh of every node (a node with several meshes
// gives several entries). World transforms are handed down the walk, so nodes of equal names keep their
// own. Mesh indices beyond mesh_count are reported and skipped.
void CollectMeshNodes(const aiNode* root, unsigned int mesh_count, std::vector<MeshNode>& mesh_nodes);

// True when the mesh holds surfaces (triangles or polygons) rather than only points and lines. Uses the
// mesh's primitive types; a mesh that does not set them is judged by its faces.
bool HasSurfaceFaces(const aiMesh& mesh);

// Vertices and their normals, colours (set 0) and uvs (channel 0) into the cloud. Positions go through
// the transformation, normals through its normal matrix and stay unit length.
void ImportPoints(const aiMesh& mesh, const glm::mat4& transformation, zolt::PointCloud& cloud);

// Triangles of the mesh; faces of fewer than three indices (points, lines) are not triangles and are
// skipped. Degenerate triangles and triangles naming vertices the mesh lacks are dropped and reported.
void ImportMesh(const aiMesh& mesh, zolt::Triangulation& triangulation);

// A texture path taken from a file is used only when it names an existing file inside the model's
// directory: absolute paths and paths leading out of it give the empty string.
std::string ResolveTexturePath(const std::string& directory, const std::string& texture_path);

// Diffuse, normal-map and displacement textures, ambient, diffuse and specular colours and shininess.
void ImportMaterial(const aiMaterial& material, const std::string& directory, zolt::MaterialModel& model);

// A node without meshes with at least one child without meshes.
bool IsSkeletonNode(const aiNode& node);
// The x of the first child whose own translation lies on the node's x axis; 1 when none does.
float GetBoneLength(const aiNode& node);
// The bones of a node subtree: nodes with meshes or without children make no bone and end their branch.
void AddBones(const aiNode& node, bool is_root, float parent_length, zolt::Skeleton& skeleton);

// One Assimp animation while it is turned into skeleton actions.
class AiAction {
public:
    // The name "Skeleton|Action" applies to that skeleton only; any other name to every skeleton.
    explicit AiAction(const aiAnimation& animation);

    bool AppliesTo(const std::string& skeleton_name) const;
    // Root tracks from the channel named like the skeleton, bone tracks from channels named like bones.
    void FillSkeletonAction(const zolt::Skeleton& skeleton, float import_scale, zolt::SkeletonAction& action) const;

    const std::string& GetName() const { return name_; }
    const std::string& GetSkeletonName() const { return skeleton_name_; }
    // The animation's rate, or DEFAULT_TICKS_PER_SECOND when it has none usable.
    double GetTicksPerSecond() const { return ticks_per_second_; }

private:
    std::string name_;
    std::string skeleton_name_;
    const aiAnimation* animation_ = nullptr;
    double ticks_per_second_ = DEFAULT_TICKS_PER_SECOND;
    // The first channel of each node name.
    std::unordered_map<std::string, const aiNodeAnim*> channels_;
};

// Bone weights of the mesh into the skin slots of its vertices (skin holds one entry per vertex): each
// weight takes the first free of the four slots, a fifth is dropped. Weights naming vertices past the
// end of skin are reported and skipped.
void ImportSkinWeights(const aiMesh& mesh, const zolt::Skeleton& skeleton, std::vector<zolt::VertexSkinData>& skin);

}  // namespace ai_utils
