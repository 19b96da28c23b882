#include "ZOLT/src/SkeletonPose.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace zolt {

void SkeletonPose::InterpolateWith(const SkeletonPose& other, float t, SkeletonPose* out) const {
    assert(out && "out != nullptr");
    // Blending in place would read bones that were already overwritten.
    if (out == this || out == &other) {
        SkeletonPose result;
        InterpolateWith(other, t, &result);
        *out = std::move(result);
        return;
    }
    // Written so that NaN lands on 0 instead of spreading into every transform.
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    root_transform.InterpolateWith(other.root_transform, t, &out->root_transform);

    const std::size_t shared = std::min(bone_transforms.size(), other.bone_transforms.size());
    const std::vector<BoneTransform>& longer =
        bone_transforms.size() >= other.bone_transforms.size() ? bone_transforms : other.bone_transforms;
    out->bone_transforms.resize(longer.size());
    for (std::size_t i = 0; i < shared; ++i) {
        bone_transforms[i].InterpolateTo(other.bone_transforms[i], t, &out->bone_transforms[i]);
    }
    std::copy(longer.begin() + static_cast<std::ptrdiff_t>(shared), longer.end(),
              out->bone_transforms.begin() + static_cast<std::ptrdiff_t>(shared));
}

}  // namespace zolt
