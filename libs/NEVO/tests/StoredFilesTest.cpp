// The framework's stored files against their documented layouts, one table per file: for each state the
// bytes are written here by hand, the framework writes that state byte for byte, and reads the bytes
// back into it. The files that need a window are in the window tests (StoredFilesWindowTest.cpp), the
// screenshot settings with the screenshot dialog's tests.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentedStateBytes.h"
#include "NEVO/CameraController.h"
#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Resource.h"
#include "NEVO/WindowManager.h"
#include "NEVO/modules/GeometryGadget.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NevoTestSupport.h"
#include "Recorders.h"

namespace nevo {
namespace {

using testing::Bytes;

// "options.bin": version 2, then anti-aliasing, white background, mouse sensitivity (float, as the camera
// controller reports it: values its scaling keeps exact), optimized rendering, shortcuts and view layout.
TEST(StoredFiles, OptionsFile)
{
    struct Case {
        const char* what;
        std::uint8_t antiAliasing;
        bool white;
        float sensitivity;
        bool optimized;
        bool shortcuts;
        std::uint8_t layout;
    };
    const Case cases[] = {
        {"defaults", 0, false, 0.5f, true, true, 0},
        {"every field changed", 5, true, 1.0f, false, false, 4},
        {"MSAA, dual split", 2, false, 0.5f, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::RecordingEngineLink link;
        std::uint8_t antiAliasing = 0;
        GeneralOptions::Targets targets;
        targets.setAntiAliasing = [&antiAliasing](std::uint8_t method) { antiAliasing = method; };
        targets.getAntiAliasing = [&antiAliasing] { return antiAliasing; };
        targets.setBackgroundColor = [](const zolt::Color3f&) {};
        targets.cameraController = std::make_shared<CameraController>();
        targets.getViewLayout = [] { return std::vector<ViewareaLook>(); };
        targets.applyViewLayout = [](const std::vector<ViewareaLook>&) {};
        const std::string expected = Bytes()
                                         .Add(std::int32_t{2})
                                         .Byte(c.antiAliasing)
                                         .Byte(c.white)
                                         .Add(c.sensitivity)
                                         .Byte(c.optimized)
                                         .Byte(c.shortcuts)
                                         .Byte(c.layout)
                                         .str();

        GeneralOptions written(targets, GeneralLook());
        written.SetAntiAliasing(c.antiAliasing);
        written.SetWhiteBackground(c.white);
        written.SetMouseSensitivity(c.sensitivity);
        written.SetOptimizedRendering(c.optimized);
        written.SetShortcutsEnabled(c.shortcuts);
        written.SetViewLayout(c.layout);
        written.Save();
        EXPECT_EQ(test::ReadFileBytes(link.Path("options.bin")), expected);

        antiAliasing = 0;
        targets.cameraController = std::make_shared<CameraController>();
        GeneralOptions read(targets, GeneralLook());
        ASSERT_TRUE(read.Load());
        EXPECT_EQ(read.GetAntiAliasing(), c.antiAliasing);
        EXPECT_EQ(read.IsWhiteBackground(), c.white);
        EXPECT_EQ(read.GetMouseSensitivity(), c.sensitivity);
        EXPECT_EQ(read.IsOptimizedRendering(), c.optimized);
        EXPECT_EQ(read.AreShortcutsEnabled(), c.shortcuts);
        EXPECT_EQ(read.GetViewLayout(), c.layout);
    }
}

// "window.bin": version 0, then x, y, width, height (signed 32-bit), maximized and three bytes of padding.
// A stored record opens the window (its parameters); what is written is the record of the window as it
// is, which follows the window's moves and resizes (StartUpTest), here the defaults without one.
TEST(StoredFiles, WindowFile)
{
    struct Case {
        const char* what;
        bool stored;
        std::int32_t x, y, width, height;
        std::uint8_t maximized;
    };
    const Case cases[] = {
        {"defaults, written", false, 100, 100, 1600, 700, 0},
        {"moved left of the screen, maximized", true, -20, 30, 900, 500, 1},
        {"large", true, 1920, 0, 3840, 2100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::RecordingEngineLink link;
        const std::string bytes = Bytes()
                                      .Add(std::int32_t{0})
                                      .Add(c.x)
                                      .Add(c.y)
                                      .Add(c.width)
                                      .Add(c.height)
                                      .Byte(c.maximized)
                                      .Byte(0)
                                      .Byte(0)
                                      .Byte(0)
                                      .str();
        WindowManager manager;
        if (!c.stored) {
            manager.Save();
            EXPECT_EQ(test::ReadFileBytes(link.Path("window.bin")), bytes);
            continue;
        }
        test::WriteFileBytes(link.Path("window.bin"), bytes);
        ASSERT_TRUE(manager.Load());
        const qor::Window::InitParameters& parameters = manager.GetParameters();
        EXPECT_EQ(parameters.position, glm::ivec2(c.x, c.y));
        EXPECT_EQ(parameters.resolution, glm::uvec2(c.width, c.height));
        EXPECT_EQ(parameters.maximized, c.maximized != 0);
    }
}

// "AnimationSequence01.json": an array with one [time, {"position", "target", "up"}] element per key in
// key order, numbers as "%f" writes them, vectors as "x, y, z", indented by four spaces.
TEST(StoredFiles, CameraKeyFrameFile)
{
    struct Key {
        float time;
        Camera::Pose pose;
        std::string timeText, position, target, up;
    };
    const auto pose = [](glm::vec3 target, glm::vec3 position, glm::vec3 up) {
        Camera::Pose p;
        p.target = target;
        p.position = position;
        p.up = up;
        return p;
    };
    const Key origin{0.0f, pose({0, 0, 0}, {2, 2, 2}, {0, 1, 0}), "0.000000", "2.000000, 2.000000, 2.000000",
                     "0.000000, 0.000000, 0.000000", "0.000000, 1.000000, 0.000000"};
    const Key later{2.5f, pose({1, -2, 3.25f}, {-4, 5.5f, -6}, {0, 0, 1}), "2.500000", "-4.000000, 5.500000, -6.000000",
                    "1.000000, -2.000000, 3.250000", "0.000000, 0.000000, 1.000000"};
    struct Case {
        const char* what;
        std::vector<Key> added;   // in the order the keys are added
        std::vector<Key> stored;  // in key order
    };
    const Case cases[] = {
        {"no keys", {}, {}},
        {"one key", {origin}, {origin}},
        {"keys added out of order", {later, origin}, {origin, later}},
    };
    test::FreshDirectory directory;
    const std::string path = directory.Path() + "AnimationSequence01.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = "[";
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            const Key& key = c.stored[i];
            expected += std::string(i ? "," : "") + "\n    [\n        \"" + key.timeText +
                        "\",\n        {\n            \"position\": \"" + key.position +
                        "\",\n            \"target\": \"" + key.target + "\",\n            \"up\": \"" + key.up +
                        "\"\n        }\n    ]";
        }
        expected += c.stored.empty() ? "]" : "\n]";

        modules::internal::CameraKeyframes keys;
        for (const Key& key : c.added) keys.AddKeyframe(key.time, key.pose);
        ASSERT_TRUE(modules::internal::SaveCameraKeyframes(path, keys));
        EXPECT_EQ(test::ReadFileBytes(path), expected);

        modules::internal::CameraKeyframes read;
        std::string error;
        ASSERT_TRUE(modules::internal::LoadCameraKeyframes(path, read, error)) << error;
        ASSERT_EQ(read.keyframes.size(), c.stored.size());
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(read.keyframes[i].time, c.stored[i].time);
            EXPECT_EQ(read.keyframes[i].value.position, c.stored[i].pose.position);
            EXPECT_EQ(read.keyframes[i].value.target, c.stored[i].pose.target);
            EXPECT_EQ(read.keyframes[i].value.up, c.stored[i].pose.up);
        }
    }
}

// A gadget's state file: no file gives the defaults' bytes; a file of the documented layout is read
// whole and written back byte for byte.
class GadgetStateFiles : public ::testing::Test {
protected:
    template <typename MakeGadget>
    void ExpectRoundTrips(const std::string& file, const std::optional<std::string>& stored, const std::string& expected,
                          const MakeGadget& makeGadget)
    {
        std::filesystem::remove(link.Path(file));
        if (stored) test::WriteFileBytes(link.Path(file), *stored);
        const std::shared_ptr<Gadget> gadget = makeGadget();
        gadget->Initialize();
        std::filesystem::remove(link.Path(file));
        ASSERT_TRUE(gadget->SaveState());
        EXPECT_EQ(test::ReadFileBytes(link.Path(file)), expected);
    }

    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
    test::Recorders recorders;
};

class GeometryStandIn : public Resource {
public:
    GeometryStandIn() : Resource("shapes/cube", "GeometryResource") {}
    // No renderer: without a view nothing is added to a scene.
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<modules::GeometryGadget>(this, nullptr); }
};

// "GeometryResourceState<view>.bin" (the mesh gadget's file has the same layout).
TEST_F(GadgetStateFiles, GeometryGadget)
{
    const testing::GeometryStateBytes distinct = testing::DistinctGeometryState();
    testing::GeometryStateBytes points;
    points.drawingMode = 0;
    points.pointSize = 1.5f;
    points.matcapIndex = 0;
    struct Case {
        const char* what;
        std::optional<testing::GeometryStateBytes> stored;
        testing::GeometryStateBytes expected;
    };
    const Case cases[] = {{"defaults", std::nullopt, {}}, {"every field changed", distinct, distinct},
                          {"points, first matcap", points, points}};
    GeometryStandIn resource;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> stored = c.stored ? std::optional<std::string>(c.stored->str()) : std::nullopt;
        ExpectRoundTrips("GeometryResourceState0.bin", stored, c.expected.str(), [&] { return resource.CreateGadget(); });
    }
}

// "ImageResourceState<view>.bin".
TEST_F(GadgetStateFiles, ImageGadget)
{
    testing::ImageStateBytes distinct;
    distinct.base = {false, {4, 5, 0}, {0, 0, 0, 1}, {0.5f, 0.5f, 1}};
    distinct.fitToViewport = false;
    distinct.keepAspectRatio = false;
    distinct.nearestFiltering = true;
    distinct.mirror = {true, false};
    distinct.channels = {false, true, false, true};
    distinct.offsets = {0.1f, 0.2f, 0.3f, 0.4f};
    distinct.multipliers = {2, 3, 4, 5};
    distinct.programFlag = true;
    distinct.useTransform = true;
    distinct.colourTransformation = true;
    testing::ImageStateBytes mirroredY;
    mirroredY.mirror = {false, true};
    mirroredY.channels = {true, false, true, false};
    struct Case {
        const char* what;
        std::optional<testing::ImageStateBytes> stored;
        testing::ImageStateBytes expected;
    };
    const Case cases[] = {{"defaults", std::nullopt, {}}, {"every field changed", distinct, distinct},
                          {"mirrored in y, red and blue", mirroredY, mirroredY}};
    // No texture: the resource and its gadgets exist all the same.
    modules::ImageResource resource{"pictures/left", nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> stored = c.stored ? std::optional<std::string>(c.stored->str()) : std::nullopt;
        ExpectRoundTrips("ImageResourceState0.bin", stored, c.expected.str(), [&] { return resource.CreateGadget(); });
    }
}

}  // namespace
}  // namespace nevo
