#pragma once
// The per-bone matrices and joint points the skeleton renderer uploads, computed from a posed skeleton.
// Plain data so that tests check them without a context.

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "ZOLT/src/Skeleton.h"
#include "nevo_draw_export.h"

namespace nevo::draw::internal {

struct SkeletonMatrices {
    // 2 per bone: sphere of radius 0.1 length at the head (2 id) and at the tail (2 id + 1).
    std::vector<glm::mat4> joints;
    // Global head transform scaled by the length: the unit bone shape reaches from head to tail.
    std::vector<glm::mat4> bones;
    // The frame at the bone's middle scaled by half its length.
    std::vector<glm::mat4> bases;
    // Head (2 id) and tail (2 id + 1).
    std::vector<glm::vec3> jointPoints;
    // One per bone whose head lies away from the joint it hangs from (the root's origin for a root bone,
    // the parent's tail otherwise), in id order: the unit bone shape reaches from that joint to the head,
    // so that the figure does not fall apart at a joint with offset children (a BVH root, for one).
    std::vector<glm::mat4> links;
};

// Bones whose id lies outside the bone count are skipped rather than written past the lists.
NEVO_DRAW_EXPORT SkeletonMatrices ComputeSkeletonMatrices(const zolt::Skeleton& skeleton);
// The same into lists that keep their storage, so that a skeleton posed every frame allocates nothing.
NEVO_DRAW_EXPORT void ComputeSkeletonMatrices(const zolt::Skeleton& skeleton, SkeletonMatrices& result);

}  // namespace nevo::draw::internal
