#pragma once
// An animation of a skeleton: key-framed tracks for the root and for named bones, sampled into poses.
// Filled by the skeleton import, handed out by the importer, played by the framework's skeleton module.

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Interpolator.h"
#include "ZOLT/src/SkeletonPose.h"
#include "zolt_export.h"

namespace zolt {

class Skeleton;

struct ZOLT_EXPORT SkeletonAction {
    // Baking rate used when the action's own rate is not a positive finite number.
    static constexpr float DEFAULT_FRAME_RATE = 1.0f;
    // Baking stops short of this many bone transforms (about two gigabytes of poses) and refuses instead.
    static constexpr double MAX_BAKED_TRANSFORMS = 8.0 * 1024.0 * 1024.0;

    // The tracks of one bone; a track without keys leaves the bone's value alone.
    struct BoneChannels {
        Interpolator<glm::quat> rotation;
        Interpolator<glm::vec3> position;
        Interpolator<glm::vec3> scale;
        Interpolator<float> length;
    };

    std::string name;
    // Name of the skeleton the action animates.
    std::string skeleton_name;
    // Poses per time unit when baking.
    float frame_rate = DEFAULT_FRAME_RATE;
    Interpolator<glm::quat> root_rotation;
    Interpolator<glm::vec3> root_position;
    // By bone name, applied in ascending name order.
    std::map<std::string, BoneChannels> bone_channels;

    // The latest last-key time over all tracks, at least 0 (first-key times do not shorten it).
    float GetDuration() const;
    // No bone channels and no root keys.
    bool IsEmpty() const;
    // The skeleton's current pose with every track that has keys sampled at the time; channels naming
    // bones the skeleton lacks are skipped. Outside a track's keys its first or last value holds.
    void AdjustPoseToTime(float time, const Skeleton& skeleton, SkeletonPose* pose) const;
    // One pose per frame at times i / frame_rate, from 0 through the duration. A frame rate that is not a
    // positive finite number is replaced by DEFAULT_FRAME_RATE; a duration that is not finite, or one that
    // would need more than MAX_BAKED_TRANSFORMS bone transforms, is replaced by 0 (a single pose at time
    // 0). Each replacement is logged.
    std::vector<SkeletonPose> BakePoseAnimation(const Skeleton& skeleton) const;
};

}  // namespace zolt
