#pragma once
// A skeleton with the mesh it deforms and up to four bone influences per vertex of that mesh.
// The skinned-mesh renderer builds from it; importers convert node ids in the skin data to bone ids.

#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Skeleton.h"
#include "zolt_export.h"

namespace zolt {

// Influences of up to four bones on one vertex; weights are kept as given, never normalised.
struct ZOLT_EXPORT VertexSkinData {
    // -1 marks an unused influence.
    glm::ivec4 bone_ids{-1, -1, -1, -1};
    glm::vec4 weights{0.0f, 0.0f, 0.0f, 0.0f};
};

class ZOLT_EXPORT Armature : public Skeleton {
public:
    Armature() = default;
    // The bones are cloned; the mesh parts are shared with the source's mesh.
    Armature(const Armature& other) = default;
    Armature& operator=(const Armature& other) = default;
    // Skeletons cannot move, so the skeleton part is cloned; mesh and skin data move.
    Armature(Armature&& other);
    Armature& operator=(Armature&& other);
    ~Armature();

    // Skin element i belongs to mesh vertex i; every bone id must be below the bone count. The mesh is
    // copied with its parts shared.
    void SetMesh(const Mesh& mesh, const std::vector<VertexSkinData>& skinning_data);
    // Never null; valid while the armature lives.
    const Mesh* GetMesh() const { return &mesh_; }
    const std::vector<VertexSkinData>* GetSkinningData() const { return &skinning_data_; }

    // Turns scene-node ids in the skin data into the mapped bones' ids. An influence is kept only when its
    // weight is at least FLT_EPSILON, its node id lies in [0, bone count) and the map names a bone for it;
    // every other influence becomes unused (-1, weight 0). Weights are not renormalised.
    void ConvertSkinDataFromNodeToBoneIds(std::unordered_map<int, Bone*> node_to_bone);

private:
    Mesh mesh_;
    std::vector<VertexSkinData> skinning_data_;
};

}  // namespace zolt
