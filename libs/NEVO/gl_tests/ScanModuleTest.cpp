// The scan module in a running framework: the scanning camera copied into the resource, the camera
// shape its gadget draws and hides, the panel's scan rows, the state file and the focus from the scanner.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/ScanGadget.h"
#include "NEVO/modules/ScanResource.h"
#include "StartedFrameworkTest.h"
#include "ZOLT/src/Scan.h"

namespace nevo::modules {
namespace {

// A basis definition other than "ZOLT Camera": up +Z, forward +Y.
utils::BasisDefinition ZUpBasis()
{
    utils::BasisDefinition basis;
    basis.id = "Z up";
    basis.up = utils::AxisDirection::PLUS_Z;
    basis.forward = utils::AxisDirection::PLUS_Y;
    basis.handedness = utils::RIGHT_HANDED;
    return basis;
}

// A 4 x 3 grid of points on the plane z = 0 around the origin, 0.1 apart, seen by a camera at the given
// position whose basis is the identity in the given definition.
zolt::Scan MakeScan(const glm::vec3& cameraPosition, const utils::BasisDefinition& basis)
{
    zolt::Scan scan;
    scan.SetResolution({4, 3});
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::uint32_t index = scan.AddPointAt(x, y);
            scan.GetPositions()[index] = glm::vec3(0.1f * x - 0.15f, 0.1f * y - 0.1f, 0.0f);
        }
    }
    scan.SetCameraBasis(glm::mat3(1.0f), basis);
    scan.SetCameraPosition(cameraPosition);
    return scan;
}

class ScanModuleTest : public test::StartedFrameworkTest {
protected:
    // Looks at the origin from the side, so that the camera shape stands apart from the cloud.
    void LookFromTheSide()
    {
        Camera::Pose pose;
        pose.position = {6, 0, 2};
        pose.target = {0, 0, 2};
        pose.up = {0, 1, 0};
        View()->GetCamera()->SetPose(pose);
    }
};

// Pixels of the camera shape's yellow: its lit faces show it in shades, so the test looks for the hue.
int CameraShapePixels(const daxo::testing::WindowFrame& frame, const glm::uvec2& size)
{
    int count = 0;
    for (int y = 0; y < static_cast<int>(size.y); ++y) {
        for (int x = 0; x < static_cast<int>(size.x); ++x) {
            const daxo::testing::Rgba c = frame.At(x, y);
            // Yellow: red and green well above blue.
            count += (c[0] > 80 && c[1] > 70 && c[2] < c[1] / 2) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(ScanModuleTest, ResourceCopiesTheScanningCamera)
{
    std::shared_ptr<ScanResource> resource = AddScan("scans/left", MakeScan({0, 0, 2}, ZUpBasis()));
    EXPECT_EQ(resource->GetId(), ResourceId("scans/left", "ScanResource"));
    EXPECT_EQ(Engine::GetInstance()->GetResourceRegistry()->Get(resource->GetId()), resource);
    EXPECT_EQ(resource->GetPointCount(), 12u);
    EXPECT_EQ(resource->GetResolution(), glm::uvec2(4, 3));
    EXPECT_EQ(resource->GetCameraPosition(), glm::vec3(0, 0, 2));
    EXPECT_EQ(resource->GetBasisDefinition().id, "Z up");
    // The stored basis is the identity in "Z up"; the resource keeps it converted into "ZOLT Camera".
    const glm::mat3 converted = MakeScan({0, 0, 2}, ZUpBasis()).GetCameraBasis(utils::ZOLT_CAMERA_SPACE);
    EXPECT_EQ(resource->GetCameraBasis(), converted);
    EXPECT_NE(resource->GetCameraBasis(), glm::mat3(1.0f));
    EXPECT_EQ(resource->GetCameraUp(), glm::vec3(0, 0, 1));
}

TEST_F(ScanModuleTest, PanelAddsTheScanRowsAroundThePointCloudPanel)
{
    auto resource = AddScan("scan", MakeScan({0, 0, 2}, ZUpBasis()));
    auto gadget = Gadgets()->Create(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    const std::vector<std::string> rows = test::RowTexts(panel);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Resolution: 4 x 3");
    EXPECT_EQ(rows[1], "Camera basis: Z up");
    EXPECT_EQ(rows[2], "Point count: 12");
    EXPECT_EQ(rows[rows.size() - 2], "");
    EXPECT_EQ(rows.back(), "Display Camera");

    // Its state file is the point-cloud gadget's, named after the scan resource.
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color source", "Normals"));
    internal::SaveAllPending();
    EXPECT_EQ(test::ReadFileBytes(StatePath("ScanResourceState0.bin")).size(), 131u);
}

TEST_F(ScanModuleTest, CameraShapeStandsAtTheScannerUntilItIsSwitchedOff)
{
    auto resource = AddScan("scan", MakeScan({0, 0, 2}, utils::ZOLT_CAMERA_SPACE));
    auto gadget = Gadgets()->Create(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    LookFromTheSide();

    const daxo::testing::WindowFrame shown = Draw("scan_camera_shown.png");
    EXPECT_GT(CameraShapePixels(shown, FrameSize()), 50);

    ASSERT_TRUE(test::SetCheckbox(panel, "Display Camera", false));
    const daxo::testing::WindowFrame hidden = Draw("scan_camera_hidden.png");
    EXPECT_EQ(CameraShapePixels(hidden, FrameSize()), 0);
}

TEST_F(ScanModuleTest, ScannerAtTheCentreGivesACameraShapeOfSizeZero)
{
    auto resource = AddScan("scan", MakeScan({0, 0, 0}, utils::ZOLT_CAMERA_SPACE));
    auto gadget = Gadgets()->Create(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    LookFromTheSide();
    EXPECT_EQ(CameraShapePixels(Draw("scan_camera_at_centre.png"), FrameSize()), 0);
}

TEST_F(ScanModuleTest, FocusLooksAtTheCloudFromTheScannerWithItsUpAxis)
{
    // The scanner stands in front of the grid looking along +Y, its up axis +Z.
    auto resource = AddScan("scan", MakeScan({0, -2, 0}, ZUpBasis()));
    auto gadget = Gadgets()->Create(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    ASSERT_EQ(resource->GetCameraUp(), glm::vec3(0, 0, 1));
    ASSERT_TRUE(Gadgets()->FocusCamera(resource->GetId()));

    const Camera::Pose pose = View()->GetCamera()->GetPose();
    EXPECT_NEAR(glm::distance(pose.position, glm::vec3(0, -2, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(pose.target, resource->GetCenterOfMass()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(pose.up, glm::vec3(0, 0, 1)), 0.0f, 1e-4f);
    // Every point seen from the scanner lies between the clipping planes.
    const float toCentre = glm::distance(pose.position, pose.target);
    const auto [nearDistance, farDistance] = View()->GetNearFar();
    ASSERT_TRUE(resource->GetFramingSphere());
    const float radius = resource->GetFramingSphere()->radius;
    EXPECT_LE(nearDistance, 0.01f * radius);
    EXPECT_GT(farDistance, toCentre + radius);
}

}  // namespace
}  // namespace nevo::modules
