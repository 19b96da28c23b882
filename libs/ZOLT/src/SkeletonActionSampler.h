#pragma once
// An action matched once to the bones of a skeleton and sampled into poses time after time. Actions sample
// through it, and the framework's skeleton module keeps one per view that plays an action.

#include <cstdint>
#include <utility>
#include <vector>

#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/SkeletonPose.h"
#include "zolt_export.h"

namespace zolt {

class Skeleton;

// Gives the poses of SkeletonAction::AdjustPoseToTime without matching the channels' names to the bones
// again. The action and the skeleton must outlive the sampler, and the skeleton must keep its bones.
class ZOLT_EXPORT SkeletonActionSampler {
public:
    SkeletonActionSampler(const SkeletonAction& action, const Skeleton& skeleton);

    // As SkeletonAction::AdjustPoseToTime; the pose's storage is reused.
    void AdjustPoseToTime(float time, SkeletonPose* pose) const;

private:
    const SkeletonAction* action_;
    const Skeleton* skeleton_;
    // The channels whose bone the skeleton has, with that bone's id, in ascending name order.
    std::vector<std::pair<std::uint32_t, const SkeletonAction::BoneChannels*>> channels_;
};

}  // namespace zolt
