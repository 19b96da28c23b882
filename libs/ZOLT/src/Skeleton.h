#pragma once
// A named forest of bones placed in space by a root transform, with a bind pose, poses and renumbering.
// Built by the importers, written by the BVH writer, carried by armatures, posed and drawn by the renderers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "ZOLT/src/Bone.h"
#include "ZOLT/src/BoneTransform.h"
#include "ZOLT/src/SkeletonPose.h"
#include "ZOLT/src/Transform.h"
#include "zolt_export.h"

namespace ai_utils {
class ImportedSkeleton;
}

namespace zolt {

class ZOLT_EXPORT Skeleton {
public:
    // Base of named skeleton properties. The skeleton owns them: it deletes them in Clear and duplicates
    // them through Clone when it is copied.
    class ZOLT_EXPORT BaseProperty {
    public:
        explicit BaseProperty(std::size_t size) : size_(size) {}
        virtual ~BaseProperty();
        // An independent duplicate owned by the caller.
        virtual std::unique_ptr<BaseProperty> Clone() const = 0;
        // Total size of the object in bytes.
        std::size_t GetSize() const { return size_; }

    protected:
        BaseProperty(const BaseProperty&) = default;
        BaseProperty& operator=(const BaseProperty&) = default;

    private:
        std::size_t size_;
    };

    Skeleton();
    // A deep clone: new bones with the same names, ids, transforms and caches.
    Skeleton(const Skeleton& other);
    Skeleton& operator=(const Skeleton& other);
    ~Skeleton();

    std::string GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    std::uint32_t GetBoneCount() const { return bone_count_; }
    // Position in the list = bone id.
    std::vector<Bone*> GetAllBones() const;
    std::vector<Bone*> GetRootBones() const { return root_bones_; }
    // Null when there is no such bone.
    Bone* GetBone(unsigned int id) const;
    Bone* GetBone(const std::string& name) const;
    // The named bones in id order; unknown names are skipped.
    std::vector<Bone*> GetBones(const std::vector<std::string>& names) const;
    // Element i is the name of bone i.
    std::vector<std::string> GetAllBoneCaptions() const;

    // Root transform values (no callback) and every bone's current transform at its id.
    SkeletonPose GetCurrentPose() const;
    // The named bones' current transforms in the list's order; every name must exist.
    SkeletonPose GetCurrentPose(const std::vector<std::string>& bone_names) const;

    // Throws std::out_of_range when there is no property of that name.
    BaseProperty* GetProperty(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // The transform becomes the new bone's current and bind pose. Null after a logged failure (a taken
    // name, then a missing parent).
    Bone* AddBone(const std::string& name, const std::string& parent_name, const BoneTransform& transform);
    // Aims the bone from the parent's tail at a tail in skeleton coordinates, roll 0.
    Bone* AddBone(const std::string& name, const std::string& parent_name, const glm::vec3& tail);
    Bone* AddBoneToRoot(const std::string& name, const BoneTransform& transform);
    // Aims the bone from the root transform's origin at a tail in skeleton coordinates, roll 0.
    Bone* AddBoneToRoot(const std::string& name, const glm::vec3& tail);
    // Deletes every bone and property; name, root and bind root transforms stay.
    void Clear();

    // Re-aims the named bone at its present tail with the given roll and re-bases its branch; current and
    // bind pose become equal along the branch.
    void RollBasis(const std::string& bone_name, float roll);
    // One length per bone, by id.
    void ApplyBoneLengths(const std::vector<float>& bone_lengths);
    // Renumbers the bones to the order of a skeleton with the same names and roots. Children orders,
    // transforms and caches stay.
    void SortBySkeleton(const Skeleton& ref_skeleton);
    // Poses out between this skeleton and the target (matched by name); t is clamped to [0, 1].
    void InterpolateTo(const Skeleton& target_skel, float t, Skeleton* out_skeleton) const;
    // The bones take the pose's transforms by id; the root transform too unless keep_root is set.
    void ApplyPose(const SkeletonPose& pose, bool keep_root);
    void ApplyBindpose();
    void ApplyCurrentPoseAsBindpose();

    // Places the whole skeleton. Its setters refresh every bone; Set with a matrix does not. Its callback
    // belongs to this skeleton: a copy of it that outlives the skeleton calls nothing.
    Transform root_transform_;

protected:
    // A bone at the end of the id list, known by name; not linked to a parent or the roots.
    Bone* CreateNewBone(const std::string& name);
    Bone* CreateBoneClone(const Bone* source);
    void MakeCloneOf(const Skeleton& other);
    void OnTransformChange();

    // Named properties owned by the skeleton; subclasses may add their own.
    std::unordered_map<std::string, std::unique_ptr<BaseProperty>> properties_;

private:
    // Bones read the root bones for their neighbours.
    friend class Bone;
    // Actions sample into a pose they keep and match their channels to the bones by name.
    friend class SkeletonActionSampler;
    // Skeletons held compactly by an import are built through a BoneBuild when handed out.
    friend class ai_utils::ImportedSkeleton;

    // Makes a skeleton's bones at once from bones known to be sound: given in id order, each after its
    // parent, with names of their own. Each bone is what AddBoneToRoot or AddBone would make of it in
    // turn, but its parent is found by id and the names are listed once, sorted, without a search by name.
    // The skeleton is left as it was until Finish replaces its bones, which cannot fail halfway, and makes
    // the current pose the bind pose.
    class ZOLT_EXPORT BoneBuild {
    public:
        static constexpr std::uint32_t NO_PARENT = 0xFFFFFFFFu;

        BoneBuild(Skeleton& skeleton, std::size_t count);
        // The next bone: a root bone, or one under the bone of an earlier Add. The name's characters must
        // stay until Finish: the names are sorted there, where they lie close together, rather than in
        // the bones spread over the heap.
        Bone& Add(std::string_view name, std::uint32_t parent, const BoneTransform& transform);
        void Finish();

    private:
        Skeleton& skeleton_;
        std::vector<std::unique_ptr<Bone>> bones_;
        std::vector<Bone*> root_bones_;
        std::vector<std::pair<std::string_view, Bone*>> names_;
    };

    // A bone of this skeleton at the given id, linked to nothing yet.
    std::unique_ptr<Bone> MakeBone(std::uint32_t id, std::string name);

    // GetCurrentPose into a pose whose storage is kept, so that a pose taken every frame allocates nothing.
    void FillCurrentPose(SkeletonPose& pose) const;
    // Calls found(bone, value) for every entry of a map ordered by name whose name is a bone's, in the
    // map's order: one walk along both name orders instead of a search per name.
    template <typename Names, typename Found>
    void ForBonesNamed(const Names& names, Found found) const;
    // The bones of another skeleton with their ids, parents, children and transforms, in time linear in
    // its bones, whatever order its ids put parents and children in.
    void CloneBones(const Skeleton& other);

    std::string name_;
    Transform bind_root_transform_;
    std::map<std::string, Bone*> bone_for_name_;
    // The bones in id order; the other lists only refer to them.
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<Bone*> root_bones_;
    std::uint32_t bone_count_ = 0;
    // Reached by the root transform's callback only while this skeleton lives.
    std::shared_ptr<Skeleton*> self_;
};

template <typename Names, typename Found>
void Skeleton::ForBonesNamed(const Names& names, Found found) const
{
    auto bone = bone_for_name_.begin();
    for (const auto& entry : names) {
        const std::string& name = entry.first;
        while (bone != bone_for_name_.end() && bone->first < name) {
            ++bone;
        }
        if (bone == bone_for_name_.end()) {
            return;
        }
        if (bone->first == name) {
            found(*bone->second, entry.second);
        }
    }
}

// Segment i runs from the head to the tail of bone i.
ZOLT_EXPORT std::vector<geom::LineSegment3> ToLineSegments(const Skeleton& skeleton);
// One skeleton per bone, in id order: root at the bone's head, one root bone aimed at its tail, with its radii.
ZOLT_EXPORT std::vector<Skeleton> SplitIntoSingleBoneSkeletons(const Skeleton& skeleton);
// The root position extended by every bone's tail.
ZOLT_EXPORT geom::TAabb<3, float> GetAabb3(const Skeleton& skeleton);

} // namespace zolt
