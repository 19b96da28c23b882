// The view control in a running framework: the stored view layout, camera input through the window,
// right-click grouping, routing to the view under the mouse and the window-wide shortcuts. Every test
// runs in a process of its own.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include <glbinding/gl/gl.h>

#include "NEVO/CameraController.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/ViewLayout.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

using test::ProbeGadget;
using test::ProbeResource;
using test::ViewAt;
using testing::Bytes;

constexpr int LEFT = 0;
constexpr int RIGHT = 1;

// Reads floats at a byte offset of a file's content.
glm::vec3 Vec3At(const std::string& bytes, std::size_t offset) {
    glm::vec3 value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

class ViewControlTest : public test::ViewFixture {};

// A count and resource look records, as the view records and the met file list them.
Bytes& AddResourceLooks(Bytes& bytes, const std::vector<ResourceLook>& resources) {
    bytes.Add(static_cast<std::uint64_t>(resources.size()));
    for (const ResourceLook& look : resources) {
        bytes.Add(std::int32_t{0}).Text(look.id.ToString()).Byte(look.displayMode);
        bytes.Byte(look.guiEnabled ? 1 : 0).Byte(look.selectEnabled ? 1 : 0);
    }
    return bytes;
}

// The record of the default view, field by field as the layout file keeps it, up to the camera.
std::string DefaultViewBeforeCamera(const std::vector<ResourceLook>& resources) {
    Bytes bytes;
    bytes.Add(std::int32_t{2});                         // record version
    bytes.Floats({0.0f, 0.0f, 0.0f, 0.0f});              // position x, y: relative and pixels
    bytes.Floats({1.0f, 0.0f, 1.0f, 0.0f});              // size: the whole window
    bytes.Byte(1);                                       // axes
    bytes.Add(std::int32_t{0});                          // no ground grid
    bytes.Add(1.0f);                                     // grid units
    bytes.Byte(1).Byte(1);                               // sidebar enabled and visible
    bytes.Add(0.001f).Add(20.0f);                        // near and far
    return AddResourceLooks(bytes, resources).str();
}

TEST_F(ViewControlTest, FirstFrameOfAFreshDirectoryStoresTheDefaultView) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Nothing is written at start-up, nor before the new layout has rested.
    EXPECT_FALSE(std::filesystem::exists(LayoutPath()));
    Update();
    clock.Step(0.49);
    Update();
    EXPECT_FALSE(std::filesystem::exists(LayoutPath()));
    UpdateAfterRest();
    const std::string bytes = test::ReadFileBytes(LayoutPath());

    // Built-in resources shown by their looks are stored with the view (the debugger, when registered).
    std::vector<ResourceLook> shown;
    const ResourceRegistry* registry = Engine::GetInstance()->GetResourceRegistry();
    const ResourceLook debugger = registry->GetGlobalResourceLook(GlobalResource::Debugger);
    if (registry->Get(debugger.id)) shown.push_back(debugger);
    // Every other resource of the registry, which the view met and does not show, goes beside the layout
    // without a role and with the switches its look gave it (the camera animator's is kept out of
    // selection): the met file's version, its view count, then the view's shown and hidden resources.
    std::vector<ResourceLook> hidden;
    const ResourceLook animator = registry->GetGlobalResourceLook(GlobalResource::CameraAnimator);
    for (const ResourceId& id : registry->GetResourceIds()) {
        if (id == debugger.id) continue;
        ResourceLook unshown = id == animator.id ? animator : ResourceLook();
        unshown.id = id;
        unshown.displayMode = ResourceLook::NO_ROLE;
        hidden.push_back(unshown);
    }
    ASSERT_FALSE(hidden.empty());
    Bytes met;
    met.Add(std::int32_t{1}).Add(std::uint64_t{1});
    AddResourceLooks(met, shown);
    AddResourceLooks(met, hidden);
    EXPECT_EQ(test::ReadFileBytes(state.Path() + "viewareas.met.bin"), met.str());

    const std::string head = Bytes().Add(std::uint64_t{1}).str() + DefaultViewBeforeCamera(shown);
    // The camera record: version, target, eye, up, fixed-rotation flag and axis.
    const std::size_t cameraBytes = 4 + 12 * 3 + 1 + 12;
    ASSERT_EQ(bytes.size(), head.size() + cameraBytes);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    const std::string camera = bytes.substr(head.size());
    EXPECT_EQ(camera.substr(0, 4), Bytes().Add(std::int32_t{0}).str());
    EXPECT_EQ(Vec3At(camera, 4), glm::vec3(0.0f));
    EXPECT_EQ(Vec3At(camera, 16), glm::vec3(2.0f));
    // The look's +Y up, made orthogonal to the view from (2, 2, 2) towards the origin.
    const glm::vec3 up = Vec3At(camera, 28);
    const glm::vec3 expectedUp = glm::vec3(-1.0f, 2.0f, -1.0f) / std::sqrt(6.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(up[i], expectedUp[i], 1e-5f);
    EXPECT_EQ(camera[40], 0);
    EXPECT_EQ(Vec3At(camera, 41), glm::vec3(0.0f, 1.0f, 0.0f));

    // An unchanged layout is not written again.
    std::filesystem::remove(LayoutPath());
    UpdateAfterRest();
    EXPECT_FALSE(std::filesystem::exists(LayoutPath()));
}

TEST_F(ViewControlTest, LeftDragChangesTheStoredCamera) {
    ASSERT_NO_FATAL_FAILURE(Start());
    UpdateAfterRest();
    const std::vector<ViewareaLook> before = viewControl->LoadViewLayout();
    ASSERT_EQ(before.size(), 1u);

    MoveMouse(150.0, 200.0);
    PressMouse(LEFT);
    MoveMouse(190.0, 230.0);
    ReleaseMouse(LEFT);
    Update();

    const std::vector<ViewareaLook> after = viewControl->LoadViewLayout();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].camera.pose.position, before[0].camera.pose.position);
    EXPECT_EQ(after[0].camera.pose.position, View(0)->GetCamera()->GetPose().position);
    EXPECT_EQ(after[0].camera.pose.target, before[0].camera.pose.target);
}

TEST_F(ViewControlTest, RightPressInOneViewAndReleaseInAnotherGroupsThem) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0.0f, 0.0f, 0.5f, 1.0f), ViewAt(0.5f, 0.0f, 0.5f, 1.0f)}));
    Update();
    const auto controller = viewControl->GetCameraController();
    ASSERT_EQ(viewControl->GetViewareaCount(), 2u);

    MoveMouse(100.0, 200.0);
    PressMouse(RIGHT);
    MoveMouse(500.0, 200.0);
    ReleaseMouse(RIGHT);
    EXPECT_EQ(controller->GetCameraGroup(), (std::set<unsigned>{0, 1}));

    // Applying any layout empties the group.
    viewControl->ApplyViewLayout(viewControl->GetViewLayout());
    EXPECT_TRUE(controller->GetCameraGroup().empty());
}

TEST_F(ViewControlTest, RightReleaseWithoutAnyRightPressGroupsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0.0f, 0.0f, 0.5f, 1.0f), ViewAt(0.5f, 0.0f, 0.5f, 1.0f)}));
    Update();
    const auto controller = viewControl->GetCameraController();
    for (double x : {500.0, 100.0}) {
        MoveMouse(x, 200.0);
        ReleaseMouse(RIGHT);
        EXPECT_TRUE(controller->GetCameraGroup().empty()) << x;
    }
    // A left press does not count as the start of a right click either.
    PressMouse(LEFT);
    ReleaseMouse(LEFT);
    MoveMouse(500.0, 200.0);
    ReleaseMouse(RIGHT);
    EXPECT_TRUE(controller->GetCameraGroup().empty());
}

TEST_F(ViewControlTest, LayoutClaimingMoreViewsThanItsBytesIsRefusedAtStartUp) {
    // Ten bytes: a count of 2^40 and two bytes of a record.
    test::WriteFileBytes(LayoutPath(), Bytes().Add(std::uint64_t{1} << 40).Byte(2).Byte(0).str());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(viewControl->GetViewareaCount(), 1u);
    bool reported = false;
    for (const auto& line : recorders.log->messages) {
        reported = reported || (line.type == ulog::Type::Warning && line.caller == "nevo::ViewControl::LoadViewLayout" &&
                                line.message.find("1099511627776 views") != std::string::npos);
    }
    EXPECT_TRUE(reported);
}

TEST_F(ViewControlTest, StoredLayoutIsTakenOnlyWhole) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string two = test::LayoutFileOf({ViewAt(0, 0, 0.5f, 1), ViewAt(0.5f, 0, 0.5f, 1)});
    std::vector<ViewareaLook> seventeen(17, ViewAt(0, 0, 1, 1));
    std::string wrongVersion = test::LayoutFileOf({ViewAt(0, 0, 1, 1)});
    wrongVersion[8] = 4;
    std::string earlierVersion = test::LayoutFileOf({ViewAt(0, 0, 1, 1)});
    earlierVersion[8] = 3;
    // Inside the first record: its resource-look count, then the first look's id length.
    const std::size_t resourceCountAt = 8 + 4 + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4;
    ViewareaLook withResource = ViewAt(0, 0, 1, 1);
    withResource.resourceLooks.emplace_back();
    withResource.resourceLooks.back().id = ResourceId("cloud", "PointCloudResource");
    std::string hugeResourceCount = test::LayoutFileOf({withResource});
    const std::uint64_t manyLooks = std::uint64_t{1} << 40;
    hugeResourceCount.replace(resourceCountAt, 8, Bytes().Add(manyLooks).str());
    std::string hugeName = test::LayoutFileOf({withResource});
    hugeName.replace(resourceCountAt + 8 + 4, 4, Bytes().Add(std::int32_t{0x7FFFFFFF}).str());
    // As many sound records as the render system draws, under a count no file of them can hold: read one
    // by one up to the views shown, they would pass without the count ever being held against the bytes.
    std::string soundRecordsUnderHugeCount =
        test::LayoutFileOf(std::vector<ViewareaLook>(ViewControl::MAX_VIEWS, ViewAt(0, 0, 1, 1)));
    soundRecordsUnderHugeCount.replace(0, 8, Bytes().Add(std::uint64_t{1} << 40).str());
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t views;
        bool warned;
        const char* said = nullptr;  // a part of the warning, where it matters which one
    };
    const Case cases[] = {
        {"two whole records", two, 2, false},
        {"count of 0", Bytes().Add(std::uint64_t{0}).str(), 0, false},
        {"last record cut short", two.substr(0, two.size() - 1), 0, true},
        {"count only", Bytes().Add(std::uint64_t{2}).str(), 0, true},
        {"count cut short", two.substr(0, 5), 0, true},
        {"record of another version", wrongVersion, 0, true},
        {"record of the earlier build's version 3", earlierVersion, 1, false},
        {"one view with its resource look", test::LayoutFileOf({withResource}), 1, false},
        {"resource-look count beyond the bytes", hugeResourceCount, 0, true},
        {"id length beyond the bytes", hugeName, 0, true},
        {"more views than the render system draws", test::LayoutFileOf(seventeen), 16, true},
        {"whole records under a count beyond the bytes", soundRecordsUnderHugeCount, 0, true,
         "claims 1099511627776 views in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(LayoutPath(), c.bytes);
        recorders.log->messages.clear();
        EXPECT_EQ(viewControl->LoadViewLayout().size(), c.views);
        EXPECT_EQ(recorders.log->HasFromCaller("nevo::ViewControl::LoadViewLayout"), c.warned);
        if (c.said) {
            bool said = false;
            for (const auto& line : recorders.log->messages) {
                said = said || line.message.find(c.said) != std::string::npos;
            }
            EXPECT_TRUE(said) << c.said;
        }
    }
}

// The render system draws 16 views: a stored layout of more is cut to 16 first and only then judged in
// the window, each view by its part inside it. Of 20 whole-window views at x = i/20 the last four show
// under 64 pixels of the 640-pixel window, the first 16 at least 160.
TEST_F(ViewControlTest, StoredLayoutOfTwentyViewsIsCutToSixteenBeforeItIsJudged) {
    std::vector<ViewareaLook> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(ViewAt(static_cast<float>(i) / 20.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_NO_FATAL_FAILURE(StartWithViews(twenty));
    EXPECT_TRUE(Engine::GetInstance()->IsViewLayoutRestored());
    ASSERT_EQ(viewControl->GetViewareaCount(), ViewControl::MAX_VIEWS);
    EXPECT_FLOAT_EQ(View(15)->GetLook().position.x.relative, 0.75f);
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Initialize")) << "the layout was judged uncut";
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ViewControl::LoadViewLayout"));
}

TEST_F(ViewControlTest, ApplyingLayoutsKeepsMovesCreatesAndRemovesViews) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0, 0, 0.5f, 0.5f), ViewAt(0.5f, 0, 0.5f, 0.5f),
                                            ViewAt(0, 0.5f, 0.5f, 0.5f), ViewAt(0.5f, 0.5f, 0.5f, 0.5f)}));
    auto probe = std::make_shared<ProbeResource>("probe");
    AddResource(probe);
    const std::shared_ptr<Viewarea> first = View(0);
    const std::shared_ptr<Viewarea> second = View(1);
    ASSERT_TRUE(second->GetGadgetManager()->Create(probe->GetId()));
    second->GetCamera()->SetPosition(glm::vec3(5.0f, 0.0f, 0.0f));
    const std::shared_ptr<draw::Scene> removedScene = View(3)->GetScene();

    viewControl->ApplyViewLayout({ViewAt(0, 0, 0.5f, 1), ViewAt(0.5f, 0, 0.5f, 1)});
    ASSERT_EQ(viewControl->GetViewareaCount(), 2u);
    EXPECT_EQ(View(0), first);
    EXPECT_EQ(View(1), second);
    EXPECT_TRUE(second->GetGadgetManager()->HasGadget(probe->GetId()));
    EXPECT_EQ(second->GetCamera()->GetPosition(), glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(second->GetLook().size.height.relative, 1.0f);
    EXPECT_EQ(View(2), nullptr);
    EXPECT_EQ(removedScene.use_count(), 1) << "the render system and the camera controller let the scene go";

    ViewareaLook third = ViewAt(0, 0.5f, 1, 0.5f);
    third.axesVisible = false;
    viewControl->ApplyViewLayout({ViewAt(0, 0, 0.5f, 0.5f), ViewAt(0.5f, 0, 0.5f, 0.5f), third});
    ASSERT_EQ(viewControl->GetViewareaCount(), 3u);
    EXPECT_EQ(View(1), second);
    EXPECT_FALSE(View(2)->IsAxesVisible());
    EXPECT_EQ(View(2)->GetId(), 2u);
    UpdateAfterRest();
    EXPECT_EQ(viewControl->LoadViewLayout().size(), 3u);
}

TEST_F(ViewControlTest, EventsGoToTheFirstViewUnderTheMouseOnly) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0, 0, 0.5f, 1), ViewAt(0.5f, 0, 0.5f, 1)}));
    std::vector<std::string> journal;
    ProbeGadget::Settings settings;
    settings.journal = &journal;
    auto left = std::make_shared<ProbeResource>("left", settings);
    auto right = std::make_shared<ProbeResource>("right", settings);
    AddResource(left);
    AddResource(right);
    View(0)->GetGadgetManager()->Create(left->GetId());
    View(1)->GetGadgetManager()->Create(right->GetId());

    MoveMouse(100.0, 100.0);
    Wheel(1.0);
    PressKey(65);
    MoveMouse(400.0, 100.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"left move 0", "left wheel 0", "left key 65 0", "right move 0"}));

    // Over no view (outside the window) the event goes nowhere.
    journal.clear();
    MoveMouse(-10.0, 100.0);
    PressKey(65);
    Wheel(1.0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ViewControlTest, ShortcutsAreTakenOnlyWhileEnabled) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> journal;
    ShowJournalingProbe(journal);
    MoveMouse(100.0, 100.0);
    GeneralOptions* options = Engine::GetInstance()->GetGeneralOptions();

    struct Case {
        bool shortcuts;
        int key;
        int mods;
        bool reachesView;
        bool togglesFullscreen;
    };
    const Case cases[] = {
        {true, 82, 0, true, false},     // R reloads the shaders and still reaches the view
        {true, 257, 0, true, false},    // Enter alone is an ordinary key
        {true, 300, 0, false, true},    // F11
        {true, 257, 4, false, true},    // Alt+Enter
        {false, 300, 0, true, false},   // shortcuts off: F11 is an ordinary key
        {false, 82, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " mods " << c.mods << " shortcuts " << c.shortcuts);
        options->SetShortcutsEnabled(c.shortcuts);
        journal.clear();
        const bool fullscreen = window->IsFullscreen();
        PressKey(c.key, c.mods);
        EXPECT_EQ(!journal.empty(), c.reachesView);
        EXPECT_EQ(window->IsFullscreen() != fullscreen, c.togglesFullscreen);
    }
    // Full screen and back: the rectangle stored when it went full screen.
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(window->GetResolution(), glm::uvec2(640, 480));
}

TEST_F(ViewControlTest, WindowThatStartedFullScreenIsRestoredToMostOfTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    window->SetFullscreenMode();
    ASSERT_TRUE(window->IsFullscreen());
    const glm::uvec2 screen = window->GetResolution();
    MoveMouse(100.0, 100.0);
    PressKey(300);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(window->GetWidth(), static_cast<unsigned>(static_cast<float>(screen.x) * 0.85f));
    EXPECT_EQ(window->GetHeight(), static_cast<unsigned>(static_cast<float>(screen.y) * 0.85f));
    EXPECT_EQ(window->GetPosition(), glm::ivec2(static_cast<int>(static_cast<float>(screen.x) * 0.1f),
                                                static_cast<int>(static_cast<float>(screen.y) * 0.1f)));
}

TEST_F(ViewControlTest, RefreshBeforeTheNextUpdateSkipsProgramsNotLoadedYet) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    ProbeGadget::Settings settings;
    settings.addsSphere = true;
    auto probe = std::make_shared<ProbeResource>("sphere", settings);
    AddResource(probe);
    View(0)->GetGadgetManager()->Create(probe->GetId());
    Emit(qor::WindowEventObserver::WindowEvents, [](qor::WindowEventObserver& o) { o.OnWindowRefresh(); });
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ViewControl::Render"));
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Render"));
    // The next update loads the programs; a refresh after it draws without the message. (The update's
    // own event polling may bring a refresh from the display before the programs load.)
    Update();
    recorders.log->messages.clear();
    Emit(qor::WindowEventObserver::WindowEvents, [](qor::WindowEventObserver& o) { o.OnWindowRefresh(); });
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::ViewControl::Render"));
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// Two runs of the framework over one intermediate directory: the first run's files are what the second
// starts from. The first run goes in a child process, since a process starts the framework once.
class CrossRunTest : public ::testing::Test {
protected:
    test::FreshDirectory state;

    // Runs the body as a framework run of its own and reports whether it passed.
    bool RunInChild(const std::function<void()>& body) {
        const pid_t child = fork();
        if (child == 0) {
            body();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(CrossRunTest, FourViewsCamerasAndSettingsComeBackInTheNextRun) {
    const std::string expectedPose = state.Path() + "expected-pose.bin";
    const bool firstRunPassed = RunInChild([&] {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        Update();
        // What the layout chooser does with "Quad Split".
        Engine::GetInstance()->GetGeneralOptions()->SetViewLayout(static_cast<std::uint8_t>(ViewLayout::QuadSplit));
        ViewControl* viewControl = Engine::GetInstance()->GetViewControl();
        ASSERT_EQ(viewControl->GetViewareaCount(), 4u);
        viewControl->GetViewarea(2)->GetCamera()->SetPosition(glm::vec3(0.0f, 7.0f, 1.0f));
        SetAxesVisible(3, false);
        Update();
        Update();
        const Camera::Pose pose = viewControl->GetViewarea(2)->GetCamera()->GetPose();
        test::WriteFileBytes(expectedPose, Bytes().Add(pose.target).Add(pose.position).Add(pose.up).str());
        Terminate();
    });
    ASSERT_TRUE(firstRunPassed);

    SetIntermediateDirectory(state.Path());
    SetAssetDirectory(NEVO_ASSET_DIR);
    ASSERT_TRUE(Initialize());
    ViewControl* viewControl = Engine::GetInstance()->GetViewControl();
    ASSERT_EQ(viewControl->GetViewareaCount(), 4u);
    const std::string pose = test::ReadFileBytes(expectedPose);
    ASSERT_EQ(pose.size(), 36u);
    const Camera::Pose restored = viewControl->GetViewarea(2)->GetCamera()->GetPose();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(restored.target[i], Vec3At(pose, 0)[i], 1e-5f);
        EXPECT_NEAR(restored.position[i], Vec3At(pose, 12)[i], 1e-5f);
        EXPECT_NEAR(restored.up[i], Vec3At(pose, 24)[i], 1e-5f);
    }
    EXPECT_TRUE(IsAxesVisible(2));
    EXPECT_FALSE(IsAxesVisible(3));
    Terminate();
}

}  // namespace
}  // namespace nevo

namespace nevo {
namespace {

// A view-area layout that cannot give the windows a view needs: start-up goes on without views.
struct BrokenLayout {
    const char* name;
    const char* text;  // null: no layout file at all
};

class BrokenLayoutTest : public ::testing::TestWithParam<BrokenLayout> {
protected:
    void TearDown() override { Terminate(); }
    test::Recorders recorders;
    test::FreshDirectory state;
};

TEST_P(BrokenLayoutTest, StartsWithoutViewsAndSaysWhy) {
    test::FreshDirectory assets;
    std::filesystem::copy(NEVO_ASSET_DIR, assets.Path(), std::filesystem::copy_options::recursive);
    const std::string layout = assets.Path() + "resources/ViewArea.layout";
    std::filesystem::remove(layout);
    if (GetParam().text) test::WriteFileBytes(layout, GetParam().text);
    SetIntermediateDirectory(state.Path());
    SetAssetDirectory(assets.Path());
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(Engine::GetInstance()->GetViewControl()->GetViewareaCount(), 0u);
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ViewControl::LoadLayoutTemplate"));
    Update();
    Update();
    EXPECT_TRUE(GetActiveResources().empty());
}

const BrokenLayout brokenLayouts[] = {
    {"Missing", nullptr},
    {"NotXml", "view area"},
    {"WithoutSidebar",
     "<GUILayout version=\"4\"><Window type=\"DefaultWindow\" name=\"ViewArea\"><Window type=\"DefaultWindow\" "
     "name=\"render_canvas\"><Window type=\"DarkNevo/PushButton\" name=\"btn_toggle_sidebar\"/></Window></Window>"
     "</GUILayout>"},
};
INSTANTIATE_TEST_SUITE_P(Layouts, BrokenLayoutTest, ::testing::ValuesIn(brokenLayouts),
                         [](const ::testing::TestParamInfo<BrokenLayout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nevo
