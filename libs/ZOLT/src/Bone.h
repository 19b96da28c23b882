#pragma once
// One named bone of a skeleton: a segment from head to tail placed by a bone transform, with cached global
// frames so that renderers, the BVH writer and the importers read them without walking the hierarchy.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "GEOM/Geometry.h"
#include "ZOLT/src/BoneTransform.h"
#include "zolt_export.h"

namespace zolt {

class Skeleton;

// Bones are created, numbered, linked and deleted by their skeleton only.
class ZOLT_EXPORT Bone {
public:
    enum PropertyType { HeadRadius = 0, TailRadius = 1 };

    Bone(const Bone& other) = default;
    Bone(Bone&& other) = default;
    Bone& operator=(const Bone& other) = default;
    Bone& operator=(Bone&& other) = default;

    // Index in the skeleton's id-ordered bone list.
    std::uint32_t GetId() const { return id_; }
    std::string GetName() const { return name_; }

    // Cached positions and frames, in skeleton coordinates.
    glm::vec3 GetHead() const { return head_; }
    glm::vec3 GetTail() const { return tail_; }
    glm::mat4 GetGlobalTransformHead() const { return global_head_; }
    glm::mat4 GetGlobalTransformTail() const { return global_tail_; }
    // Columns: the bone's X (towards the tail), Y and Z axes, scaled by the accumulated scales.
    glm::mat3 GetBasisMat3() const { return basis_; }
    glm::mat4 GetBasisMat4() const;
    glm::vec3 GetBasisVector(geom::Axis axis) const;
    // Not normalised.
    glm::vec3 GetDirection() const { return GetBasisVector(geom::X); }

    // Pose relative to the parent frame.
    const BoneTransform& GetTransform() const { return transform_; }
    float GetLength() const { return transform_.GetLength(); }
    // The following change the current pose and refresh the caches of the bone and its whole branch.
    void SetLength(float length);
    // Keeps the head; a point on the head leaves the direction as it was and the length 0.
    void SetTail(glm::vec3 point);
    // About the bone's own X, Z and Y axes, in radians.
    void Roll(const float& angle);
    void Pitch(const float& angle);
    void Yaw(const float& angle);
    // Reserved: changes nothing.
    void LocalRoll(const float& angle);
    // Turns the bone about its head by a rotation given in skeleton coordinates.
    void Rotate(const glm::quat& rotation);
    // Points the X axis along a skeleton-coordinate direction; the present direction, or a zero or
    // non-finite one, changes and refreshes nothing.
    void RotateToDirection(glm::vec3 direction);

    float GetProperty(PropertyType type) const { return GetProperty(type, 0.0f); }
    float GetProperty(PropertyType type, float default_value) const;
    void SetProperty(PropertyType type, float value);
    bool HasProperty(PropertyType type) const;

    bool IsRoot() const { return parent_ == nullptr; }
    bool IsLeaf() const { return children_.empty(); }
    Bone* GetParent() const { return parent_; }
    std::uint32_t GetChildrenCount() const { return static_cast<std::uint32_t>(children_.size()); }
    std::vector<Bone*> GetChildren() const { return children_; }

    // Bones meeting this one at its head (siblings and parent, or the other root bones) and at its tail.
    std::vector<Bone*> GetHeadNeigbours() const;
    std::vector<Bone*> GetTailNeigbours() const;
    // Neighbour ids from index 0, -1 where there is none; at most four neighbours are expected.
    glm::ivec4 GetHeadNeigbourIds() const;
    glm::ivec4 GetTailNeigbourIds() const;

    glm::vec3 ToVector() const { return tail_ - head_; }
    geom::LineSegment3 ToLineSegment() const { return geom::LineSegment3(head_, tail_); }
    geom::Line<3> ToLine() const { return geom::Line<3>(head_, GetDirection()); }
    geom::ConicalCapsule ToConicalCapsule() const;

    // Orders the children like the namesake children of the reference bone; ids, transforms and caches
    // stay. A leaf stays as it is.
    void SortChildrenByBone(const Bone& bone);

protected:
    friend class Skeleton;

    Bone(unsigned int id, std::string name);

    // The parent's global tail frame, or the skeleton's root matrix for a root bone.
    glm::mat4 GetParentTransform() const;
    // Reads the parent's cache as it is: refresh parents first.
    void UpdateTransformCache();
    void UpdateTransformCacheRecursive();
    void ApplyBindpose();
    void ApplyCurrentPoseAsBindpose();
    void ResetBindposeTransform(const BoneTransform& transform);
    // Sets this bone's transform and bind pose, then re-aims every descendant at its cached tail from its
    // parent's new tail (roll 0, current and bind pose equal).
    void ResetBindposeTransformRecursive(const BoneTransform& transform);

private:
    static glm::ivec4 ToIds(const std::vector<Bone*>& neighbours);
    // Runs visit on this bone and every descendant, parents before children.
    template <typename Visit>
    void VisitBranch(Visit visit);

    std::uint32_t id_ = 0;
    std::string name_;
    Skeleton* skeleton_ = nullptr;
    Bone* parent_ = nullptr;
    std::vector<Bone*> children_;
    std::unordered_map<PropertyType, float> properties_;
    BoneTransform transform_;
    BoneTransform bindpose_transform_;
    glm::mat4 global_head_{1.0f};
    glm::mat4 global_tail_{1.0f};
    glm::vec3 head_{0.0f};
    glm::vec3 tail_{0.0f};
    glm::mat3 basis_{1.0f};
};

} // namespace zolt
