// Screenshots of a small scene taken through the running framework (the GUI toolkit and the window's
// context), read back from the PNG files.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/ToggleButton.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "NEVO/ScreenshotManager.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/Scene.h"

namespace nevo {
namespace {

// Holds a decoded picture as interleaved channel bytes, row after row without padding. After a
// failed read pixels stays empty, so check the size before calling At, which does no bounds check.
struct Png {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    // Row 0 is the top of the picture.
    std::vector<int> At(int x, int y) const
    {
        // Skips y full rows and x pixels: in a picture 96 wide with 3 channels, At(1, 1) starts at
        // (1 * 96 + 1) * 3 = 291. The cast comes first so that the product is computed in size_t.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
        return std::vector<int>(pixels.begin() + at, pixels.begin() + at + channels);
    }
};

Png ReadPng(const std::string& path)
{
    Png png;
    // The last argument 0 keeps the file's own channel count, so channels tells how many bytes one
    // pixel takes in the buffer.
    stbi_uc* data = stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 0);
    if (data != nullptr) {
        png.pixels.assign(data, data + static_cast<std::size_t>(png.width) * png.height * png.channels);
        stbi_image_free(data);
    }
    return png;
}

std::vector<std::string> FilesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    // Directory iteration has no specified order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

class ScreenshotCaptureTest : public ::testing::Test {
protected:
    // Both directories are set before Initialize, and the manager is made only once the framework
    // runs. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        shotsDirectory = state.Path() + "shots/";
        std::filesystem::create_directories(shotsDirectory);
        manager = std::make_unique<ScreenshotManager>();
        // A cube coloured by its normals in front of the camera, over a window-sized viewport.
        scene = std::make_shared<draw::Scene>(0, 0, 640, 480);
        scene->showAxes = false;
        scene->GetCamera()->SetPositionAndLookAt({0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        auto style = std::make_shared<draw::GeometryStyle>();
        style->colorSource = 4;
        scene->AddInstance(std::make_shared<draw::GeometryRenderer>(draw::GeometryName::Cube), style, 0);
    }
    void TearDown() override
    {
        // The manager goes first because its dialog consists of GUI toolkit windows, which need
        // the framework still running.
        manager.reset();
        Terminate();
    }

    // Gives null when the dialog has no child of that name or the child is of another type.
    // Callers dereference the result unchecked, so name and type must match the dialog's layout.
    template <typename Control>
    Control* Find(const char* name)
    {
        return dynamic_cast<Control*>(manager->GetDialog()->getChildRecursive(name));
    }
    // Names files through the dialog: no time stamps, the given directory and name.
    void NameFiles(const std::string& directory, const std::string& name)
    {
        Find<CEGUI::ToggleButton>("use_timestamp")->setSelected(false);
        Find<CEGUI::Editbox>("path_entry")->setText(directory);
        Find<CEGUI::Editbox>("filename_entry")->setText(name);
    }

    test::Recorders recorders;
    test::FreshDirectory state;
    // Inside the fresh directory, beside the settings file.
    std::string shotsDirectory;
    std::unique_ptr<ScreenshotManager> manager;
    std::shared_ptr<draw::Scene> scene;
};

TEST_F(ScreenshotCaptureTest, WritesAPngOfTheRequestedSizeAndBackground)
{
    struct Case {
        std::uint32_t width, height;
        int background;
        std::vector<int> corner;
    };
    // One wide and one tall picture, neither with the window's proportions. Background 1 must come
    // out white and 0 as the grey 60, 60, 60.
    const Case cases[] = {
        {96, 64, 1, {255, 255, 255}},
        {50, 120, 0, {60, 60, 60}},
    };
    for (const Case& c : cases) {
        ScreenshotSettings settings;
        settings.size = {c.width, c.height};
        settings.background = c.background;
        settings.name = shotsDirectory + "given " + std::to_string(c.background) + ".png";
        EXPECT_EQ(manager->TakeScreenshot(scene, settings), settings.name);

        // Kept beside the test program for a look.
        std::filesystem::copy_file(settings.name, "screenshot_capture_" + std::to_string(c.background) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
        const Png png = ReadPng(settings.name);
        // These are ASSERTs because the pixel lookups below would read outside the buffer if the
        // picture were missing or smaller.
        ASSERT_EQ(png.width, static_cast<int>(c.width)) << settings.name;
        ASSERT_EQ(png.height, static_cast<int>(c.height));
        ASSERT_GE(png.channels, 3);
        // A pixel this close to the corner lies outside the cube and shows the background alone;
        // the check allows one step of rounding per channel.
        const std::vector<int> corner = png.At(1, 1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(corner[i], c.corner[i], 1) << settings.name;
        // The cube fills the middle, coloured by its normal (+z faces the camera: blue ahead of red, green).
        const std::vector<int> middle = png.At(static_cast<int>(c.width / 2), static_cast<int>(c.height / 2));
        // Only the first three channels are compared: with an alpha value the vectors would differ
        // in length and the check would pass whatever the colours were.
        EXPECT_NE(std::vector<int>(middle.begin(), middle.begin() + 3), c.corner) << settings.name;
        EXPECT_GT(middle[2], middle[0]) << settings.name;
    }
    // The scene's viewport is back where it was.
    const auto& viewport = scene->GetViewport();
    EXPECT_EQ(viewport.max.x - viewport.min.x, 640);
    EXPECT_EQ(viewport.max.y - viewport.min.y, 480);
}

TEST_F(ScreenshotCaptureTest, NamesFilesByTimeAndNumbersThemWithinOneSecond)
{
    Find<CEGUI::Editbox>("path_entry")->setText(shotsDirectory);
    // Without settings the size and name come from the dialog, left untouched here except for the
    // path.
    const std::string first = manager->TakeScreenshot(scene);
    const std::string second = manager->TakeScreenshot(scene);
    ASSERT_FALSE(first.empty());
    // Both within one second: the second is numbered (unless the clock turned between them).
    const std::string stem = first.substr(shotsDirectory.size(), first.size() - shotsDirectory.size() - 4);
    // Only the length is checked, 19 characters, since the time itself is unknown; the 4 taken off
    // above is the length of ".png".
    EXPECT_EQ(stem.size(), std::string("2026_12_13_16_45_00").size()) << stem;
    // Compares the names without the extension. If the second changed between the captures, the
    // names differ by themselves and no number is expected; two files exist in either case.
    if (second.compare(0, first.size() - 4, first, 0, first.size() - 4) == 0) {
        EXPECT_EQ(second, shotsDirectory + stem + "(1).png");
    }
    const Png png = ReadPng(first);
    EXPECT_EQ(png.width, 1920);
    EXPECT_EQ(png.height, 1080);
    EXPECT_EQ(FilesIn(shotsDirectory).size(), 2u);
}

TEST_F(ScreenshotCaptureTest, NumbersNamedFilesUnlessOverwritingIsAllowed)
{
    Find<CEGUI::Editbox>("path_entry")->setText(shotsDirectory);
    NameFiles(shotsDirectory, "front");
    const auto take = [&]() { return manager->TakeScreenshot(scene); };
    // Smaller captures keep the test quick.
    manager->GetDialog()->getChildRecursive("width_entry")->setProperty("CurrentValue", "64");
    manager->GetDialog()->getChildRecursive("height_entry")->setProperty("CurrentValue", "48");

    // Each name already taken moves on to the next free number: front, front(1), front(2). Once
    // overwriting is allowed, the fourth capture goes back to front.png and no front(3) appears.
    EXPECT_EQ(take(), shotsDirectory + "front.png");
    EXPECT_EQ(take(), shotsDirectory + "front(1).png");
    EXPECT_EQ(take(), shotsDirectory + "front(2).png");
    Find<CEGUI::ToggleButton>("overwrite_allowed")->setSelected(true);
    EXPECT_EQ(take(), shotsDirectory + "front.png");
    // "front(1).png" sorts before "front.png" because '(' comes before '.' in ASCII.
    EXPECT_EQ(FilesIn(shotsDirectory), (std::vector<std::string>{"front(1).png", "front(2).png", "front.png"}));
    EXPECT_EQ(ReadPng(shotsDirectory + "front(2).png").width, 64);
}

TEST_F(ScreenshotCaptureTest, RefusesSizesItCannotTakeAndLogsWhy)
{
    // A zero in either dimension and a height beyond what a capture accepts; each must return an
    // empty name.
    for (const glm::uvec2 size : {glm::uvec2(0, 64), glm::uvec2(64, 0), glm::uvec2(64, 20000)}) {
        ScreenshotSettings settings;
        settings.size = size;
        settings.name = shotsDirectory + "refused.png";
        EXPECT_EQ(manager->TakeScreenshot(scene, settings), "");
    }
    // Asked once after the loop, so a single logged refusal satisfies it.
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ScreenshotManager::TakeScreenshot"));
    EXPECT_TRUE(FilesIn(shotsDirectory).empty());
    // A null scene is refused in the same way, with an empty name instead of a crash.
    EXPECT_EQ(manager->TakeScreenshot(nullptr, ScreenshotSettings()), "");
}

}  // namespace
}  // namespace nevo
