/*
 * Keeps a mesh and its per-vertex bone influences beside the bones of the skeleton base. SetMesh
 * stores copies of both and needs the bones to exist first, because debug builds check the
 * influence ids against the bone count. The conversion then rewrites the stored ids in place, from
 * scene nodes to bones.
 */
#include "ZOLT/src/Armature.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <utility>

namespace zolt {

// A named rvalue reference is an lvalue, so the base is copied and the source keeps its bones.
Armature::Armature(Armature&& other)
    : Skeleton(other), mesh_(std::move(other.mesh_)), skinning_data_(std::move(other.skinning_data_)) {}

Armature& Armature::operator=(Armature&& other) {
    if (this != &other) {
        Skeleton::operator=(other);
        mesh_ = std::move(other.mesh_);
        skinning_data_ = std::move(other.skinning_data_);
    }
    return *this;
}

Armature::~Armature() = default;

void Armature::SetMesh(const Mesh& mesh, const std::vector<VertexSkinData>& skinning_data) {
#ifndef NDEBUG
    const std::uint32_t bone_count_ = GetBoneCount();
    // Starting at -1 lets empty or wholly unused skin data pass even without bones, since -1 < 0.
    int maxid = -1;
    for (const VertexSkinData& vertex : skinning_data) {
        for (int k = 0; k < 4; ++k) maxid = std::max(maxid, vertex.bone_ids[k]);
    }
    assert(maxid < int32_t(bone_count_));
#endif
    skinning_data_ = skinning_data;
    mesh_ = mesh;
}

void Armature::ConvertSkinDataFromNodeToBoneIds(std::unordered_map<int, Bone*> node_to_bone) {
    const std::int64_t bone_count = GetBoneCount();
    for (VertexSkinData& vertex : skinning_data_) {
        for (int k = 0; k < 4; ++k) {
            const int node_id = vertex.bone_ids[k];
            const Bone* bone = nullptr;
            // A NaN weight fails this comparison too and is cleared.
            if (vertex.weights[k] >= FLT_EPSILON && node_id >= 0 && node_id < bone_count) {
                const auto entry = node_to_bone.find(node_id);
                if (entry != node_to_bone.end()) bone = entry->second;
            }
            if (bone) {
                vertex.bone_ids[k] = static_cast<int>(bone->GetId());
            } else {
                vertex.bone_ids[k] = -1;
                vertex.weights[k] = 0.0f;
            }
        }
    }
}

}  // namespace zolt
