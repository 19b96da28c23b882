#pragma once
// Conversions of Assimp's node tree, animations and bone weights into the library's skeletons, actions
// and skin weights. Internal to the Assimp import bridge (zolt::AssimpImporter); never exported.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <assimp/anim.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include "ZOLT/src/Armature.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"

namespace ai_utils {

// Rate assumed for an animation whose ticks per second is not a positive finite number (Assimp leaves 0
// when a file does not say; a BVH frame time of 0 gives infinity). Assimp's own viewer assumes the same.
constexpr double DEFAULT_TICKS_PER_SECOND = 25.0;

// A node without meshes with at least one child without meshes.
bool IsSkeletonNode(const aiNode& node);
// A bone points along its local +x. Where no child of its node lies on the node's x axis (BVH joints
// and many rigs place children along y or anywhere), the bone's frame is the node's frame turned so that
// +x points at the node's first child that makes a bone or is an end site; the bone then reaches that
// child. The turns are kept by bone name so that the animation keys are carried into the turned frames:
// the turn C takes the node frame to the bone frame (rotation q becomes q * C).
using BoneTurns = std::unordered_map<std::string, glm::quat>;
// The identity for a bone whose frame was not turned.
glm::quat TurnOf(const BoneTurns& turns, const std::string& bone_name);

// The nodes some animation of the scene scales unevenly: a turn does not commute with such a scale, so
// they keep their node's frame.
std::unordered_set<std::string> UnevenlyScaledNodes(const aiScene& scene);

// Length and frame turn of the bone made from a node: the x of the first child whose own translation lies
// on the node's x axis and no turn when there is one (or the node may not turn); otherwise the distance
// to the first child without meshes and the turn that points +x at it. A child on the node's origin, or
// an offset that is no finite vector, keeps length 1 and no turn.
struct BoneRest {
    float length = 1.0f;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    bool turned = false;
};
BoneRest GetBoneRest(const aiNode& node, bool may_turn);

// The names of the nodes that a mesh's bones or an animation's channels name: joints, even where they have
// no children.
std::unordered_set<std::string> NamedJoints(const aiScene& scene);

// The bones of a node subtree: nodes with meshes make no bone and end their branch, and so do nodes without
// children (end sites, which give their parent its length) unless named_joints names them: a leaf joint
// that skins or animations move is a bone of length 1. Nodes in unturnable keep their frames; turned frames
// are recorded in turns.
void AddBones(const aiNode& node, bool is_root, float parent_length, const std::unordered_set<std::string>& unturnable,
              zolt::Skeleton& skeleton, BoneTurns& turns, const std::unordered_set<std::string>& named_joints = {});

// One Assimp animation while it is turned into skeleton actions.
class AiAction {
public:
    // The name "Skeleton|Action" applies to that skeleton only; any other name to every skeleton.
    explicit AiAction(const aiAnimation& animation);

    bool AppliesTo(const std::string& skeleton_name) const;
    // Root tracks from the channel named like the skeleton, bone tracks from channels named like bones,
    // carried into the bone frames the skeleton import turned.
    void FillSkeletonAction(const zolt::Skeleton& skeleton, float import_scale, zolt::SkeletonAction& action,
                            const BoneTurns& turns) const;

    const std::string& GetName() const { return name_; }
    const std::string& GetSkeletonName() const { return skeleton_name_; }
    // The animation's rate, or DEFAULT_TICKS_PER_SECOND when it has none usable.
    double GetTicksPerSecond() const { return ticks_per_second_; }

private:
    std::string name_;
    std::string skeleton_name_;
    double ticks_per_second_ = DEFAULT_TICKS_PER_SECOND;
    // The first channel of each node name.
    std::unordered_map<std::string, const aiNodeAnim*> channels_;
};

// Bone weights of the mesh into the skin slots of its vertices (skin holds one entry per vertex): each
// weight takes the first free of the four slots, a fifth is dropped. Weights naming vertices past the
// end of skin are reported and skipped.
void ImportSkinWeights(const aiMesh& mesh, const zolt::Skeleton& skeleton, std::vector<zolt::VertexSkinData>& skin);

}  // namespace ai_utils
