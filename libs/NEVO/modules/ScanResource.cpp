/*
 * Copies what a scan knows about its camera into a point-cloud resource, which the gadget reads
 * back to place, label and focus the camera shape.
 */
#include "NEVO/modules/ScanResource.h"

#include "NEVO/Nevo.h"
#include "NEVO/modules/ScanGadget.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Scan.h"

namespace nevo::modules {

ScanResource::ScanResource(const std::string& name, const zolt::Scan& scan)
    : PointCloudResource(ResourceId(name, "ScanResource"))
{
    StoreData(scan);
    resolution_ = scan.GetResolution();
    cameraParams_ = scan.GetCameraParams();
    cameraPosition_ = scan.GetCameraPosition();
    cameraUp_ = scan.GetCameraUp();
    // Converted to one fixed basis so the gadget can turn it straight into a rotation; the scan's
    // own definition is kept separately for its label.
    cameraBasis_ = scan.GetCameraBasis(utils::ZOLT_CAMERA_SPACE);
    basisDefinition_ = scan.GetCameraBasisDefinition();
}

std::shared_ptr<Gadget> ScanResource::CreateGadget() { return std::make_shared<ScanGadget>(this); }

std::shared_ptr<ScanResource> AddScan(const std::string& name, const zolt::Scan& scan)
{
    auto resource = std::make_shared<ScanResource>(name, scan);
    AddResource(resource);
    return resource;
}

}  // namespace nevo::modules
