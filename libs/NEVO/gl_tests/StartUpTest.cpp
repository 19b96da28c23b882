// Start-up and frame scenarios of the framework, each in a process of its own (CTest runs every test
// separately: the engine is a singleton and the GUI toolkit runs once per process).

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Window.h"

// Last: the X11 headers define macros with ordinary names.
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace nevo {
namespace {

// Each test gets an empty state directory, starts the framework through the same calls a host
// makes, drives frames with Update, and then compares log lines, message boxes, stored files or
// back-buffer pixels with what it expects. A test that needs a stored file or a callback in place
// from the beginning prepares it before Start, because Initialize is where the engine and its
// window come up. Some tests call Initialize directly, either to see it fail or to pass a look
// file.
class StartUpTest : public ::testing::Test {
protected:
    // The asset directory is deliberately left unset here: the empty-directory test needs
    // Initialize to meet it that way.
    void SetUp() override { SetIntermediateDirectory(state.Path()); }
    // This also runs after tests that have already called Terminate or whose start-up failed, so
    // Terminate has to bear being called again.
    void TearDown() override { Terminate(); }

    // Starts with the project's assets.
    void Start() {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, otherwise they would go on with a null window.
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        window = Engine::GetInstance()->GetWindow();
        ASSERT_NE(window, nullptr);
    }

    // The driver strings are read from OpenGL, so this is called only once Start has made a
    // context. The text holds both the vendor and the version complaint and is compared whole, so
    // the tests using it pass only on a driver that earns both, such as a software renderer below
    // 4.6. The missing space between the two sentences belongs to the expected text.
    std::string GpuWarningText() const {
        return "Graphics card vendor is not supported. Errors may occur.OpenGl version on your system is lower then the "
               "recommended version 4.6.0.\n\nDetected:\n" +
               qor::GetOpenGlVendor() + "\n" + qor::GetOpenGlRenderer() + "\nOpenGl version " + qor::GetOpenGlVersion();
    }

    // Members are destroyed in reverse order, so the recorders outlast the state directory and the
    // window.
    test::Recorders recorders;
    test::FreshDirectory state;
    // This is a share in the window's ownership. Tests that check what Terminate releases reset it
    // first, so that the fixture does not keep the window alive past the engine.
    std::shared_ptr<qor::Window> window;
};

TEST_F(StartUpTest, HostInitialisesDrawsFramesAndTerminatesCleanly) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(GetWindowHandle(), static_cast<NativeWindowHandle>(glfwGetX11Window(window->GetWindowPtr())));
    // GLFW returns 0 when it has no X11 window, so the equality above could hold between two
    // zeros; this check rules that out.
    EXPECT_NE(GetWindowHandle(), 0u);
    EXPECT_EQ(window->GetWidth(), 640u);
    for (int frame = 0; frame < 3; ++frame) {
        Update();
    }
    // The frames were drawn: the default background over the whole window (Mesa's software swap copies
    // the back buffer to the window and keeps it).
    gl::glReadBuffer(gl::GL_BACK);
    // The buffer starts at zero, so a read that fails cannot pass for the 0x3D background.
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    // The point (320, 240) is the centre of the default 640 by 480 window.
    gl::glReadPixels(320, 240, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0x3D);
    EXPECT_EQ(pixel[1], 0x3D);
    EXPECT_EQ(pixel[2], 0x3D);
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Render"));
    // OpenGL keeps an error flag until it is asked for, so this one call covers the frames drawn
    // above as well as the read. It has to come before Terminate, while there is still a context
    // to ask.
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);

    window.reset();
    Terminate();
    EXPECT_EQ(Engine::GetInstance(), nullptr);
    // Everything after Terminate is refused or harmless, and no engine is built again.
    EXPECT_FALSE(IsOpen());
    Update();
    SetAssetDirectory(NEVO_ASSET_DIR);
    SetKeyDownCallback([](const Key&, const ModKeys&) {});
    EXPECT_EQ(GetWindowHandle(), 0u);
    // Terminate does not make a new start possible: the refusal and its message are the same as
    // for a second Initialize while the engine runs.
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(Engine::GetInstance(), nullptr);
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Error, "Cannot initialize system again, it was initialized already.",
                                   "nevo::Initialize"));
}

// Tear-down releases the shared shapes while the engine's context is still current, and every GPU
// object of the engine goes with its context: none is left to outlive it.
TEST_F(StartUpTest, TerminateReleasesTheSharedShapesWithTheContext) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int frame = 0; frame < 3; ++frame) {
        Update();
    }
    // The reference is taken while the engine runs and used again after Terminate, so the database
    // itself must outlive the engine; only its GPU objects go.
    const draw::PrimitiveDatabase& shapes = draw::PrimitiveDatabase::GetSingleton();
    EXPECT_TRUE(shapes.GetGeometry(draw::GeometryName::Cube).arrayObject);
    EXPECT_TRUE(shapes.Get(draw::PrimitiveName::Axes));
    window.reset();
    Terminate();
    EXPECT_FALSE(shapes.GetGeometry(draw::GeometryName::Cube).arrayObject);
    EXPECT_FALSE(shapes.Get(draw::PrimitiveName::Axes));
    // The plain data of a shape survives the release: 24 is six faces with four vertices each.
    EXPECT_EQ(shapes.GetGeometry(draw::GeometryName::Cube).vertexCount, 24u);
    EXPECT_FALSE(recorders.log->HasFromCaller("qor::GpuObjectLifetime"));
}

TEST_F(StartUpTest, SecondInitializeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(Initialize());
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Error, "Cannot initialize system again, it was initialized already.",
                                   "nevo::Initialize"));
    // The refused call must leave the running engine as it was, still with the same window.
    EXPECT_EQ(Engine::GetInstance()->GetWindow(), window);
    EXPECT_TRUE(IsOpen());
}

TEST_F(StartUpTest, EmptyAssetDirectoryShowsTheErrorBoxBeforeAnyWindow) {
    EXPECT_FALSE(Initialize());
    ASSERT_EQ(recorders.boxes.size(), 1u);
    EXPECT_EQ(recorders.boxes[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(recorders.boxes[0].caption, "NEVO Initialization Error");
    EXPECT_EQ(recorders.boxes[0].text, "Asset directory is invalid.");
    // The engine object already exists after this failure, only without a window, which is why it
    // can be asked here.
    EXPECT_EQ(Engine::GetInstance()->GetWindow(), nullptr);
    EXPECT_FALSE(IsOpen());

    // A failed start-up may be retried.
    SetAssetDirectory(NEVO_ASSET_DIR);
    EXPECT_TRUE(Initialize());
}

TEST_F(StartUpTest, MissingSchemeEndsStartUpWithTheGuiMessage) {
    test::FreshDirectory assets;
    std::filesystem::create_directory(assets.Path() + "resources");
    // With the shaders copied and the resources folder left empty, the scheme file is what
    // start-up finds missing.
    std::filesystem::copy(std::string(NEVO_ASSET_DIR) + "shaders", assets.Path() + "shaders",
                          std::filesystem::copy_options::recursive);
    SetAssetDirectory(assets.Path());
    EXPECT_FALSE(Initialize());
    bool reported = false;
    for (const auto& line : recorders.log->messages) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the message may go on after the directory name.
        reported = reported || (line.caller == "NEVO Gui Control" &&
                                line.message.rfind("Invalid resource path specified for NEVO.\nScheme files "
                                                   "'DarkNevo.scheme' cannot be found in directory " +
                                                       assets.Path() + "resources/",
                                                   0) == 0);
    }
    EXPECT_TRUE(reported);
    EXPECT_FALSE(IsOpen());
}

// A skin whose font file is missing fails inside the toolkit after the scheme loaded; the engine must
// still tear down cleanly.
TEST_F(StartUpTest, FailedGuiStartUpLeavesAnEngineThatTearsDown) {
    test::FreshDirectory assets;
    std::filesystem::copy(NEVO_ASSET_DIR, assets.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets.Path() + "resources/InriaSans-Regular.ttf");
    SetAssetDirectory(assets.Path());
    EXPECT_FALSE(Initialize());
    EXPECT_FALSE(IsOpen());
    // A host may keep calling Update after a failed start, so a frame must be harmless in this
    // half-started state too.
    Update();
    Terminate();
    EXPECT_EQ(Engine::GetInstance(), nullptr);
}

// The fresh state directory holds no options.bin, and that is what makes this a first run.
TEST_F(StartUpTest, GpuCheckShowsABoxOnTheFirstRun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(recorders.boxes.size(), 1u);
    EXPECT_EQ(recorders.boxes[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(recorders.boxes[0].caption, "NEVO GPU Warning");
    EXPECT_EQ(recorders.boxes[0].text, GpuWarningText());
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::CheckGpuVersion"));
}

TEST_F(StartUpTest, GpuCheckLogsOnLaterRuns) {
    // An existing options file makes this a later run. The 13 bytes follow the layout spelled out
    // in OptionsFileIsWrittenInTheFirstFrame. The explicit lengths are needed because a string
    // built from a plain literal would stop at its first zero byte.
    test::WriteFileBytes(state.Path() + "options.bin", test::Bytes<std::int32_t>(2) + std::string("\0\0", 2) +
                                                            test::Bytes(0.5f) + std::string("\1\1\0", 3));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(recorders.boxes.empty());
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Warning, GpuWarningText(), "nevo::Engine::CheckGpuVersion"));
}

TEST_F(StartUpTest, OptionsFileIsWrittenInTheFirstFrame) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(std::filesystem::exists(state.Path() + "options.bin"));
    Update();
    // This comes to about 0.5, that is 0.8 over 1.6. The file is compared byte for byte, so the
    // float has to match to its last bit.
    const float sensitivity = (0.99999994f - 0.2f) / 1.5999999f;
    const std::string expected = test::Bytes<std::int32_t>(2) + std::string(1, '\0') /* anti-aliasing off */ +
                                 std::string(1, '\0') /* white background off */ + test::Bytes(sensitivity) +
                                 std::string(1, '\1') /* optimized rendering */ + std::string(1, '\1') /* shortcuts */ +
                                 std::string(1, '\0') /* view layout none */;
    EXPECT_EQ(test::ReadFileBytes(state.Path() + "options.bin"), expected);
    // Nothing is written while nothing changes.
    std::filesystem::remove(state.Path() + "options.bin");
    // The file was just deleted, so this also shows that a write follows a change of the options
    // and not the absence of the file.
    Update();
    EXPECT_FALSE(std::filesystem::exists(state.Path() + "options.bin"));
}

TEST_F(StartUpTest, ResizeIsStoredInWindowFileByTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    // The window system's own first events may have stored the window already.
    std::filesystem::remove(state.Path() + "window.bin");
    window->SetWindowedMode(700, 500, 100, 100);
    // The resize event is emitted by hand, so the test does not depend on when the window system
    // reports the new size.
    window->EmitEvent(qor::WindowEventObserver::WindowEvents, [](qor::WindowEventObserver& o) { o.OnWindowResize(700, 500); });
    Update();
    // The file stores position before size, while SetWindowedMode takes size first: 100, 100, 700,
    // 500 here against 700, 500, 100, 100 there.
    const std::string expected = test::Bytes<std::int32_t>(0) + test::Bytes<std::int32_t>(100) +
                                 test::Bytes<std::int32_t>(100) + test::Bytes<std::int32_t>(700) +
                                 test::Bytes<std::int32_t>(500) + std::string(4, '\0');
    EXPECT_EQ(test::ReadFileBytes(state.Path() + "window.bin"), expected);
}

TEST_F(StartUpTest, StoredWindowGeometryOpensTheNextRun) {
    // All four numbers differ, so a mix-up of position and size, or of width and height, would
    // show in the resolution.
    test::WriteFileBytes(state.Path() + "window.bin", test::Bytes<std::int32_t>(0) + test::Bytes<std::int32_t>(40) +
                                                          test::Bytes<std::int32_t>(50) + test::Bytes<std::int32_t>(720) +
                                                          test::Bytes<std::int32_t>(360) + std::string(4, '\0'));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(window->GetUnscaledResolution(), glm::uvec2(720, 360));
}

TEST_F(StartUpTest, KeysReachTheHostThroughTheWindowsFanOut) {
    std::vector<std::string> seen;
    // The callbacks are set before Start, so the framework has to keep them until the window
    // exists.
    SetKeyDownCallback([&](const Key& key, const ModKeys& mods) {
        seen.push_back("down " + std::to_string(static_cast<int>(key)) + (mods.IsAnySet(ModKeys::Alt) ? " alt" : ""));
    });
    SetKeyUpCallback([&](const Key& key, const ModKeys&) { seen.push_back("up " + std::to_string(static_cast<int>(key))); });
    std::vector<std::string> dropped;
    SetFileDropCallback([&](const std::vector<std::string>& paths) { dropped = paths; });
    ASSERT_NO_FATAL_FAILURE(Start());
    // The arguments are the key, the modifier bits and the repeat flag; the 4 must reach the host
    // as Alt.
    window->EmitEvent(qor::WindowEventObserver::KeyEvents, [](qor::WindowEventObserver& o) { o.OnKeyDown(65, 4, false); });
    // A held key's repeats reach nobody.
    window->EmitEvent(qor::WindowEventObserver::KeyEvents, [](qor::WindowEventObserver& o) { o.OnKeyDown(65, 4, true); });
    window->EmitEvent(qor::WindowEventObserver::KeyEvents, [](qor::WindowEventObserver& o) { o.OnKeyUp(65, 0); });
    window->EmitEvent(qor::WindowEventObserver::WindowEvents,
                      [](qor::WindowEventObserver& o) { o.OnFilesDropped({"a.zolt", "b.ply"}); });
    EXPECT_EQ(seen, (std::vector<std::string>{"down 65 alt", "up 65"}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"a.zolt", "b.ply"}));
}

TEST_F(StartUpTest, CloseRequestHidesTheWindowInTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    glfwSetWindowShouldClose(window->GetWindowPtr(), GLFW_TRUE);
    // IsOpen turns false as soon as the flag is set, whereas hiding the window waits for the next
    // Update.
    EXPECT_FALSE(IsOpen());
    Update();
    EXPECT_FALSE(Engine::GetInstance()->IsWindowVisible());
}

// Framebuffer 0 is bound first so that the pixel comes from the window's own buffer, whatever was
// bound before.
std::uint8_t RedAtCentreOfBackBuffer() {
    gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
    gl::glReadBuffer(gl::GL_BACK);
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    gl::glReadPixels(320, 240, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixel);
    return pixel[0];
}

// Leaves a mark that a drawn frame would cover: red still at 255 after an Update means that
// nothing was drawn.
void PaintBackBufferRed() {
    gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
    gl::glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl::glClear(gl::GL_COLOR_BUFFER_BIT);
}

// With optimized rendering (the default) a frame is drawn only when something asks for it: here the
// Tab key with shortcuts on.
TEST_F(StartUpTest, UnchangedFramesAreNotDrawnUntilTabAsksForIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    Update();
    PaintBackBufferRed();
    Update();
    EXPECT_EQ(RedAtCentreOfBackBuffer(), 255);
    window->EmitEvent(qor::WindowEventObserver::KeyEvents, [](qor::WindowEventObserver& o) { o.OnKeyDown(258, 0, false); });
    Update();
    // Drawn afresh: the background under the layout overlay that Tab opened, dimmed by its "AA000000".
    EXPECT_EQ(RedAtCentreOfBackBuffer(), 0x14);
}

// Counts its updates, one for each frame in which the registry holds it. It offers no gadget, so
// the registry tests need nothing to draw.
class CountingResource : public Resource {
public:
    explicit CountingResource(const std::string& name) : Resource(name, "CountingResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return nullptr; }
    void Update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(StartUpTest, ResourcesJoinTheRegistryOnlyAfterStartUpAndUpdateEveryFrame) {
    auto early = std::make_shared<CountingResource>("early");
    AddResource(early);
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> told;
    // Subscribing needs a running engine, so the built-in resources listed during start-up are not
    // reported as added.
    Engine::GetInstance()->Subscribe(this, NotifierId::ResourceAdded, [&](const ResourceId& id) { told.push_back("+" + id.name); });
    Engine::GetInstance()->Subscribe(this, NotifierId::ResourceRemoved, [&](const ResourceId& id) { told.push_back("-" + id.name); });

    auto a = std::make_shared<CountingResource>("scans/a");
    auto b = std::make_shared<CountingResource>("scans/b");
    auto c = std::make_shared<CountingResource>("scan");
    for (const auto& resource : {a, b, c}) {
        AddResource(resource);
    }
    Update();
    Update();
    // A resource added before start-up is dropped, not queued: it gets no updates and is missing
    // from the notifications below.
    EXPECT_EQ(early->updates, 0);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(c->updates, 2);

    // An empty prefix removes nothing, though every name begins with it. Had it matched, "scan"
    // would be reported removed before the built-in resources.
    RemoveResourcesWithPrefix("");
    // The slash matters: "scans/a" and "scans/b" go, while "scan" does not begin with "scans/" and
    // stays until everything is removed.
    RemoveResourcesWithPrefix("scans/");
    RemoveAllResources();
    // RemoveAllResources also removes the built-in camera animator and debugger, listed since start-up.
    EXPECT_EQ(told, (std::vector<std::string>{"+scans/a", "+scans/b", "+scan", "-scans/a", "-scans/b",
                                              "-Camera Animator", "-Debugger", "-scan"}));
    EXPECT_TRUE(Engine::GetInstance()->GetResourceRegistry()->GetResourceIds().empty());
    // The callbacks write to the local list, which is gone by the time TearDown terminates the
    // engine, so they are detached here.
    Engine::GetInstance()->Unsubscribe(this);
}

TEST_F(StartUpTest, LookSetsTheWindowSizeAndTheBackground) {
    // The background is three hexadecimal pairs, red first: "102030" becomes 0x10, 0x20, 0x30.
    test::WriteFileBytes(state.Path() + "look.json",
                         R"({"nevo": {"version": "1.0", "caption": "Viewer", "width": 700, "height": 400, )"
                         R"("background": "102030"}})");
    SetAssetDirectory(NEVO_ASSET_DIR);
    ASSERT_TRUE(Initialize(state.Path() + "look.json"));
    window = Engine::GetInstance()->GetWindow();
    EXPECT_EQ(window->GetUnscaledResolution(), glm::uvec2(700, 400));
    EXPECT_EQ(GetBackgroundColor(), zolt::Color3b(0x10, 0x20, 0x30));
}

TEST_F(StartUpTest, UnreadableLookShowsOneWarningAndStartsWithTheDefaults) {
    test::WriteFileBytes(state.Path() + "look.json", "{ not json");
    SetAssetDirectory(NEVO_ASSET_DIR);
    ASSERT_TRUE(Initialize(state.Path() + "look.json"));
    // The boxes are filtered by caption and text because a first run can also show the GPU
    // warning, so the total would not tell how often the look was reported.
    const auto warnings = std::count_if(recorders.boxes.begin(), recorders.boxes.end(), [](const test::ShownBox& box) {
        return box.caption == "NEVO Initialization" &&
               box.text == "Errors occurred when parsing look json. See log for more info.";
    });
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Engine::GetInstance()->GetWindow()->GetUnscaledResolution(), glm::uvec2(640, 480));
    EXPECT_EQ(GetBackgroundColor(), zolt::Color3b(0x3D, 0x3D, 0x3D));
}

}  // namespace
}  // namespace nevo
