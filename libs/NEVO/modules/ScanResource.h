#pragma once
// A scan handed to the framework: the point-cloud resource of its points plus the scanning camera's
// grid, parameters, position and orientation. AddScan makes one; each view shows it with a scan gadget.

#include <memory>
#include <string>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "NEVO/modules/PointCloudResource.h"
#include "Utils/BasisDefinition.h"
#include "ZOLT/src/ScanCameraParams.h"
#include "nevo_export.h"

namespace zolt {
class Scan;
}

namespace nevo::modules {

class NEVO_EXPORT ScanResource : public PointCloudResource {
public:
    // Uploads the scan's points, so the OpenGL context must be current.
    ScanResource(const std::string& name, const zolt::Scan& scan);
    // Copies share the renderer.
    ScanResource(const ScanResource&) = default;
    ScanResource(ScanResource&&) = default;

    std::shared_ptr<Gadget> CreateGadget() override;

    // Grid width and height.
    const glm::uvec2& GetResolution() const { return resolution_; }
    const zolt::ScanCameraParams& GetCameraParams() const { return cameraParams_; }
    const glm::vec3& GetCameraPosition() const { return cameraPosition_; }
    const glm::vec3& GetCameraUp() const { return cameraUp_; }
    // The scan camera's basis in the standard "ZOLT Camera" basis (up +Y, forward -Z).
    const glm::mat3& GetCameraBasis() const { return cameraBasis_; }
    // The definition the scan itself stores its camera basis in.
    const utils::BasisDefinition& GetBasisDefinition() const { return basisDefinition_; }

private:
    glm::uvec2 resolution_{0u};
    zolt::ScanCameraParams cameraParams_;
    glm::vec3 cameraUp_{0.0f};
    glm::vec3 cameraPosition_{0.0f};
    glm::mat3 cameraBasis_{1.0f};
    utils::BasisDefinition basisDefinition_;
};

// Wraps the scan in a resource and registers it with the framework (which ignores it before start-up);
// the resource is returned either way. Run it with the OpenGL context current.
NEVO_EXPORT std::shared_ptr<ScanResource> AddScan(const std::string& name, const zolt::Scan& scan);

}  // namespace nevo::modules
