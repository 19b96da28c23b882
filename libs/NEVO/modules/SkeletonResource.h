#pragma once
// A skeleton handed to the framework with its rest pose, a current pose the host may replace and an
// optional action. Each view's SkeletonGadget poses its own renderer from it; AddSkeleton makes one.

#include <memory>
#include <string>

#include "GEOM/Geometry.h"
#include "NEVO/Resource.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/SkeletonPose.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT SkeletonResource : public Resource {
public:
    static constexpr const char* TYPE_NAME = "SkeletonResource";

    // Copies the skeleton; its current pose becomes the rest pose and the first current pose.
    SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton);
    // The same, with a copy of the action.
    SkeletonResource(const std::string& name, const zolt::Skeleton& skeleton, const zolt::SkeletonAction& action);
    SkeletonResource(SkeletonResource&& other);
    SkeletonResource(const SkeletonResource&) = delete;
    SkeletonResource& operator=(const SkeletonResource&) = delete;
    ~SkeletonResource() override;

    const zolt::SkeletonPose& GetRestPose() const { return restPose_; }
    // The pose gadgets show in "Realtime"; the host replaces it between frames.
    const zolt::SkeletonPose& GetPose() const { return pose_; }
    void SetPose(const zolt::SkeletonPose& pose);
    const zolt::Skeleton& GetSkeleton() const { return skeleton_; }
    // Null without an action.
    const zolt::SkeletonAction* GetAction() const { return action_.get(); }
    // The root position and every bone's tail, taken once at construction.
    const geom::TAabb<3, float>& GetBoundingBox() const { return boundingBox_; }
    // The same over the whole action, taken once at construction, so that a figure that walks away from
    // its rest place stays in view; empty without an action or without a finite pose.
    const geom::TAabb<3, float>& GetActionBoundingBox() const { return actionBox_; }

protected:
    // For derived resources with their own type name.
    SkeletonResource(const ResourceId& id, const zolt::Skeleton& skeleton);

    std::shared_ptr<Gadget> CreateGadget() override;

private:
    geom::TAabb<3, float> boundingBox_;
    geom::TAabb<3, float> actionBox_;
    zolt::SkeletonPose restPose_;
    zolt::SkeletonPose pose_;
    zolt::Skeleton skeleton_;
    std::unique_ptr<zolt::SkeletonAction> action_;
};

// Wraps a copy of the skeleton in a resource, registers it and returns it.
NEVO_EXPORT std::shared_ptr<SkeletonResource> AddSkeleton(const std::string& name, const zolt::Skeleton& skeleton);
// The same with the action; an action that lasts less than FLT_EPSILON (or no finite time) is dropped.
NEVO_EXPORT std::shared_ptr<SkeletonResource> AddSkeleton(const std::string& name, const zolt::Skeleton& skeleton,
                                                          const zolt::SkeletonAction& action);

}  // namespace nevo::modules
