#pragma once
// Shows a scan in one view: everything the point-cloud gadget shows, plus the scanning camera drawn as
// the camera shape, the grid resolution and camera basis, and a switch for the camera shape.

#include <memory>

#include "NEVO/modules/PointCloudGadget.h"
#include "nevo_export.h"

namespace nevo::draw {
class GeometryRenderer;
struct GeometryStyle;
}  // namespace nevo::draw

namespace nevo::modules {

class ScanResource;

class NEVO_EXPORT ScanGadget : public PointCloudGadget {
public:
    explicit ScanGadget(const ScanResource* resource);
    // Copies share the camera shape's renderer and style.
    ScanGadget(const ScanGadget&) = default;
    ScanGadget(ScanGadget&&) = default;
    ~ScanGadget() override;

    // The point-cloud gadget's initialisation, then the camera shape at the scanning camera.
    void Initialize() override;
    // Needs Initialize first: the "Display Camera" box is linked to the camera shape's style.
    void GenerateGui(GuiGenerator& generator) override;
    // Looks at the cloud's centre from the scanning camera, with the scanning camera's up axis.
    // The state file is the point-cloud gadget's: the camera shape is placed anew at every start.
    bool FocusCamera(glm::vec3& target, glm::vec3& position) const override;

private:
    const ScanResource* scanResource_;
    std::shared_ptr<draw::GeometryRenderer> cameraRenderer_;
    std::shared_ptr<draw::GeometryStyle> cameraStyle_;
};

}  // namespace nevo::modules
