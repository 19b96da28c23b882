#include "NEVO/modules/SkeletonResource.h"

#include <cmath>
#include <utility>

#include "NEVO/Nevo.h"
#include "NEVO/modules/SkeletonGadget.h"
#include "NEVO/modules/internal/SkeletonPlayback.h"
#include "Utils/Log.h"

namespace nevo::modules {

SkeletonResource::SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton)
    : SkeletonResource(ResourceId(name, TYPE_NAME), skeleton)
{
}

SkeletonResource::SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton,
                                   const zolt::SkeletonAction& action)
    : SkeletonResource(name, skeleton)
{
    action_ = std::make_unique<zolt::SkeletonAction>(action);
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
