// Start-up with the view layout a user arranged in an earlier run, given as the stored files' bytes: the
// layout in "viewareas.bin" and the window it was shown in, "window.bin". The views come back as stored, in
// that window, whatever its size; a view too narrow or too low for its sidebar beside the smallest canvas
// starts with the sidebar hidden, while the layout keeps it shown as the user left it. A view that keeps no
// canvas in the window is damage: the layout is refused with one warning. Layout files of another build
// stay as they are until the user changes the layout. Each case runs in a process of its own.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/Key.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/ViewareaLook.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/Scene.h"

namespace nevo {
namespace {

using testing::Bytes;

// A view's place and size in shares of the window, and pixels added to its left edge.
struct Placement {
    float x, y, width, height;
    float xPixels = 0.0f;
};

const std::vector<Placement> QUAD = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f},
                                     {0.5f, 0.5f, 0.5f, 0.5f}};
const std::vector<Placement> TWO = {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}};

// Twenty views: a grid of sixteen over the window, then four beyond its right edge.
std::vector<Placement> Twenty()
{
    std::vector<Placement> views;
    for (int i = 0; i < 16; ++i) {
        views.push_back({0.25f * static_cast<float>(i % 4), 0.25f * static_cast<float>(i / 4), 0.25f, 0.25f});
    }
    for (int i = 0; i < 4; ++i) views.push_back({1.0f, 0.25f * static_cast<float>(i), 0.25f, 0.25f});
    return views;
}

// Each stored view looks at the cube from its own side.
Camera::Pose PoseOf(std::size_t view)
{
    const float angle = 0.4f * static_cast<float>(view);
    Camera::Pose pose;
    pose.target = {0, 0, 0};
    pose.position = {3.0f * std::cos(angle), 2.0f, 3.0f * std::sin(angle)};
    pose.up = {0, 1, 0};
    return pose;
}

const char* const CUBE = "MeshResource:cube";

// "viewareas.bin" as the framework writes it: the view count, then per view the version 2 record with its
// sidebar enabled and shown (as the user left it), no axes or grid, the cube shown always, and the camera.
std::string LayoutFile(const std::vector<Placement>& views)
{
    Bytes bytes;
    bytes.Add(static_cast<std::uint64_t>(views.size()));
    for (std::size_t i = 0; i < views.size(); ++i) {
        const Placement& v = views[i];
        bytes.Add(std::int32_t{2}).Floats({v.x, v.xPixels, v.y, 0, v.width, 0, v.height, 0});
        bytes.Byte(0).Add(std::int32_t{0}).Add(1.0f).Byte(1).Byte(1).Add(0.001f).Add(20.0f);
        bytes.Add(std::uint64_t{1}).Add(std::int32_t{0}).Text(CUBE).Byte(2).Byte(1).Byte(1);
        const Camera::Pose pose = PoseOf(i);
        bytes.Add(std::int32_t{0}).Add(pose.target).Add(pose.position).Add(pose.up).Byte(0).Floats({0, 1, 0});
    }
    return bytes.str();
}

// "window.bin": version, position, size and the maximized flag.
std::string WindowFile(glm::ivec2 size)
{
    return Bytes().Add(std::int32_t{0}).Add(std::int32_t{100}).Add(std::int32_t{100}).Add(size.x).Add(size.y).Add(
                      std::int32_t{0})
        .str();
}

// The framework on the project's assets in a fresh intermediate directory, started without a look.
class StoredLayoutStartUpTest : public testing::ModuleFrameTest {
protected:
    void StartWith(const std::vector<Placement>& views, glm::ivec2 window)
    {
        test::WriteFileBytes(state.Path() + "viewareas.bin", LayoutFile(views));
        test::WriteFileBytes(state.Path() + "window.bin", WindowFile(window));
        ASSERT_TRUE(Initialize());
        modules::AddMesh("cube", testing::MakeCube());
    }
};

struct LayoutCase {
    const char* name;
    std::vector<Placement> views;
    glm::ivec2 window;
    // Per shown view: whether its sidebar fits beside the smallest canvas and so shows.
    std::vector<bool> sidebarShown;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

const LayoutCase CASES[] = {
    {"QuadIn600x450", QUAD, {600, 450}, std::vector<bool>(4, false)},
    {"QuadIn350x240", QUAD, {350, 240}, std::vector<bool>(4, false)},
    {"TwoViewsIn600x450", TWO, {600, 450}, {false, false}},
    {"TwoViewsIn350x240", TWO, {350, 240}, {false, false}},
    // 375 pixels hold the sidebar of 280 beside a canvas; 225 do not.
    {"UnevenTwoViewsIn600x450", {{0, 0, 0.625f, 1}, {0.625f, 0, 0.375f, 1}}, {600, 450}, {true, false}},
    {"TwoViewsIn700x450", TWO, {700, 450}, {true, true}},
    {"TwentyViewsIn600x450", Twenty(), {600, 450}, std::vector<bool>(16, false)},
};

class StoredLayoutCaseTest : public StoredLayoutStartUpTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StoredLayoutCaseTest, ComesBackAsStoredInTheStoredWindow)
{
    const LayoutCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWith(c.views, c.window));
    Engine* engine = Engine::GetInstance();
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Initialize"));
    // Only a layout of more views than are drawn is reported, as cut to the first 16.
    EXPECT_EQ(recorders.log->HasFromCaller("nevo::ViewControl::LoadViewLayout"),
              c.views.size() > ViewControl::MAX_VIEWS);
    EXPECT_TRUE(engine->IsViewLayoutRestored());
    const auto window = engine->GetWindow();
    ASSERT_EQ(glm::ivec2(window->GetUnscaledResolution()), c.window);
    ViewControl* control = engine->GetViewControl();
    ASSERT_EQ(control->GetViewareaCount(), c.sidebarShown.size());

    Update();
    Update();
    const daxo::testing::WindowFrame frame(glm::uvec2(c.window));
    std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
    frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/stored_layout_" + c.name + ".png");
    for (std::size_t i = 0; i < c.sidebarShown.size(); ++i) {
        SCOPED_TRACE("view " + std::to_string(i));
        const std::shared_ptr<Viewarea> view = control->GetViewarea(static_cast<unsigned char>(i));
        const ViewareaLook look = view->GetLook();
        EXPECT_EQ(look.position.x.relative, c.views[i].x);
        EXPECT_EQ(look.position.y.relative, c.views[i].y);
        EXPECT_EQ(look.size.width.relative, c.views[i].width);
        EXPECT_EQ(look.size.height.relative, c.views[i].height);
        EXPECT_TRUE(look.sidebarEnabled);
        EXPECT_EQ(view->IsSidebarVisible(), c.sidebarShown[i]);
        // Hidden for the view's size only: the next run in a larger window shows it.
        EXPECT_TRUE(look.sidebarVisible);
        EXPECT_EQ(look.camera.pose.position, PoseOf(i).position);
        EXPECT_EQ(look.camera.pose.target, PoseOf(i).target);
        // The cube, beside the built-in resources that the views show by their own looks.
        const auto cube = std::find_if(look.resourceLooks.begin(), look.resourceLooks.end(),
                                       [](const ResourceLook& r) { return r.id == ResourceId(CUBE); });
        ASSERT_NE(cube, look.resourceLooks.end());
        EXPECT_EQ(cube->displayMode, ResourceLook::PERMANENT);

        // The canvas, where the cube is drawn, keeps at least 64 pixels each way, and the cube covers a
        // good part of it against the background of its corner.
        const geom::TRect<int> canvas = view->GetScene()->GetProjectionParams().GetViewport();
        const glm::ivec2 size = canvas.max - canvas.min;
        EXPECT_GE(size.x, 64);
        EXPECT_GE(size.y, 64);
        // Only the pixels inside the window are read: a canvas may reach a pixel past its edge by rounding.
        const glm::ivec2 low = glm::max(canvas.min, glm::ivec2(0));
        const glm::ivec2 high = glm::min(canvas.max, c.window);
        const glm::ivec2 seen = high - low;
        const daxo::testing::Rgba corner = frame.At(low.x + 6, low.y + 6);
        const int background = frame.CountNear(low.x, low.y, high.x, high.y, corner, 8);
        EXPECT_GT(seen.x * seen.y - background, seen.x * seen.y / 10) << "the cube is missing from the canvas";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredLayoutCaseTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A view wholly outside the window shows nothing there: the layout is damaged, refused with one warning,
// and the window opens with the one default view.
TEST_F(StoredLayoutStartUpTest, AViewWhollyOutsideTheWindowIsRefused)
{
    std::vector<Placement> views = QUAD;
    views[1].x = 0.0f;
    views[1].xPixels = -2000.0f;
    ASSERT_NO_FATAL_FAILURE(StartWith(views, {600, 450}));
    int warnings = 0;
    for (const auto& line : recorders.log->messages) {
        if (line.caller != "nevo::Engine::Initialize") continue;
        ++warnings;
        EXPECT_EQ(line.type, ulog::Type::Warning);
        EXPECT_EQ(line.message, "viewareas.bin: view 1 shows 0 x 225 pixels of the 600 x 450 window, below the "
                                "smallest canvas 64 x 64; the look's view layout is used.");
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(Engine::GetInstance()->IsViewLayoutRestored());
    EXPECT_EQ(Engine::GetInstance()->GetViewControl()->GetViewareaCount(), 1u);
}

// What the user does in the window between start-up and exit.
enum class UserAction {
    None,
    // A left click on a view's background: it ends a camera drag that moved nothing.
    ClickLeavingTheLayout,
    // A left drag in a view turns its camera.
    DragInAView,
    // The wheel over a view moves its camera closer.
    WheelOverAView,
    // The wheel, then a key that changes nothing before the layout is written.
    WheelThenAKey,
    // S over a view hides its sidebar.
    SidebarKey,
    // A file dropped on the window: the host opens it, a mesh the views meet and do not show.
    FileDrop,
};

struct OtherVersionCase {
    const char* name;
    std::string layout;
    std::optional<std::string> met;
    // The file of another version, which the one warning names; none for files of this version.
    const char* otherVersionFile;
    UserAction action;
    // The layout file is read-only, as the user may have made it.
    bool readOnly;
    // Whether both files are left byte for byte as they were.
    bool kept;
};

void PrintTo(const OtherVersionCase& c, std::ostream* out) { *out << c.name; }

// The stored layout with the version of record index replaced.
std::string WithRecordVersion(const std::vector<Placement>& views, std::size_t index, std::int32_t version)
{
    std::string bytes = LayoutFile(views);
    const std::size_t recordSize = (bytes.size() - 8) / views.size();
    bytes.replace(8 + index * recordSize, 4, Bytes().Add(version).str());
    return bytes;
}

// "viewareas.met.bin" of the given version for the two stored views, each showing the cube and having met
// nothing else.
std::string MetFile(std::int32_t version)
{
    Bytes bytes;
    bytes.Add(version).Add(std::uint64_t{2});
    for (int view = 0; view < 2; ++view) {
        bytes.Add(std::uint64_t{1}).Add(std::int32_t{0}).Text(CUBE).Byte(2).Byte(1).Byte(1).Add(std::uint64_t{0});
    }
    return bytes.str();
}

const OtherVersionCase OTHER_VERSION_CASES[] = {
    {"RecordOfVersion9", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin", UserAction::None, false, true},
    {"DamagedVersionField", WithRecordVersion(TWO, 0, -1), std::nullopt, "viewareas.bin", UserAction::None, false,
     true},
    {"SecondRecordOfVersion4", WithRecordVersion(TWO, 1, 4), MetFile(1), "viewareas.bin", UserAction::None, false,
     true},
    {"MetSetOfVersion2", LayoutFile(TWO), MetFile(2), "viewareas.met.bin", UserAction::None, false, true},
    {"RecordOfVersion9AfterAClick", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin",
     UserAction::ClickLeavingTheLayout, false, true},
    {"RecordOfVersion9AfterADrag", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin", UserAction::DragInAView,
     false, false},
    {"RecordOfVersion9AfterTheWheel", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin",
     UserAction::WheelOverAView, false, false},
    {"DamagedVersionFieldAfterTheWheel", WithRecordVersion(TWO, 0, -1), std::nullopt, "viewareas.bin",
     UserAction::WheelOverAView, false, false},
    {"MetSetOfVersion2AfterTheWheel", LayoutFile(TWO), MetFile(2), "viewareas.met.bin", UserAction::WheelOverAView,
     false, false},
    {"RecordOfVersion9AfterTheSidebarKey", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin",
     UserAction::SidebarKey, false, false},
    {"RecordOfVersion9AfterAFileDrop", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin", UserAction::FileDrop,
     false, false},
    // Files of this version take every change of the user's, each written whatever the user does next.
    {"ThisVersionAfterTheWheelAndAKey", LayoutFile(TWO), MetFile(1), nullptr, UserAction::WheelThenAKey, false,
     false},
    // The change cannot be written: the layout stays, and so does the met set that matches it.
    {"ReadOnlyRecordOfVersion9AfterTheWheel", WithRecordVersion(TWO, 0, 9), MetFile(1), "viewareas.bin",
     UserAction::WheelOverAView, true, true},
};

class OtherVersionLayoutTest : public StoredLayoutStartUpTest,
                               public ::testing::WithParamInterface<OtherVersionCase> {
protected:
    void Emit(std::uint8_t group, const std::function<void(qor::WindowEventObserver&)>& event)
    {
        Engine::GetInstance()->GetWindow()->EmitEvent(group, event);
    }
};

// Start-up as a host makes it: two views from the look showing the cube always, each with its sidebar in a
// window of 700 x 450 pixels (stored in "window.bin"), the cube added, every view framed on it, frames
// drawn; then what the user does, and the exit.
TEST_P(OtherVersionLayoutTest, FilesStayAsTheyAreUntilTheUserChangesTheLayout)
{
    const OtherVersionCase& c = GetParam();
    const std::string layoutPath = state.Path() + "viewareas.bin";
    const std::string metPath = state.Path() + "viewareas.met.bin";
    test::WriteFileBytes(layoutPath, c.layout);
    if (c.met) test::WriteFileBytes(metPath, *c.met);
    if (c.readOnly) {
        ASSERT_EQ(::chmod(layoutPath.c_str(), 0444), 0);
    }
    test::WriteFileBytes(state.Path() + "window.bin", WindowFile({700, 450}));

    ASSERT_NO_FATAL_FAILURE(Start({CUBE}, 2, true));
    SetFileDropCallback([](const std::vector<std::string>&) { modules::AddMesh("dropped", testing::MakeCube()); });
    modules::AddMesh("cube", testing::MakeCube());
    ViewControl* views = Engine::GetInstance()->GetViewControl();
    ASSERT_EQ(views->GetViewareaCount(), 2u);
    // Held until the exit, which must release every view while the GUI lives.
    std::shared_ptr<Viewarea> view = views->GetViewarea(0);
    for (unsigned id = 0; id < 2; ++id) {
        ASSERT_TRUE(views->GetViewarea(id)->GetGadgetManager()->HasGadget(ResourceId("cube", "MeshResource")));
        views->GetViewarea(id)->ResetCamera();
    }
    Update();
    Update();
    ASSERT_TRUE(view->IsSidebarVisible());
    // The start-up's changes rest before the user acts, as they do in a window left alone for a moment:
    // what the user does next has to mark the layout itself.
    internal::SaveAllPending();

    using Observer = qor::WindowEventObserver;
    // The lower left corner of view 0, where neither the cube nor the sidebar lies.
    Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseMove(6.0, 444.0); });
    const glm::vec3 eye = view->GetCamera()->GetPosition();
    switch (c.action) {
    case UserAction::None:
        break;
    case UserAction::ClickLeavingTheLayout:
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(0, 0); });
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(0, 0); });
        break;
    case UserAction::DragInAView:
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(0, 0); });
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseMove(60.0, 400.0); });
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(0, 0); });
        ASSERT_NE(view->GetCamera()->GetPosition(), eye) << "the drag turns the camera";
        break;
    case UserAction::WheelOverAView:
    case UserAction::WheelThenAKey:
        Emit(Observer::MouseEvents, [](Observer& o) { o.OnMouseWheel(0.0, 1.0); });
        ASSERT_NE(view->GetCamera()->GetPosition(), eye) << "the wheel moves the camera";
        if (c.action == UserAction::WheelThenAKey) {
            // K: no shortcut.
            Emit(Observer::KeyEvents, [](Observer& o) { o.OnKeyDown(75, 0, false); });
        }
        break;
    case UserAction::SidebarKey:
        Emit(Observer::KeyEvents, [](Observer& o) { o.OnKeyDown(static_cast<int>(Key::S), 0, false); });
        ASSERT_FALSE(view->IsSidebarVisible());
        break;
    case UserAction::FileDrop:
        Emit(Observer::WindowEvents, [](Observer& o) { o.OnFilesDropped({"dropped.ply"}); });
        break;
    }
    Update();
    Update();
    view.reset();
    Terminate();

    std::vector<utils::testing::LoggedMessage> lines;
    for (const auto& line : recorders.log->messages) {
        if (line.message.find("viewareas") != std::string::npos) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), (c.otherVersionFile ? 1u : 0u) + (c.readOnly ? 1u : 0u))
        << ::testing::PrintToString(lines);
    if (c.otherVersionFile) {
        EXPECT_EQ(lines[0].type, ulog::Type::Warning);
        EXPECT_NE(lines[0].message.find(state.Path() + c.otherVersionFile + "\""), std::string::npos) << lines[0];
    }
    if (c.readOnly) {
        EXPECT_NE(lines.back().message.find("read-only"), std::string::npos) << lines.back();
    }

    const std::string layout = test::ReadFileBytes(layoutPath);
    if (c.kept) {
        EXPECT_EQ(layout, c.layout);
        EXPECT_EQ(std::filesystem::exists(metPath), c.met.has_value());
        if (c.met) {
            EXPECT_EQ(test::ReadFileBytes(metPath), *c.met);
        }
        return;
    }
    // Written as this build writes it: the look's two views in version 2 records, the met set in version 1.
    EXPECT_NE(layout, c.layout);
    std::istringstream written(layout);
    std::uint64_t count = 0;
    written.read(reinterpret_cast<char*>(&count), sizeof(count));
    ASSERT_EQ(count, 2u);
    for (int view = 0; view < 2; ++view) {
        ViewareaLook look;
        EXPECT_TRUE(look.Import(written)) << "view " << view;
    }
    EXPECT_EQ(written.peek(), std::istringstream::traits_type::eof());
    const std::string met = test::ReadFileBytes(metPath);
    ASSERT_GE(met.size(), 12u);
    EXPECT_EQ(met.substr(0, 12), Bytes().Add(std::int32_t{1}).Add(std::uint64_t{2}).str());
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherVersionLayoutTest, ::testing::ValuesIn(OTHER_VERSION_CASES),
                         [](const ::testing::TestParamInfo<OtherVersionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo
