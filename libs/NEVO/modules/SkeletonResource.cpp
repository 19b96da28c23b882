#include "NEVO/modules/SkeletonResource.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <utility>

#include "NEVO/Nevo.h"
#include "NEVO/modules/SkeletonGadget.h"
#include "NEVO/modules/internal/SkeletonPlayback.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"
#include "ZOLT/src/SkeletonActionSampler.h"

namespace nevo::modules {

namespace {

// Poses sampled evenly over an action for its box: enough to follow a walk and the arcs that rotations
// sweep between keys, few enough for a long capture. An action with no more keys than there are samples
// is also sampled at its key times, where its extremes often lie.
constexpr std::size_t ACTION_BOX_SAMPLES = 256;
// Each sample poses every bone, so the samples are bounded by the bone poses they take in all: the full
// count up to 4,096 bones, far beyond real skeletons, fewer above but never fewer than the least count,
// so that the box of a stress file of 200,000 bones takes a couple of seconds, not minutes.
constexpr std::size_t ACTION_BOX_BONE_POSES = ACTION_BOX_SAMPLES * 4096;
constexpr std::size_t LEAST_ACTION_BOX_SAMPLES = 16;

std::size_t BoxSampleCount(std::size_t bones)
{
    const std::size_t affordable = ACTION_BOX_BONE_POSES / std::max<std::size_t>(bones, 1);
    return std::clamp(affordable, LEAST_ACTION_BOX_SAMPLES, ACTION_BOX_SAMPLES);
}

std::set<float> BoxSampleTimes(const zolt::SkeletonAction& action, std::size_t samples)
{
    std::set<float> keys;
    const auto addKeys = [&keys](const auto& track) {
        for (const auto& key : track.keyframes) {
            if (std::isfinite(key.time)) keys.insert(key.time);
        }
    };
    addKeys(action.root_position);
    addKeys(action.root_rotation);
    for (const auto& [name, tracks] : action.bone_channels) {
        if (keys.size() > samples) break;
        addKeys(tracks.position);
        addKeys(tracks.rotation);
        addKeys(tracks.scale);
        addKeys(tracks.length);
    }
    std::set<float> times = keys.size() <= samples ? keys : std::set<float>();
    const float duration = action.GetDuration();
    for (std::size_t i = 0; i < samples; ++i) {
        times.insert(duration * static_cast<float>(i) / static_cast<float>(samples - 1));
    }
    return times;
}

// The root positions and bone tails of the skeleton posed over the action; poses that are not finite (a
// broken file) are left out.
geom::TAabb<3, float> ActionBox(const zolt::Skeleton& skeleton, const zolt::SkeletonAction& action)
{
    geom::TAabb<3, float> box;
    zolt::Skeleton posed = skeleton;
    zolt::SkeletonPose pose;
    const zolt::SkeletonActionSampler sampler(action, skeleton);
    for (const float time : BoxSampleTimes(action, BoxSampleCount(skeleton.GetBoneCount()))) {
        sampler.AdjustPoseToTime(time, &pose);
        posed.ApplyPose(pose, false);
        const geom::TAabb<3, float> sample = zolt::GetAabb3(posed);
        if (glm_ext::IsFinite(sample.min) && glm_ext::IsFinite(sample.max)) {
            box.Extend(sample.min);
            box.Extend(sample.max);
        }
    }
    return box;
}

}  // namespace

SkeletonResource::SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton)
    : SkeletonResource(ResourceId(name, TYPE_NAME), skeleton)
{
}

SkeletonResource::SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton,
                                   const zolt::SkeletonAction& action)
    : SkeletonResource(name, skeleton)
{
    action_ = std::make_unique<zolt::SkeletonAction>(action);
    actionBox_ = ActionBox(skeleton_, *action_);
}

SkeletonResource::SkeletonResource(const ResourceId& id, const zolt::Skeleton& skeleton)
    : Resource(id),
      boundingBox_(zolt::GetAabb3(skeleton)),
      restPose_(skeleton.GetCurrentPose()),
      pose_(restPose_),
      skeleton_(skeleton)
{
}

SkeletonResource::SkeletonResource(SkeletonResource&& other)
    : Resource(std::move(other)),
      boundingBox_(other.boundingBox_),
      actionBox_(other.actionBox_),
      restPose_(std::move(other.restPose_)),
      pose_(std::move(other.pose_)),
      skeleton_(other.skeleton_),
      action_(std::move(other.action_))
{
}

SkeletonResource::~SkeletonResource() = default;

void SkeletonResource::SetPose(const zolt::SkeletonPose& pose) { pose_ = pose; }

std::shared_ptr<Gadget> SkeletonResource::CreateGadget() { return std::make_shared<SkeletonGadget>(this); }

std::shared_ptr<SkeletonResource> AddSkeleton(const std::string& name, const zolt::Skeleton& skeleton)
{
    auto resource = std::make_shared<SkeletonResource>(name, skeleton);
    AddResource(resource);
    return resource;
}

std::shared_ptr<SkeletonResource> AddSkeleton(const std::string& name, const zolt::Skeleton& skeleton,
                                              const zolt::SkeletonAction& action)
{
    const float duration = action.GetDuration();
    if (!internal::IsPlayableDuration(duration)) {
        // An empty action is an ordinary case; a duration that is no finite number comes from a broken file.
        if (!std::isfinite(duration)) {
            ulog::Warn("Action \"" + action.name + "\" of skeleton \"" + name +
                           "\" has no finite duration and is not shown.",
                       "nevo::modules::AddSkeleton");
        }
        return AddSkeleton(name, skeleton);
    }
    auto resource = std::make_shared<SkeletonResource>(name, skeleton, action);
    AddResource(resource);
    return resource;
}

}  // namespace nevo::modules
