/*
 * Copies a point cloud into a renderer and a set of plain fields, so that gadgets never need the
 * cloud itself. StoreData does all the copying; the public constructor runs it at once, while the
 * protected one leaves it to the derived class. Until it has run, the renderer is null and the
 * lists are empty.
 */
#include "NEVO/modules/PointCloudResource.h"

#include "NEVO/Framing.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/PointCloudGadget.h"
#include "NEVO/modules/internal/ModuleSupport.h"
#include "NEVO/modules/internal/PointCloudSampling.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "ZOLT/src/PointCloud.h"

namespace nevo::modules {

namespace {

const char* const TYPE_NAME = "PointCloudResource";

}  // namespace

PointCloudResource::PointCloudResource(const std::string& name, const zolt::PointCloud& cloud)
    : Resource(name, TYPE_NAME)
{
    StoreData(cloud);
}

PointCloudResource::PointCloudResource(const ResourceId& id) : Resource(id) {}

// The gadget keeps a bare pointer, so this resource has to outlive it.
std::shared_ptr<Gadget> PointCloudResource::CreateGadget() { return std::make_shared<PointCloudGadget>(this); }

// The pointer leads into this resource's own list, so it must not be kept after the resource is
// gone or StoreData runs again.
const std::vector<zolt::Color3f>* PointCloudResource::GetColoringOption(unsigned index) const
{
    return index < coloringOptions_.size() ? &coloringOptions_[index] : nullptr;
}

const PointCloudResource::DataRecord* PointCloudResource::GetFDataOption(unsigned index) const
{
    return index < fDataOptions_.size() ? &fDataOptions_[index] : nullptr;
}

std::string PointCloudResource::GetSpaceId() const { return space_ ? space_->id : "N/A"; }

void PointCloudResource::StoreData(const zolt::PointCloud& cloud)
{
    renderer_ = std::make_shared<draw::PointCloudRenderer>(cloud);
    pointCount_ = cloud.GetSize();
    hasNormals_ = cloud.HasNormals();
    space_ = cloud.GetSpace();
    CalculateCenterOfMass(cloud);
    internal::CopyColorChannels(cloud, coloringOptions_, coloringOptionNames_);
    internal::CopyFloatChannels(cloud, fDataOptions_, fDataOptionNames_);
}

void PointCloudResource::CalculateCenterOfMass(const zolt::PointCloud& cloud)
{
    // The centre and radius come from a sample, but the framing sphere below is given every point,
    // so that outliers the sample skipped still count.
    const internal::CloudExtent extent = internal::SampleCloudExtent(cloud.GetPositions(), cloud.GetSize());
    centerOfMass_ = extent.centre;
    approxRadius_ = extent.radius;
    framingSphere_ = SphereAroundPoints(cloud.GetPositions(), cloud.GetSize());
}

std::shared_ptr<PointCloudResource> AddPointCloud(const std::string& name, const zolt::PointCloud& cloud)
{
    auto resource = std::make_shared<PointCloudResource>(name, cloud);
    // Registers the same shared object that is returned, so the caller and the framework hold one
    // resource.
    AddResource(resource);
    return resource;
}

}  // namespace nevo::modules
