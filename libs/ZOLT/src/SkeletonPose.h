#pragma once
// A snapshot of a skeleton's placement: the root transform and one bone transform per bone id.
// Taken and applied by skeletons, produced by actions, and copied around by the renderers and framework.

#include <vector>

#include "ZOLT/src/BoneTransform.h"
#include "ZOLT/src/Transform.h"
#include "zolt_export.h"

namespace zolt {

struct ZOLT_EXPORT SkeletonPose {
    // Values of the skeleton's root transform; never carries a change callback of its own accord.
    Transform root_transform;
    // Element i belongs to the bone with id i.
    std::vector<BoneTransform> bone_transforms;

    // Writes the pose between this one (t = 0) and the other (t = 1) into out; t is clamped to [0, 1]
    // (NaN counts as 0). Bones that only one pose has are copied unchanged from it. Out may be this pose
    // or the other one.
    void InterpolateWith(const SkeletonPose& other, float t, SkeletonPose* out) const;
};

}  // namespace zolt
