/*
 * Checks how GeneralOptions reads, validates, applies and writes options.bin, and how its layout
 * choice reshapes a list of views. The fixture supplies callbacks and a camera controller, so a
 * setting that reaches its target shows up in the fixture's own fields, while the file is compared
 * byte by byte with one built by OptionsFile. Most tests follow the same path: write a file or
 * start without one, construct the options, load or call setters, then save. The dirty state links
 * these steps, since Save leaves the file alone when nothing is marked as changed.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/CameraController.h"
#include "NEVO/GeneralOptions.h"
#include "NevoTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo {
namespace {

using testing::Bytes;
using utils::testing::ScopedLogCapture;

// Stands in for the render system and the view control.
class GeneralOptionsTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture by pointer, so the returned options must not outlive the
    // test. Options made later in the same test share the same fields and controller, and values
    // set through earlier ones are still there.
    std::unique_ptr<GeneralOptions> MakeOptions(const GeneralLook& look = GeneralLook())
    {
        GeneralOptions::Targets targets;
        targets.setAntiAliasing = [this](std::uint8_t method) { antiAliasing = method; };
        targets.getAntiAliasing = [this]() { return antiAliasing; };
        targets.setBackgroundColor = [this](const zolt::Color3f& color) { background = color; };
        targets.cameraController = controller;
        targets.getViewLayout = [this]() { return views; };
        targets.applyViewLayout = [this](const std::vector<ViewareaLook>& applied) { views = applied; };
        return std::make_unique<GeneralOptions>(targets, look);
    }

    // A file that cannot be opened gives an empty string, the same as an empty file, so a test
    // that cares about the difference has to ask FileExists.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream file(link.Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a following Load opens it.
        std::ofstream(link.Path(name), std::ios::binary) << bytes;
    }

    testing::RecordingEngineLink link;
    std::shared_ptr<CameraController> controller = std::make_shared<CameraController>();
    std::uint8_t antiAliasing = 0;
    zolt::Color3f background{0.0f, 0.0f, 0.0f};
    std::vector<ViewareaLook> views;
};

// Thirteen bytes: the version word 2 in bytes 0 to 3, anti-aliasing in 4, white background in 5,
// the sensitivity float in 6 to 9, then optimized rendering, shortcuts and layout in 10, 11 and
// 12.
Bytes OptionsFile(std::uint8_t antiAliasing, std::uint8_t white, float sensitivity, std::uint8_t optimized,
                  std::uint8_t shortcuts, std::uint8_t layout)
{
    Bytes bytes;
    bytes.Add(std::int32_t(2)).Byte(antiAliasing).Byte(white).Add(sensitivity).Byte(optimized).Byte(shortcuts).Byte(layout);
    return bytes;
}

TEST_F(GeneralOptionsTest, FirstRunWritesThirteenBytesOfDefaults)
{
    GeneralLook look;
    // Differs from the default look, so the 0 expected in the shortcuts byte can only come from
    // the look that was passed in.
    look.keyShortcutsEnabled = false;
    auto options = MakeOptions(look);
    EXPECT_FALSE(options->FileExists());
    EXPECT_FALSE(options->Load());
    EXPECT_TRUE(options->IsDirty());
    options->Save();
    EXPECT_FALSE(options->IsDirty());
    EXPECT_EQ(ReadFile("options.bin"), OptionsFile(0, 0, 0.5f, 1, 0, 0).str());
    EXPECT_TRUE(options->FileExists());
}

TEST_F(GeneralOptionsTest, StoredValuesGoThroughTheSetters)
{
    // Every field differs from its default (0, 0, 0.5, 1, 1, 0), so a value that Load failed to
    // pass on would be noticed.
    WriteFile("options.bin", OptionsFile(5, 1, 1.0f, 0, 0, 3).str());
    auto options = MakeOptions();
    EXPECT_TRUE(options->Load());
    EXPECT_EQ(antiAliasing, 5);
    EXPECT_TRUE(options->IsWhiteBackground());
    EXPECT_FLOAT_EQ(controller->GetCameraSensitivity(), 1.0f);
    EXPECT_FALSE(options->IsOptimizedRendering());
    EXPECT_FALSE(options->AreShortcutsEnabled());
    EXPECT_EQ(options->GetViewLayout(), 3);
    EXPECT_TRUE(views.empty()) << "the stored layout reshapes nothing by itself";
    options->Save();
    EXPECT_EQ(ReadFile("options.bin"), OptionsFile(5, 1, 1.0f, 0, 0, 3).str());
}

// Another build's file stays until the user changes a setting; then it is written in this version.
TEST_F(GeneralOptionsTest, OtherVersionKeepsDefaultsAndIsOverwrittenOnceASettingChanges)
{
    // Read with the present layout, these bytes would not match version 2; the 3 and the 1 are
    // non-default values that must not reach the anti-aliasing or the white background.
    Bytes old;
    old.Add(std::int32_t(1)).Byte(3).Byte(1);
    WriteFile("options.bin", old.str());
    auto options = MakeOptions();
    // True although no value was taken from the file: the result does not tell whether the
    // settings were applied.
    EXPECT_TRUE(options->Load());
    EXPECT_EQ(antiAliasing, 0);
    EXPECT_FALSE(options->IsWhiteBackground());
    options->Save();
    EXPECT_EQ(ReadFile("options.bin"), old.str());
    options->SetShortcutsEnabled(false);
    options->Save();
    EXPECT_EQ(ReadFile("options.bin"), OptionsFile(0, 0, 0.5f, 1, 0, 0).str());
}

TEST_F(GeneralOptionsTest, DamagedFieldsKeepTheirValuesWithAWarning)
{
    const float nan = std::nanf("");
    // The body is what Load reads and saved is what Save must write afterwards. Only the damaged
    // field falls back: anti-aliasing 6 becomes 0 while the 1, 0.25, 0, 0 and 4 beside it are
    // taken over.
    struct Case {
        const char* what;
        std::string body;
        std::string saved;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"anti-aliasing above 5", OptionsFile(6, 1, 0.25f, 0, 0, 4).str(), OptionsFile(0, 1, 0.25f, 0, 0, 4).str(),
         {"options.bin: anti-aliasing method 6 is above 5; keeping the current value"}},
        {"layout above 4", OptionsFile(2, 1, 0.25f, 0, 0, 5).str(), OptionsFile(2, 1, 0.25f, 0, 0, 0).str(),
         {"options.bin: view layout 5 is above 4; keeping the current value"}},
        {"NaN sensitivity", OptionsFile(2, 1, nan, 0, 0, 4).str(), OptionsFile(2, 1, 0.5f, 0, 0, 4).str(),
         {"options.bin: mouse sensitivity is not a finite number; keeping the current value"}},
        {"infinite sensitivity", OptionsFile(2, 1, INFINITY, 0, 0, 4).str(), OptionsFile(2, 1, 0.5f, 0, 0, 4).str(),
         {"options.bin: mouse sensitivity is not a finite number; keeping the current value"}},
        {"huge sensitivity", OptionsFile(2, 1, 3e38f, 0, 0, 4).str(), OptionsFile(2, 1, 0.5f, 0, 0, 4).str(),
         {"options.bin: mouse sensitivity is not a number from 0 to 1000000; keeping the current value"}},
        {"negative sensitivity", OptionsFile(2, 1, -1.0f, 0, 0, 4).str(), OptionsFile(2, 1, 0.5f, 0, 0, 4).str(),
         {"options.bin: mouse sensitivity is not a number from 0 to 1000000; keeping the current value"}},
        {"flag byte 7", OptionsFile(2, 7, 0.25f, 0, 0, 4).str(), OptionsFile(2, 0, 0.25f, 0, 0, 4).str(),
         {"options.bin: white background holds 7 instead of 0 or 1; keeping the current value"}},
    };
    for (const Case& c : cases) {
        // Anti-aliasing and the controller belong to the fixture and outlast each case's options,
        // so they are put back to the values a refused field is expected to keep.
        antiAliasing = 0;
        controller->SetMouseSensitivity(0.5f);
        WriteFile("options.bin", c.body);
        auto options = MakeOptions();
        // Capturing starts after construction, so the list holds only what Load logs.
        ScopedLogCapture log;
        options->Load();
        std::vector<std::string> warnings;
        for (const auto& logged : log.Messages()) {
            EXPECT_EQ(logged.type, ulog::Type::Warning);
            EXPECT_EQ(logged.caller, "nevo::GeneralOptions::Import");
            warnings.push_back(logged.message);
        }
        EXPECT_EQ(warnings, c.warnings) << c.what;
        // Body and saved bytes differ in every case, so a refused field must leave the options
        // dirty or this Save would not replace the file.
        options->Save();
        EXPECT_EQ(ReadFile("options.bin"), c.saved) << c.what;
    }
}

TEST_F(GeneralOptionsTest, WhiteBackgroundKeepsTheLookColour)
{
    GeneralLook look;
    look.background = "FF8000";
    auto options = MakeOptions(look);
    // The constructor has already sent the look's colour to the target: FF is 1.0 and 80 is
    // 128/255, about 0.502.
    EXPECT_EQ(background.r, 1.0f);
    EXPECT_NEAR(background.g, 128.0f / 255.0f, 1e-6f);
    options->Save();
    options->SetWhiteBackground(true);
    EXPECT_TRUE(options->IsDirty());
    // Blue tells the two colours apart, being 0 in the look and 1 in white. GetBackgroundColor
    // still answers with the look's 255, 128, 0, which is what switching white off returns to.
    EXPECT_EQ(background.b, 1.0f);
    EXPECT_EQ(options->GetBackgroundColor().r, 255);
    EXPECT_EQ(options->GetBackgroundColor().g, 128);
    EXPECT_EQ(options->GetBackgroundColor().b, 0);
    options->SetWhiteBackground(false);
    EXPECT_EQ(background.b, 0.0f);
}

TEST_F(GeneralOptionsTest, SettersMarkDirtyOnlyOnChange)
{
    auto options = MakeOptions();
    // Clears the dirty mark that new options start with; the three setters below then repeat the
    // values already held.
    options->Save();
    options->SetOptimizedRendering(true);
    options->SetShortcutsEnabled(true);
    options->SetWhiteBackground(false);
    EXPECT_FALSE(options->IsDirty());
    options->SetMouseSensitivity(0.5f);
    EXPECT_TRUE(options->IsDirty()) << "sensitivity marks dirty every time";
    options->Save();
    // Both values are above their limits of 5 and 4, so they are refused without reaching the
    // target or marking anything dirty.
    options->SetAntiAliasing(9);
    options->SetViewLayout(7);
    EXPECT_FALSE(options->IsDirty());
    EXPECT_EQ(antiAliasing, 0);
}

// Expected relative parts of a view's position and size.
struct Rect {
    float x, y, w, h;
};

TEST_F(GeneralOptionsTest, ReshapeViewLooksByChoiceAndListLength)
{
    struct Case {
        std::uint8_t choice;
        std::size_t before;
        std::vector<Rect> rects;
    };
    // The lists shrink (3 to 1, 3 to 2), grow (1 to 3, 1 to 4) and start empty (0 to 2), where
    // there is no first view to copy.
    const Case cases[] = {
        {1, 3, {{0, 0, 1, 1}}},
        {2, 3, {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}}},
        {2, 0, {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}}},
        {3, 1, {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
        {4, 1, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        views.clear();
        for (std::size_t i = 0; i < c.before; ++i) {
            ViewareaLook view;
            // Grid mode and the number of resource looks both encode the index, which shows later
            // whether a view was kept or copied. The odd position, with 7 and 3 pixels, must be
            // replaced entirely.
            view.gridMode = static_cast<std::int32_t>(i + 1);
            view.position = {{0.3f, 7.0f}, {0.1f, 3.0f}};
            view.resourceLooks.resize(i + 1);
            views.push_back(view);
        }
        auto options = MakeOptions();
        options->SetViewLayout(c.choice);
        EXPECT_TRUE(options->IsDirty());
        ASSERT_EQ(views.size(), c.rects.size()) << int(c.choice);
        for (std::size_t i = 0; i < views.size(); ++i) {
            const ViewareaLook& view = views[i];
            const Rect& r = c.rects[i];
            EXPECT_EQ(view.position.x.relative, r.x);
            EXPECT_EQ(view.position.y.relative, r.y);
            EXPECT_EQ(view.size.width.relative, r.w);
            EXPECT_EQ(view.size.height.relative, r.h);
            EXPECT_EQ(view.position.x.pixels + view.position.y.pixels + view.size.width.pixels +
                          view.size.height.pixels,
                      0.0f);
            // With choice 4 and one view before, view 0 keeps grid mode 1 and its one resource
            // look; views 1 to 3 copy the grid mode but carry no resource looks. From an empty
            // list the grid mode is the default 0.
            if (i < c.before) {
                EXPECT_EQ(view.gridMode, static_cast<std::int32_t>(i + 1)) << "kept views keep their settings";
                EXPECT_EQ(view.resourceLooks.size(), i + 1);
            } else {
                EXPECT_EQ(view.gridMode, c.before ? 1 : 0) << "copies of the first view";
                EXPECT_TRUE(view.resourceLooks.empty());
            }
        }
    }
    // Choice 0 leaves the list alone: three views remain and the hand-set 0.25 is not
    // recalculated.
    views.assign(3, ViewareaLook());
    views[1].position.x.relative = 0.25f;
    auto none = MakeOptions();
    none->SetViewLayout(0);
    EXPECT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].position.x.relative, 0.25f);
}

TEST_F(GeneralOptionsTest, StoredLayoutDecidesTheViewsAtStartUp)
{
    WriteFile("options.bin", OptionsFile(0, 0, 0.5f, 1, 1, 1).str());
    auto options = MakeOptions();
    options->Load();
    std::vector<ViewareaLook> stored(2);
    stored[1].axesVisible = false;
    // Load only remembers the choice; the caller's own list changes here, from two views to the
    // single full-width one of layout 1.
    options->ReshapeViewLooks(stored);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].size.width.relative, 1.0f);
}

TEST_F(GeneralOptionsTest, SaveThatCannotWriteStillClearsDirty)
{
    auto options = MakeOptions();
    // A directory of that name keeps the file from being opened for writing, and FileExists does
    // not count it as the file. As dirty is cleared all the same, a later Save does not try again
    // until something marks the options dirty.
    std::filesystem::create_directory(link.Path("options.bin"));  // a directory where the file belongs
    options->Save();
    EXPECT_FALSE(options->IsDirty());
    EXPECT_FALSE(options->FileExists());
}

}  // namespace
}  // namespace nevo
