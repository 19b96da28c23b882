/*
 * Measures how long an action runs and samples its key-framed tracks into poses. A single pose and
 * a baked series both go through SkeletonActionSampler; a bake builds one sampler and reuses it
 * for the whole series, so bone names are matched once. Baking settles the rate first, then the
 * number of poses, and allocates last, so an unusable rate or length ends in a logged fallback.
 */
#include "ZOLT/src/SkeletonAction.h"

#include <cmath>
#include <cstdint>

#include "Utils/Log.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonActionSampler.h"

namespace zolt {
namespace {

template <typename T>
float LastKeyTime(const Interpolator<T>& track) {
    // Looks at the final key alone, so the keys have to be stored in ascending time for this to be
    // the latest one.
    return track.keyframes.empty() ? 0.0f : track.keyframes.back().time;
}

// Keeps the later time; a NaN time never wins.
void KeepLater(float& duration, float time) {
    if (time > duration) duration = time;
}

}  // namespace

float SkeletonAction::GetDuration() const {
    float duration = 0.0f;
    for (const auto& entry : bone_channels) {
        const BoneChannels& tracks = entry.second;
        KeepLater(duration, LastKeyTime(tracks.rotation));
        KeepLater(duration, LastKeyTime(tracks.position));
        KeepLater(duration, LastKeyTime(tracks.length));
        KeepLater(duration, LastKeyTime(tracks.scale));
    }
    KeepLater(duration, LastKeyTime(root_position));
    KeepLater(duration, LastKeyTime(root_rotation));
    return duration;
}

bool SkeletonAction::IsEmpty() const {
    return bone_channels.empty() && root_position.keyframes.empty() && root_rotation.keyframes.empty();
}

void SkeletonAction::AdjustPoseToTime(float time, const Skeleton& skeleton, SkeletonPose* pose) const {
    SkeletonActionSampler(*this, skeleton).AdjustPoseToTime(time, pose);
}

std::vector<SkeletonPose> SkeletonAction::BakePoseAnimation(const Skeleton& skeleton) const {
    const std::string caller = "zolt::SkeletonAction::BakePoseAnimation";
    float rate = frame_rate;
    // The negated comparison also catches NaN; an infinite rate passes it and would make the step
    // 0, hence the second test.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        ulog::Fail("Frame rate " + std::to_string(rate) + " of action '" + name +
                       "' is not a positive finite number, baking at " + std::to_string(DEFAULT_FRAME_RATE) +
                       " poses per time unit instead.",
                   caller);
        rate = DEFAULT_FRAME_RATE;
    }
    const float step = 1.0f / rate;
    const float duration = GetDuration();
    const double bones_per_pose = static_cast<double>(skeleton.GetBoneCount()) + 1.0;
    // The extra pose is the one at time 0: a duration of 2.7 at rate 2 gives 2.7 / 0.5 = 5.4, cut
    // to 5, so 6 poses from 0 to 2.5.
    double frames = std::trunc(static_cast<double>(duration / step)) + 1.0;
    if (!std::isfinite(duration)) {
        ulog::Fail("Duration " + std::to_string(duration) + " of action '" + name +
                       "' can not be baked, baking a single pose at time 0 instead.",
                   caller);
        frames = 1.0;
    } else if (!(frames * bones_per_pose <= MAX_BAKED_TRANSFORMS)) {
        ulog::Fail("Baking action '" + name + "' over " + std::to_string(duration) + " at " + std::to_string(rate) +
                       " poses per time unit would need " + std::to_string(frames) + " poses of " +
                       std::to_string(skeleton.GetBoneCount()) +
                       " bones, baking a single pose at time 0 instead.",
                   caller);
        frames = 1.0;
    }

    const SkeletonActionSampler sampler(*this, skeleton);
    const auto count = static_cast<std::uint32_t>(frames);
    std::vector<SkeletonPose> poses(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Times come from the index instead of a running sum, so rounding errors do not pile up.
        sampler.AdjustPoseToTime(static_cast<float>(i) * step, &poses[i]);
    }
    return poses;
}

}  // namespace zolt
