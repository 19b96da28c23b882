/*
 * Poses one bone relative to its parent's tail frame and keeps the resulting skeleton-space frames
 * cached. The posing methods change the local transform and then refresh the whole branch, parents
 * first, because each bone's frame is computed from its parent's cached tail frame. Bind-pose
 * methods copy between the current and the stored transform. Neighbour queries read the parent,
 * child and root-bone links, and sorting reorders only the child list.
 */
#include "ZOLT/src/Bone.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <utility>

#include "Utils/GlmFinite.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/internal/ShortestArc.h"

namespace zolt {

namespace {

// glm's rotate of the identity quaternion, which normalises an axis that is not of unit length.
glm::quat AngleAxis(float angle, const glm::vec3& axis)
{
    return glm::rotate(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), angle, axis);
}

} // namespace

template <typename Visit>
void Bone::VisitBranch(Visit visit)
{
    // Depth first, parent before children, children in order; a stack instead of recursion so that a
    // long chain of bones cannot exhaust the call stack.
    std::vector<Bone*> pending{this};
    while (!pending.empty()) {
        Bone* bone = pending.back();
        pending.pop_back();
        visit(*bone);
        // Pushed in reverse because the stack pops from the back: for children a, b the push order
        // is b, a, so a and its branch are visited first.
        pending.insert(pending.end(), bone->children_.rbegin(), bone->children_.rend());
    }
}

Bone::Bone(unsigned int id, std::string name) : id_(id), name_(std::move(name)) {}

glm::mat4 Bone::GetBasisMat4() const
{
    glm::mat4 basis(1.0f);
    for (int i = 0; i < 3; ++i) {
        basis[i] = glm::vec4(basis_[i], 0.0f);
    }
    return basis;
}

glm::vec3 Bone::GetBasisVector(geom::Axis axis) const
{
    assert(axis >= geom::X && axis <= geom::Z);
    return basis_[axis];
}

// Descendants hang off this bone's tail, so a new length shifts the whole branch.
void Bone::SetLength(float length)
{
    transform_.SetLength(length);
    UpdateTransformCacheRecursive();
}

void Bone::SetTail(glm::vec3 point)
{
    RotateToDirection(point - head_);
    // Runs even when the rotation returned early, so the new length and the refreshed caches do
    // not depend on the direction having changed.
    SetLength(glm::distance(head_, point));
}

void Bone::Roll(const float& angle)
{
    const glm::quat present = transform_.GetRotation();
    // The bone's X axis seen from the parent frame. Turning about it from the left equals turning
    // about the local X axis from the right, the form that Pitch and Yaw use.
    const glm::vec3 axis = present * glm::vec3(1.0f, 0.0f, 0.0f);
    transform_.SetRotation(AngleAxis(angle, axis) * present);
    UpdateTransformCacheRecursive();
}

void Bone::Pitch(const float& angle)
{
    // Multiplied on the right, so the axis is the bone's own Z; on the left it would be the parent
    // frame's Z.
    transform_.SetRotation(transform_.GetRotation() * AngleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    UpdateTransformCacheRecursive();
}

void Bone::Yaw(const float& angle)
{
    transform_.SetRotation(transform_.GetRotation() * AngleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)));
    UpdateTransformCacheRecursive();
}

void Bone::LocalRoll(const float& /*angle*/) {}

void Bone::Rotate(const glm::quat& rotation)
{
    // Orientation of the parent frame: the root transform's rotation, then every ancestor's from the
    // outermost one down to the parent.
    std::vector<const Bone*> ancestors;
    // Collected from the parent outwards, then read backwards below, because rotations compose
    // from the outermost frame inwards.
    for (const Bone* bone = parent_; bone != nullptr; bone = bone->parent_) {
        ancestors.push_back(bone);
    }
    glm::quat frame = skeleton_ != nullptr ? skeleton_->root_transform_.GetRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        frame = frame * (*it)->transform_.GetRotation();
    }
    // The skeleton-space orientation is frame * local, so this product makes it rotation * frame *
    // local. For example, with a frame turned 90 degrees about Z, a turn about skeleton X becomes
    // one about the parent frame's -Y.
    transform_.SetRotation(glm::inverse(frame) * rotation * frame * transform_.GetRotation());
    UpdateTransformCacheRecursive();
}

void Bone::RotateToDirection(glm::vec3 direction)
{
    // The w of 0 drops the parent's translation, as a direction has no position. Normalising a
    // zero vector yields non-finite values, which the next test catches.
    const glm::vec3 target =
        glm::normalize(glm::vec3(glm::inverse(GetParentTransform()) * glm::vec4(direction, 0.0f)));
    if (!glm_ext::IsFinite(target)) {
        return;  // a zero or non-finite direction has no way to point
    }
    const glm::vec3 present =
        glm::normalize(glm::vec3(transform_.GetHeadMat4() * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f)));
    if (std::abs(glm::dot(target, present) - 1.0f) < FLT_EPSILON) {
        return;
    }
    // Both vectors are in the parent frame, so the arc goes on the left of the present rotation.
    transform_.SetRotation(internal::ShortestArc(present, target) * transform_.GetRotation());
    UpdateTransformCacheRecursive();
}

float Bone::GetProperty(PropertyType type, float default_value) const
{
    // Looks up with find, as operator[] would insert a missing entry and cannot be used in a const
    // method.
    const auto it = properties_.find(type);
    return it == properties_.end() ? default_value : it->second;
}

void Bone::SetProperty(PropertyType type, float value)
{
    properties_[type] = value;
}

bool Bone::HasProperty(PropertyType type) const
{
    return properties_.count(type) != 0;
}

// Lists the parent first and then the siblings in child order; a root bone gets the other roots
// instead. A bone with neither parent nor skeleton gets an empty list.
std::vector<Bone*> Bone::GetHeadNeigbours() const
{
    std::vector<Bone*> neighbours;
    if (parent_ == nullptr) {
        if (skeleton_ != nullptr) {
            neighbours = skeleton_->root_bones_;
        }
    } else {
        neighbours.push_back(parent_);
        neighbours.insert(neighbours.end(), parent_->children_.begin(), parent_->children_.end());
    }
    const auto self = std::find(neighbours.begin(), neighbours.end(), this);
    if (self != neighbours.end()) {
        neighbours.erase(self);
    }
    return neighbours;
}

std::vector<Bone*> Bone::GetTailNeigbours() const
{
    return children_;
}

glm::ivec4 Bone::GetHeadNeigbourIds() const
{
    return ToIds(GetHeadNeigbours());
}

glm::ivec4 Bone::GetTailNeigbourIds() const
{
    return ToIds(GetTailNeigbours());
}

// Unused slots stay -1: neighbours with ids 7 and 2 give (7, 2, -1, -1). Neighbours after the
// fourth are dropped.
glm::ivec4 Bone::ToIds(const std::vector<Bone*>& neighbours)
{
    glm::ivec4 ids(-1);
    // Never more than the vector holds, whatever the caller passes.
    const std::size_t count = std::min<std::size_t>(neighbours.size(), 4);
    for (std::size_t i = 0; i < count; ++i) {
        ids[static_cast<glm::length_t>(i)] = static_cast<int>(neighbours[i]->id_);
    }
    return ids;
}

geom::ConicalCapsule Bone::ToConicalCapsule() const
{
    // A radius that was never set counts as 0.
    return geom::ConicalCapsule(head_, GetProperty(HeadRadius), tail_, GetProperty(TailRadius));
}

void Bone::SortChildrenByBone(const Bone& bone)
{
    if (children_.empty()) {
        return;
    }
    // With different child counts the two lists cannot be paired one to one, so the order stays.
    if (children_.size() != bone.GetChildrenCount()) {
        return;
    }
    // The new order is built aside and takes over only once each reference child has found its
    // namesake, so an early return leaves the children untouched. Grandchildren are not reordered.
    std::vector<Bone*> sorted;
    sorted.reserve(children_.size());
    for (const Bone* ref_child : bone.children_) {
        Bone* this_child = nullptr;
        for (Bone* child : children_) {
            if (child->name_ == ref_child->name_) {
                this_child = child;
            }
        }
        if (this_child == nullptr) {
            return;  // keep the present order rather than lose a child
        }
        sorted.push_back(this_child);
    }
    children_ = std::move(sorted);
}

glm::mat4 Bone::GetParentTransform() const
{
    if (parent_ != nullptr) {
        return parent_->global_tail_;
    }
    return skeleton_ != nullptr ? skeleton_->root_transform_.GetMat4() : glm::mat4(1.0f);
}

// With identity parent and head matrices and length 2, the head lands on (0, 0, 0) and the tail on
// (2, 0, 0), which is where the children then start.
void Bone::UpdateTransformCache()
{
    const glm::mat4 parent_frame = GetParentTransform();
    global_head_ = parent_frame * transform_.GetHeadMat4();
    global_tail_ = parent_frame * transform_.GetTailMat4();
    head_ = glm::vec3(global_head_ * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    tail_ = glm::vec3(global_tail_ * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    basis_ = glm::mat3(global_head_);
}

void Bone::UpdateTransformCacheRecursive()
{
    VisitBranch([](Bone& bone) { bone.UpdateTransformCache(); });
}

// Refreshes this bone only; descendants keep frames based on the old tail until they are updated
// as well, parents first.
void Bone::ApplyBindpose()
{
    transform_ = bindpose_transform_;
    UpdateTransformCache();
}

void Bone::ApplyCurrentPoseAsBindpose()
{
    // The caches depend on the current transform alone, so no refresh is needed.
    bindpose_transform_ = transform_;
}

void Bone::ResetBindposeTransform(const BoneTransform& transform)
{
    transform_ = transform;
    bindpose_transform_ = transform_;
    UpdateTransformCache();
}

void Bone::ResetBindposeTransformRecursive(const BoneTransform& transform)
{
    ResetBindposeTransform(transform);
    // Parents come first, so each descendant is aimed from its parent's new tail at its own old tail.
    for (Bone* child : children_) {
        child->VisitBranch([](Bone& bone) {
            // The argument is built before the reset runs, so tail_ is still the old tail while
            // the parent's frame is already new. If the parent's tail moves from (1, 0, 0) to (0,
            // 1, 0) and the child's tail was (2, 0, 0), the child now spans (0, 1, 0) to (2, 0,
            // 0). Starting at a child guarantees that parent_ is set.
            bone.ResetBindposeTransform(BoneTransform(bone.tail_, bone.parent_->global_tail_, 0.0f));
        });
    }
}

} // namespace zolt
