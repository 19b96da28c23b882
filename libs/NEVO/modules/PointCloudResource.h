#pragma once
// A point cloud handed to the framework: one GPU copy of the cloud and everything its gadgets need,
// copied once so the host may drop the cloud. AddPointCloud makes one; the scan resource derives from it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "NEVO/Framing.h"
#include "NEVO/Resource.h"
#include "NEVO/modules/FloatDataRecord.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace zolt {
class PointCloud;
}

namespace nevo::draw {
class PointCloudRenderer;
}

namespace nevo::modules {

class NEVO_EXPORT PointCloudResource : public Resource {
public:
    using DataRecord = FloatDataRecord;

    // Uploads the cloud, so the OpenGL context must be current.
    PointCloudResource(const std::string& name, const zolt::PointCloud& cloud);
    // Copies share the renderer.
    PointCloudResource(const PointCloudResource&) = default;
    PointCloudResource(PointCloudResource&&) = default;

    std::shared_ptr<Gadget> CreateGadget() override;

    std::uint32_t GetPointCount() const { return pointCount_; }
    std::shared_ptr<draw::PointCloudRenderer> GetRenderer() const { return renderer_; }
    glm::vec3 GetCenterOfMass() const { return centerOfMass_; }
    // Root-mean-square distance of the sampled points from the centre.
    float GetApproxRadius() const { return approxRadius_; }
    // The sphere the focus frames, around the box of all finite points (the sampled radius leaves most
    // clouds' outer points outside); none without a finite point.
    const std::optional<BoundingSphere>& GetFramingSphere() const { return framingSphere_; }
    bool HasNormals() const { return hasNormals_; }

    bool IsColoringAvailable() const { return !coloringOptions_.empty(); }
    // Null for an index past the list.
    const std::vector<zolt::Color3f>* GetColoringOption(unsigned index) const;
    std::vector<std::string> GetColoringOptionNames() const { return coloringOptionNames_; }

    bool HasFloatData() const { return !fDataOptions_.empty(); }
    // Null for an index past the list.
    const DataRecord* GetFDataOption(unsigned index) const;
    std::vector<std::string> GetFDataOptionNames() const { return fDataOptionNames_; }

    std::optional<utils::SpaceDefinition> GetSpace() const { return space_; }
    // The space's id, or "N/A" when the cloud had none.
    std::string GetSpaceId() const;

protected:
    // No renderer, no points, no channels; a derived resource calls StoreData itself.
    explicit PointCloudResource(const ResourceId& id);
    // Builds the renderer and copies counts, space, centre, radius and every colour and float channel.
    void StoreData(const zolt::PointCloud& cloud);

private:
    // From at most about 2000 points, whatever the cloud's size.
    void CalculateCenterOfMass(const zolt::PointCloud& cloud);

    std::shared_ptr<draw::PointCloudRenderer> renderer_;
    std::uint32_t pointCount_ = 0;
    std::optional<utils::SpaceDefinition> space_;
    bool hasNormals_ = false;
    glm::vec3 centerOfMass_{0.0f};
    float approxRadius_ = 0.0f;
    std::optional<BoundingSphere> framingSphere_;
    std::vector<std::vector<zolt::Color3f>> coloringOptions_;
    std::vector<std::string> coloringOptionNames_;
    std::vector<DataRecord> fDataOptions_;
    std::vector<std::string> fDataOptionNames_;
};

// Wraps the cloud in a resource and registers it with the framework (which ignores it before start-up);
// the resource is returned either way. Run it with the OpenGL context current.
NEVO_EXPORT std::shared_ptr<PointCloudResource> AddPointCloud(const std::string& name,
                                                              const zolt::PointCloud& cloud);

}  // namespace nevo::modules
