#include "NEVO/modules/ScanGadget.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NEVO/Camera.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/ScanResource.h"
#include "NEVO/modules/internal/ModuleSupport.h"
#include "NEVO/modules/internal/PointCloudTexts.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "Utils/GlmFinite.h"

namespace nevo::modules {

namespace {

const zolt::Color3f CAMERA_COLOR{zolt::Color3b{252, 223, 78}};
// The camera shape's size as a share of the camera's distance from the cloud's centre.
constexpr float CAMERA_SCALE = 0.2f;

}  // namespace

ScanGadget::ScanGadget(const ScanResource* resource) : PointCloudGadget(resource), scanResource_(resource) {}

ScanGadget::~ScanGadget() = default;

void ScanGadget::Initialize()
{
    PointCloudGadget::Initialize();
    cameraRenderer_ = std::make_shared<draw::GeometryRenderer>(draw::GeometryName::Camera);
    cameraStyle_ = std::make_shared<draw::GeometryStyle>();
    cameraStyle_->surfaceMaterial.color = CAMERA_COLOR;

    const glm::vec3& position = scanResource_->GetCameraPosition();
    const float distance = glm::distance(scanResource_->GetCenterOfMass(), position);
    cameraStyle_->transform.SetPosition(position);
    cameraStyle_->transform.SetScaling(glm::vec3(CAMERA_SCALE * distance));
    cameraStyle_->transform.SetRotation(glm::quat_cast(scanResource_->GetCameraBasis()));
    AddRenderer(cameraRenderer_, cameraStyle_, 0);
}

void ScanGadget::GenerateGui(GuiGenerator& generator)
{
    generator.AddLabel(internal::ResolutionText(scanResource_->GetResolution()));
    generator.AddLabel(internal::CameraBasisText(scanResource_->GetBasisDefinition()));
    PointCloudGadget::GenerateGui(generator);
    if (!cameraStyle_) return;
    generator.AddSeparator();
    generator.AddCheckbox("Display Camera")->SetLink(&cameraStyle_->visible);
}

bool ScanGadget::FocusCamera(glm::vec3& target, glm::vec3& position) const
{
    // The framed sphere lets the gadget manager frame the scan with other data; alone, the scan is seen
    // from its scanner, with planes that keep every point from there.
    const std::optional<BoundingSphere>& cloud = scanResource_->GetFramingSphere();
    if (!cloud || !FrameSphere(*cloud, target, position)) return false;
    const glm::vec3 scanner = scanResource_->GetCameraPosition();
    if (!glm_ext::IsFinite(scanner)) return true;  // a broken scanner place: the framed eye stands in
    // The view already looks from the scanner with the scanner's up axis: the focus then keeps this up,
    // so the cloud stands upright as the scanner saw it.
    if (Camera* camera = GetCamera()) {
        Camera::Pose pose;
        pose.target = scanResource_->GetCenterOfMass();
        pose.position = scanner;
        pose.up = scanResource_->GetCameraUp();
        camera->SetPose(pose);
    }
    target = scanResource_->GetCenterOfMass();
    position = scanner;
    const BoundingSphere& framed = *GetFramedSphere();
    const ClipPlanes planes = FitClipPlanes(glm::distance(position, framed.centre), framed.radius);
    SetNearFar(planes.nearDistance, planes.farDistance);
    return true;
}

}  // namespace nevo::modules
