/*
 * Resolves channel names to bone ids once, at construction, then samples the tracks by id on each
 * call. Sampling starts from the skeleton's pose at that moment and overwrites only the values
 * that a track with keys drives.
 */
#include "ZOLT/src/SkeletonActionSampler.h"

#include <cassert>

#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Skeleton.h"

namespace zolt {

SkeletonActionSampler::SkeletonActionSampler(const SkeletonAction& action, const Skeleton& skeleton)
    : action_(&action), skeleton_(&skeleton) {
    // Both are ordered by name, so one walk along both matches them without a search per channel.
    channels_.reserve(action.bone_channels.size());
    skeleton.ForBonesNamed(action.bone_channels, [this](const Bone& bone, const SkeletonAction::BoneChannels& tracks) {
        // Points into the action's map, whose nodes stay in place when channels are added; erasing
        // this channel would leave the pointer dangling.
        channels_.emplace_back(bone.GetId(), &tracks);
    });
}

void SkeletonActionSampler::AdjustPoseToTime(float time, SkeletonPose* pose) const {
    assert(pose && "pose != nullptr");
    // Has to run before the loop: it supplies the values that tracks without keys leave alone, and
    // the bone entries indexed by id below.
    skeleton_->FillCurrentPose(*pose);
    for (const auto& [id, tracks] : channels_) {
        BoneTransform& transform = pose->bone_transforms[id];
        if (!tracks->rotation.keyframes.empty()) transform.SetRotation(tracks->rotation.GetValueAtTime(time));
        if (!tracks->position.keyframes.empty()) transform.SetPosition(tracks->position.GetValueAtTime(time));
        if (!tracks->length.keyframes.empty()) transform.SetLength(tracks->length.GetValueAtTime(time));
        if (!tracks->scale.keyframes.empty()) transform.SetScaling(tracks->scale.GetValueAtTime(time));
    }
    if (!action_->root_position.keyframes.empty()) {
        pose->root_transform.SetPosition(action_->root_position.GetValueAtTime(time));
    }
    if (!action_->root_rotation.keyframes.empty()) {
        pose->root_transform.SetRotation(action_->root_rotation.GetValueAtTime(time));
    }
}

}  // namespace zolt
