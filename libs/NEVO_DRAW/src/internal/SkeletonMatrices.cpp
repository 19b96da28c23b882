/*
 * Turns a posed skeleton into the matrices that place unit shapes as its joints, bones, bases and
 * links. One pass over the bones writes the fixed-size lists at places derived from the bone's id,
 * while links grows only where a bone starts away from the joint it hangs from.
 */
#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"

#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "ZOLT/src/Bone.h"

namespace nevo::draw::internal {

namespace {

// A gap this small against the bone's own length is not drawn: it would be a speck inside the joint.
constexpr float LEAST_LINK_PER_LENGTH = 1e-3f;

glm::vec3 HangingJoint(const zolt::Skeleton& skeleton, const zolt::Bone& bone)
{
    if (const zolt::Bone* parent = bone.GetParent()) {
        return parent->GetTail();
    }
    // A root bone hangs from the skeleton's origin, moved by the root transform.
    return glm::vec3(skeleton.root_transform_.GetMat4() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Maps (0, 0, 0) to `from` and (1, 0, 0) to `to`, uniformly scaled by their distance; the side axes are
// taken square to the run, preferring the bone's own z axis so that a link turns with its bone.
glm::mat4 LinkMatrix(const glm::vec3& from, const glm::vec3& to, const glm::mat4& boneHead)
{
    // The points must differ, as the run is divided by its length; the caller checks the gap
    // first.
    const glm::vec3 run = to - from;
    const float length = glm::length(run);
    const glm::vec3 x = run / length;
    glm::vec3 side = glm::vec3(boneHead[2]);
    // The negated comparison also catches NaN. A side within about 8 degrees of the run would make
    // the cross product below too short to normalize well, so a world axis away from the run
    // replaces it.
    if (!(glm::length(side) > 0.0f) || std::abs(glm::dot(glm::normalize(side), x)) > 0.99f) {
        side = std::abs(x.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    }
    // For a run along x and a side along z this gives y, then z again, a right-handed frame.
    const glm::vec3 y = glm::normalize(glm::cross(side, x));
    const glm::vec3 z = glm::cross(x, y);
    return glm::mat4(glm::vec4(x * length, 0.0f), glm::vec4(y * length, 0.0f), glm::vec4(z * length, 0.0f),
                     glm::vec4(from, 1.0f));
}

}  // namespace

SkeletonMatrices ComputeSkeletonMatrices(const zolt::Skeleton& skeleton)
{
    SkeletonMatrices result;
    ComputeSkeletonMatrices(skeleton, result);
    return result;
}

void ComputeSkeletonMatrices(const zolt::Skeleton& skeleton, SkeletonMatrices& result)
{
    const std::size_t count = skeleton.GetBoneCount();
    // Assigning resets every entry, so the places of skipped bones hold identity instead of the
    // last pose.
    result.joints.assign(2 * count, glm::mat4(1.0f));
    result.bones.assign(count, glm::mat4(1.0f));
    result.bases.assign(count, glm::mat4(1.0f));
    result.jointPoints.assign(2 * count, glm::vec3(0.0f));
    result.links.clear();
    const glm::mat4 identity(1.0f);
    for (std::uint32_t index = 0; index < count; ++index) {
        const zolt::Bone* bone = skeleton.GetBone(index);
        // A null bone gets an id equal to the count and is dropped by the same check as one out of
        // range.
        const std::size_t id = bone != nullptr ? bone->GetId() : count;
        if (id >= count) {
            continue;
        }
        const float l = bone->GetLength();
        const glm::mat4 head = bone->GetGlobalTransformHead();
        const glm::vec3 h = bone->GetHead();
        const glm::vec3 t = bone->GetTail();
        result.bones[id] = head * glm::scale(identity, glm::vec3(l));
        // The bone runs along its local x axis, so half the length along x is its middle.
        result.bases[id] = (head * glm::translate(identity, glm::vec3(0.5f * l, 0.0f, 0.0f))) *
                           glm::scale(identity, glm::vec3(0.5f * l));
        const glm::mat4 jointScale = glm::scale(identity, glm::vec3(0.1f * l));
        // Joints take position and size but no rotation.
        result.joints[2 * id] = glm::translate(identity, h) * jointScale;
        result.joints[2 * id + 1] = glm::translate(identity, t) * jointScale;
        result.jointPoints[2 * id] = h;
        result.jointPoints[2 * id + 1] = t;
        const glm::vec3 joint = HangingJoint(skeleton, *bone);
        const float gap = glm::length(h - joint);
        // For a bone of length 2 the gap must exceed 0.002. The test against zero still matters
        // for a bone of length 0.
        if (std::isfinite(gap) && gap > 0.0f && gap > LEAST_LINK_PER_LENGTH * l) {
            result.links.push_back(LinkMatrix(joint, h, head));
        }
    }
}

}  // namespace nevo::draw::internal
