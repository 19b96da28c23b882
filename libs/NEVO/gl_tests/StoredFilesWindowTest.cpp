// The stored files that need a running framework, against their documented layouts, one table per file:
// the view layout "viewareas.bin" with "viewareas.met.bin" beside it, and the state files of the mesh,
// point-cloud, scan and skeleton gadgets. Each state's bytes are written here by hand; the framework
// writes that state byte for byte and reads the bytes back into it. Each test runs in a process of its own.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../tests/DocumentedStateBytes.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/Sidebar.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO/modules/ScanResource.h"
#include "NEVO/modules/SkeletonResource.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"

namespace nevo {
namespace {

using testing::Bytes;

class StoredFilesWindowTest : public testing::ModuleFrameTest {
protected:
    std::shared_ptr<Viewarea> View() const { return Engine::GetInstance()->GetViewControl()->GetViewarea(0); }

    // The gadget of id made anew after its state file got the stored bytes (or none), then saved.
    void ExpectRoundTrip(const ResourceId& id, const std::string& file, const std::optional<std::string>& stored,
                         const std::string& expected)
    {
        const std::shared_ptr<GadgetManager> gadgets = View()->GetGadgetManager();
        gadgets->Remove(id);
        std::filesystem::remove(state.Path() + file);
        if (stored) test::WriteFileBytes(state.Path() + file, *stored);
        ASSERT_TRUE(gadgets->Create(id));
        const std::shared_ptr<Gadget> gadget = gadgets->GetGadget(id);
        ASSERT_NE(gadget, nullptr);
        std::filesystem::remove(state.Path() + file);
        ASSERT_TRUE(gadget->SaveState());
        EXPECT_EQ(test::ReadFileBytes(state.Path() + file), expected);
    }
};

// A count and resource look records (version 0, id text, display mode, panel and selection flags).
void AddResourceLooks(Bytes& bytes, const std::vector<ResourceLook>& looks)
{
    bytes.Add(static_cast<std::uint64_t>(looks.size()));
    for (const ResourceLook& look : looks) {
        bytes.Add(std::int32_t{0}).Text(look.id.ToString()).Byte(look.displayMode).Byte(look.guiEnabled).Byte(
            look.selectEnabled);
    }
}

ResourceLook Look(const ResourceId& id, std::uint8_t mode, bool gui = true, bool select = true)
{
    ResourceLook look;
    look.id = id;
    look.displayMode = mode;
    look.guiEnabled = gui;
    look.selectEnabled = select;
    return look;
}

// "viewareas.bin": the view count (uint64), then per view the version 2 record: position and size (eight
// floats), axes, grid mode, grid units, sidebar enabled and visible, near, far, the resource looks of the
// shown resources, the camera record (version 0, target, eye, up, fixed-rotation flag and axis).
// "viewareas.met.bin": version 1, the view count, then per view the same resource looks and those of the
// resources the view met and does not show.
TEST_F(StoredFilesWindowTest, ViewLayoutAndWhatItsViewsMet)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:a"}, 1, true));
    const ResourceId a("a", "MeshResource"), b("b", "MeshResource"), c("c", "MeshResource");
    for (const char* name : {"a", "b", "c"}) modules::AddMesh(name, testing::MakeCube());
    const ResourceRegistry* registry = Engine::GetInstance()->GetResourceRegistry();
    const ResourceLook animator = registry->GetGlobalResourceLook(GlobalResource::CameraAnimator);
    const ResourceLook debugger = registry->GetGlobalResourceLook(GlobalResource::Debugger);
    ASSERT_TRUE(registry->Get(debugger.id));
    const std::shared_ptr<Viewarea> view = View();
    // The shown resources in the view's order (by type, then name), the debugger among them as its look
    // has it; the others in the registry's order.
    const auto shownWithDebugger = [&debugger](std::vector<ResourceLook> shown) {
        shown.push_back(Look(debugger.id, 2, debugger.guiEnabled, debugger.selectEnabled));
        std::stable_sort(shown.begin(), shown.end(),
                         [](const ResourceLook& l, const ResourceLook& r) { return l.id < r.id; });
        return shown;
    };

    struct Case {
        const char* what;
        std::function<void()> change;
        // The record's fields.
        float x, width, near, far;
        bool axes;
        std::int32_t gridMode;
        float gridUnits;
        bool sidebarVisible;
        Camera::Pose pose;
        std::vector<ResourceLook> shown, hidden;
    };
    const Camera::Pose looked = view->GetCamera()->GetPose();
    Camera::Pose moved;
    moved.target = {1, 2, 3};
    moved.position = {1, 2, 9};
    moved.up = {0, 1, 0};
    const std::vector<ResourceLook> othersHidden = {Look(animator.id, 0, animator.guiEnabled, animator.selectEnabled),
                                                    Look(b, 0), Look(c, 0)};
    const Case cases[] = {
        {"as the look made it", [] {}, 0.0f, 1.0f, 0.001f, 20.0f, false, 0, 1.0f, true, looked, shownWithDebugger({Look(a, 2)}),
         othersHidden},
        {"every view setting changed, b picked",
         [&] {
             view->SetAxesVisible(true);
             view->SetGridMode(2);
             view->SetGridUnits(2.5f);
             view->SetNear(0.05f);
             view->SetFar(300.0f);
             view->SetSidebarVisible(false);
             view->GetCamera()->SetPose(moved);
             view->GetSidebar()->SelectResource(b);
         },
         0.0f, 1.0f, 0.05f, 300.0f, true, 2, 2.5f, false, moved, shownWithDebugger({Look(a, 2), Look(b, 1)}),
         {Look(animator.id, 0, animator.guiEnabled, animator.selectEnabled), Look(c, 0)}},
        // Any removal clears the sidebar's pick: b stays, listed as shown without the pick.
        {"a hidden again, the view moved",
         [&] {
             view->GetGadgetManager()->Remove(a);
             view->SetPosition({{0.25f, 0.0f}, {0.0f, 0.0f}});
             view->SetSize({{0.75f, 0.0f}, {1.0f, 0.0f}});
         },
         0.25f, 0.75f, 0.05f, 300.0f, true, 2, 2.5f, false, moved, shownWithDebugger({Look(b, 2)}),
         {Look(animator.id, 0, animator.guiEnabled, animator.selectEnabled), Look(a, 0), Look(c, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Bytes layout;
        layout.Add(std::uint64_t{1}).Add(std::int32_t{2}).Floats({c.x, 0, 0, 0, c.width, 0, 1, 0}).Byte(c.axes);
        layout.Add(c.gridMode).Add(c.gridUnits).Byte(1).Byte(c.sidebarVisible).Add(c.near).Add(c.far);
        AddResourceLooks(layout, c.shown);
        layout.Add(std::int32_t{0}).Add(c.pose.target).Add(c.pose.position).Add(c.pose.up).Byte(0).Floats({0, 1, 0});
        Bytes met;
        met.Add(std::int32_t{1}).Add(std::uint64_t{1});
        AddResourceLooks(met, c.shown);
        AddResourceLooks(met, c.hidden);

        view->MarkLayoutChanged();
        Engine::GetInstance()->GetViewControl()->SaveViewLayout();
        EXPECT_EQ(test::ReadFileBytes(state.Path() + "viewareas.bin"), layout.str());
        EXPECT_EQ(test::ReadFileBytes(state.Path() + "viewareas.met.bin"), met.str());

        const ViewControl::StoredLayout read = ViewControl::LoadStoredLayout();
        ASSERT_EQ(read.views.size(), 1u);
        const ViewareaLook& record = read.views[0];
        EXPECT_EQ(record.position.x.relative, c.x);
        EXPECT_EQ(record.size.width.relative, c.width);
        EXPECT_EQ(record.axesVisible, c.axes);
        EXPECT_EQ(record.gridMode, c.gridMode);
        EXPECT_EQ(record.gridUnits, c.gridUnits);
        EXPECT_EQ(record.sidebarVisible, c.sidebarVisible);
        EXPECT_EQ(record.nearDistance, c.near);
        EXPECT_EQ(record.farDistance, c.far);
        EXPECT_EQ(record.camera.pose.position, c.pose.position);
        ASSERT_EQ(record.resourceLooks.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(record.resourceLooks[i].id, c.shown[i].id);
            EXPECT_EQ(record.resourceLooks[i].displayMode, c.shown[i].displayMode);
        }
        ASSERT_TRUE(read.hidden[0].has_value());
        ASSERT_EQ(read.hidden[0]->size(), c.hidden.size());
        for (std::size_t i = 0; i < c.hidden.size(); ++i) EXPECT_EQ((*read.hidden[0])[i].id, c.hidden[i].id);
    }
}

// A layout that could not be written is not forgotten: the next save writes it without a new change.
TEST_F(StoredFilesWindowTest, ViewLayoutThatCouldNotBeWrittenIsWrittenByTheNextSave)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:a"}, 1, true));
    modules::AddMesh("a", testing::MakeCube());
    ViewControl* control = Engine::GetInstance()->GetViewControl();
    const std::string layoutPath = state.Path() + "viewareas.bin";
    std::filesystem::remove(layoutPath);
    std::filesystem::create_directory(layoutPath);

    View()->SetPosition({{0.25f, 0.0f}, {0.0f, 0.0f}});
    View()->MarkLayoutChanged();
    control->SaveViewLayout();
    ASSERT_TRUE(std::filesystem::is_directory(layoutPath));

    std::filesystem::remove(layoutPath);
    control->SaveViewLayout();
    const ViewControl::StoredLayout read = ViewControl::LoadStoredLayout();
    ASSERT_EQ(read.views.size(), 1u);
    EXPECT_EQ(read.views[0].position.x.relative, 0.25f);
}

// A layout file the user made read-only is kept as it is, with one line that says so; the met set beside
// it is not written for the layout that could not be, so the next start reads both as they match.
TEST_F(StoredFilesWindowTest, ReadOnlyViewLayoutKeepsItsMetSetMatching)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:a"}, 1, true));
    for (const char* name : {"a", "b"}) modules::AddMesh(name, testing::MakeCube());
    ViewControl* control = Engine::GetInstance()->GetViewControl();
    const std::string layoutPath = state.Path() + "viewareas.bin";
    const std::string metPath = state.Path() + "viewareas.met.bin";
    View()->MarkLayoutChanged();
    control->SaveViewLayout();
    const std::string layout = test::ReadFileBytes(layoutPath);
    const std::string met = test::ReadFileBytes(metPath);
    ASSERT_EQ(::chmod(layoutPath.c_str(), 0444), 0);

    // b is shown now: the met set of this layout would no longer list it as met and hidden.
    recorders.log->messages.clear();
    View()->GetGadgetManager()->Create(ResourceId("b", "MeshResource"));
    control->SaveViewLayout();
    View()->SetPosition({{0.25f, 0.0f}, {0.0f, 0.0f}});
    control->SaveViewLayout();
    EXPECT_EQ(test::ReadFileBytes(layoutPath), layout);
    EXPECT_EQ(test::ReadFileBytes(metPath), met);
    std::vector<std::string> lines;
    for (const auto& line : recorders.log->messages) {
        if (line.caller == "nevo::ViewControl::SaveViewLayout") lines.push_back(line.message);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("read-only"), std::string::npos) << lines[0];

    const ViewControl::StoredLayout read = ViewControl::LoadStoredLayout();
    ASSERT_EQ(read.views.size(), 1u);
    ASSERT_TRUE(read.hidden[0].has_value());
    ASSERT_EQ(::chmod(layoutPath.c_str(), 0644), 0);
}

// "MeshResourceState<view>.bin": the geometry gadget's layout.
TEST_F(StoredFilesWindowTest, MeshGadgetStateFile)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    modules::AddMesh("cube", testing::MakeCube());
    const testing::GeometryStateBytes distinct = testing::DistinctGeometryState();
    const struct {
        const char* what;
        std::optional<testing::GeometryStateBytes> stored;
        testing::GeometryStateBytes expected;
    } cases[] = {{"defaults", std::nullopt, {}}, {"every field changed", distinct, distinct}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(ResourceId("cube", "MeshResource"), "MeshResourceState0.bin",
                        c.stored ? std::optional<std::string>(c.stored->str()) : std::nullopt, c.expected.str());
    }
}

// A cloud of four points with normals: the gadget keeps the lighting and normals it reads.
zolt::PointCloud CloudWithNormals()
{
    zolt::PointCloud cloud;
    cloud.Resize(4);
    cloud.AddProperty(zolt::PointCloud::NORMALS, zolt::DataType::Vec3);
    for (std::uint32_t i = 0; i < 4; ++i) {
        cloud.GetPositions()[i] = glm::vec3(static_cast<float>(i), 0.0f, 0.0f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    return cloud;
}

testing::PointCloudStateBytes DistinctCloudState()
{
    testing::PointCloudStateBytes distinct;
    distinct.base = {false, {0, 1, 0}, {0, 0, 0, 1}, {3, 3, 3}};
    distinct.material = {{0.9f, 0.1f, 0.5f}, 0.75f, 100.0f, true, true};
    distinct.cullBackFacing = true;
    distinct.pointSize = 4.5f;
    distinct.showNormals = true;
    distinct.normalLength = 0.25f;
    distinct.normalColour = {1.0f, 0.5f, 0.0f};
    // Colour source 0 (the material) with the other fields away from their defaults: they are kept.
    distinct.colouringOption = 0;
    distinct.dataOption = 0;
    distinct.correction = 2.2f;
    distinct.colourMap = 1;
    return distinct;
}

// "PointCloudResourceState<view>.bin" and "ScanResourceState<view>.bin": one layout.
TEST_F(StoredFilesWindowTest, PointCloudAndScanGadgetStateFiles)
{
    ASSERT_NO_FATAL_FAILURE(Start({"PointCloudResource:cloud", "ScanResource:scan"}));
    modules::AddPointCloud("cloud", CloudWithNormals());
    modules::AddScan("scan", testing::MakeSmallScan());
    const testing::PointCloudStateBytes distinct = DistinctCloudState();
    const struct {
        const char* what;
        ResourceId id;
        const char* file;
        std::optional<testing::PointCloudStateBytes> stored;
        testing::PointCloudStateBytes expected;
    } cases[] = {
        {"cloud defaults", ResourceId("cloud", "PointCloudResource"), "PointCloudResourceState0.bin", std::nullopt, {}},
        {"cloud, every field changed", ResourceId("cloud", "PointCloudResource"), "PointCloudResourceState0.bin", distinct,
         distinct},
        {"scan defaults", ResourceId("scan", "ScanResource"), "ScanResourceState0.bin", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(c.id, c.file, c.stored ? std::optional<std::string>(c.stored->str()) : std::nullopt,
                        c.expected.str());
    }
}

// "SkeletonResourceState<view>.bin".
TEST_F(StoredFilesWindowTest, SkeletonGadgetStateFile)
{
    ASSERT_NO_FATAL_FAILURE(Start({"SkeletonResource:bones"}));
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    skeleton.AddBone("arm", "spine", glm::vec3(0.5f, 1.5f, 0.25f));
    modules::AddSkeleton("bones", skeleton);
    testing::SkeletonStateBytes distinct;
    distinct.base = {false, {0, 0, 1}, {0, 0, 0, 1}, {1, 2, 1}};
    distinct.material = {{0.2f, 0.4f, 0.6f}, 0.1f, 8.0f, false, false};
    distinct.showBasis = true;
    distinct.showJoints = false;
    distinct.drawingMode = 2;
    const struct {
        const char* what;
        std::optional<testing::SkeletonStateBytes> stored;
        testing::SkeletonStateBytes expected;
    } cases[] = {{"defaults", std::nullopt, {}}, {"every style field changed", distinct, distinct}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(ResourceId("bones", "SkeletonResource"), "SkeletonResourceState0.bin",
                        c.stored ? std::optional<std::string>(c.stored->str()) : std::nullopt, c.expected.str());
    }
}

}  // namespace
}  // namespace nevo
