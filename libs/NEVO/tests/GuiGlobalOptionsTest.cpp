/*
 * Drives the global options panel as a user would and checks what reaches GeneralOptions, its file
 * and the engine. The fixture builds the options over lambdas that append a line to calls, so
 * tests compare engine calls and their order as plain text. A test finds a control by its row
 * number and changes it through the toolkit; the change goes on to the options and from there to a
 * target. Settle() comes before a check for pending changes wherever earlier setters could have
 * left some behind.
 */
#include "NEVO/gui/GuiGlobalOptions.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/CameraController.h"
#include "NEVO/GeneralOptions.h"
#include "GuiElementTestSupport.h"
#include "NevoTestSupport.h"
#include "PanelTestSupport.h"

namespace nevo {
namespace {

// The panel over options whose targets are recorded; the options file goes to a fresh directory.
class GuiGlobalOptionsTest : public testing::PanelGui {
protected:
    void SetUp() override {
        PanelGui::SetUp();
        GeneralOptions::Targets targets;
        // Kept for the getter below as well as recorded. Without std::to_string the 8-bit value
        // would be appended as a character, not as digits.
        targets.setAntiAliasing = [this](std::uint8_t method) {
            antiAliasing = method;
            calls.push_back("anti-aliasing " + std::to_string(method));
        };
        targets.getAntiAliasing = [this] { return antiAliasing; };
        // Red alone tells the two colours apart, so the look's own background must have a red
        // other than 1.0.
        targets.setBackgroundColor = [this](const zolt::Color3f& colour) {
            calls.push_back(colour.r == 1.0f ? "white background" : "look background");
        };
        targets.cameraController = controller;
        targets.showLayoutChooser = [this] { calls.push_back("show layout chooser"); };
        targets.requestShaderReload = [this] { calls.push_back("reload shaders"); };
        options = std::make_unique<GeneralOptions>(targets, GeneralLook());
    }

    // Stores the options as they are, so that the next change is the only one pending.
    void Settle() {
        options->Save();
        calls.clear();
    }

    CEGUI::Window* Control(const GuiGlobalOptions& panel, int row) const {
        return panel.GetContent()->getChild("generated_element_" + std::to_string(row))->getChild("dynamic_control");
    }
    // The list sits one level deeper than the other controls. The cast is unchecked, so the row
    // must be one that holds a list, such as ANTI_ALIASING.
    daxo::Combobox* List(const GuiGlobalOptions& panel, int row) const {
        return static_cast<daxo::Combobox*>(Control(panel, row)->getChild("combo_element"));
    }
    CEGUI::ToggleButton* Box(const GuiGlobalOptions& panel, int row) const {
        return static_cast<CEGUI::ToggleButton*>(Control(panel, row));
    }

    testing::RecordingEngineLink link;
    std::shared_ptr<CameraController> controller = std::make_shared<CameraController>();
    std::uint8_t antiAliasing = 0;
    std::vector<std::string> calls;
    // Declared last and so destroyed first: the targets it was given write to calls and
    // antiAliasing through the fixture.
    std::unique_ptr<GeneralOptions> options;
};

// Rows count from the top of the panel and become part of window names: ANTI_ALIASING is 4, so its
// control lies under "generated_element_4". A new option in between shifts the numbers after it.
const int WHITE_BACKGROUND = 0, SENSITIVITY = 1, OPTIMIZED = 2, SHORTCUTS = 3, ANTI_ALIASING = 4, LAYOUT = 5,
          SHADERS = 6;

TEST_F(GuiGlobalOptionsTest, ShowsEveryOptionInOrderWithoutWritingAnyBack) {
    options->SetWhiteBackground(true);
    options->SetShortcutsEnabled(false);
    options->SetOptimizedRendering(false);
    options->SetAntiAliasing(5);
    options->SetMouseSensitivity(0.25f);
    Settle();
    const std::string stored = test::ReadFileBytes(link.Path("options.bin"));

    GuiGlobalOptions panel(*options);
    EXPECT_FALSE(options->IsDirty());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(test::ReadFileBytes(link.Path("options.bin")), stored);

    EXPECT_EQ(panel.GetWindow()->getChild("panel_header")->getChild("lab_title")->getText(), "Global Options");
    EXPECT_EQ(panel.GetContent()->getType(), "DarkNevo/ArrayPanel");
    EXPECT_EQ(Box(panel, WHITE_BACKGROUND)->getText(), "White background");
    EXPECT_TRUE(Box(panel, WHITE_BACKGROUND)->isSelected());
    EXPECT_FLOAT_EQ(static_cast<CEGUI::Slider*>(Control(panel, SENSITIVITY))->getCurrentValue(), 0.25f);
    EXPECT_EQ(Control(panel, SENSITIVITY)->getParent()->getChild("dynamic_label")->getText(), "Mouse sensitivity");
    EXPECT_EQ(Control(panel, ANTI_ALIASING)->getParent()->getChild("dynamic_label")->getText(), "Anti-aliasing");
    EXPECT_EQ(Box(panel, OPTIMIZED)->getText(), "Optimized rendering");
    EXPECT_FALSE(Box(panel, OPTIMIZED)->isSelected());
    EXPECT_EQ(Box(panel, SHORTCUTS)->getText(), "Enable Shortcuts");
    EXPECT_FALSE(Box(panel, SHORTCUTS)->isSelected());
    EXPECT_EQ(List(panel, ANTI_ALIASING)->GetTextOfSelected(), "FXAA");
    // The backslash keeps the toolkit's markup off the key name; the button shows "[Tab]".
    EXPECT_EQ(Control(panel, LAYOUT)->getText(), "Select layout \\[Tab]");
    EXPECT_EQ(Control(panel, SHADERS)->getText(), "Reload shaders \\[R]");
}

TEST_F(GuiGlobalOptionsTest, EachToggleMarksTheOptionsChangedAndReachesTheirFile) {
    GuiGlobalOptions panel(*options);
    struct Case {
        int row;
        bool (GeneralOptions::*read)() const;
        // Offset in the file: 4 version bytes and 1 for anti-aliasing put the white background at
        // 5; sensitivity fills 6 to 9, which leaves 10 and 11 for the other two.
        std::size_t fileByte;
    };
    // "options.bin": version (4 bytes), anti-aliasing, white background, sensitivity (4), optimized,
    // shortcuts, layout.
    const Case cases[] = {
        {WHITE_BACKGROUND, &GeneralOptions::IsWhiteBackground, 5},
        {OPTIMIZED, &GeneralOptions::IsOptimizedRendering, 10},
        {SHORTCUTS, &GeneralOptions::AreShortcutsEnabled, 11},
    };
    for (const Case& c : cases) {
        // Two rounds flip the box and flip it back, so both directions are covered whatever the
        // option starts as.
        for (int toggle = 0; toggle < 2; ++toggle) {
            Settle();
            const bool before = ((*options).*c.read)();
            Box(panel, c.row)->setSelected(!before);
            EXPECT_EQ(((*options).*c.read)(), !before) << c.row;
            EXPECT_TRUE(options->IsDirty()) << c.row;
            options->Save();
            // The file holds the new value, the opposite of before. A file that is too short makes
            // at() throw.
            EXPECT_EQ(test::ReadFileBytes(link.Path("options.bin")).at(c.fileByte), before ? '\0' : '\x01') << c.row;
        }
    }
}

TEST_F(GuiGlobalOptionsTest, WhiteBackgroundReachesTheRenderSystemAtOnce) {
    GuiGlobalOptions panel(*options);
    Settle();
    Box(panel, WHITE_BACKGROUND)->setSelected(true);
    Box(panel, WHITE_BACKGROUND)->setSelected(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"white background", "look background"}));
}

TEST_F(GuiGlobalOptionsTest, AntiAliasingItemsPassTheirMethod) {
    GuiGlobalOptions panel(*options);
    auto* list = List(panel, ANTI_ALIASING);
    ASSERT_EQ(list->getItemCount(), 6u);
    const char* const texts[] = {"Off", "MSAA 2x", "MSAA 4x", "MSAA 8x", "MSAA 16x", "FXAA"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list->getListboxItemFromIndex(i)->getText(), texts[i]);
    }
    Settle();
    // The recorded method starts at 0, so 5 comes first; that makes choosing 0 afterwards a real
    // change too.
    testing::GuiTest::ChooseItem(list, 5);
    testing::GuiTest::ChooseItem(list, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"anti-aliasing 5", "anti-aliasing 0"}));
    EXPECT_TRUE(options->IsDirty());
}

// The slider stops at its maximum while the option keeps 1000. If the panel wrote the shown value
// back, merely opening it would lower the stored sensitivity.
TEST_F(GuiGlobalOptionsTest, SensitivityOutsideTheSliderShowsClampedAndIsWrittenOnlyByTheUser) {
    options->SetMouseSensitivity(1000.0f);
    Settle();
    GuiGlobalOptions panel(*options);
    auto* slider = static_cast<CEGUI::Slider*>(Control(panel, SENSITIVITY));
    EXPECT_FLOAT_EQ(slider->getCurrentValue(), slider->getMaxValue());
    EXPECT_FLOAT_EQ(options->GetMouseSensitivity(), 1000.0f);
    EXPECT_FALSE(options->IsDirty());

    slider->setCurrentValue(0.5f);
    EXPECT_FLOAT_EQ(options->GetMouseSensitivity(), 0.5f);
    EXPECT_TRUE(options->IsDirty());
}

TEST_F(GuiGlobalOptionsTest, ButtonsCallTheEngineCommands) {
    GuiGlobalOptions panel(*options);
    Settle();
    testing::GuiTest::Click(Control(panel, LAYOUT));
    testing::GuiTest::Click(Control(panel, SHADERS));
    EXPECT_EQ(calls, (std::vector<std::string>{"show layout chooser", "reload shaders"}));
    EXPECT_FALSE(options->IsDirty());
}

TEST_F(GuiGlobalOptionsTest, ChangesAnnounceNoResourceChange) {
    // Nothing is cleared first, so building the panel counts too: neither that nor the change may
    // leave a notification.
    GuiGlobalOptions panel(*options);
    Box(panel, OPTIMIZED)->setSelected(false);
    EXPECT_TRUE(link.notifications.empty());
}

TEST_F(GuiGlobalOptionsTest, WithoutARunningEngineThePanelStaysEmpty) {
    // Built without options. The content window must still exist, as its children are counted
    // through the pointer, but it has no rows.
    GuiGlobalOptions panel;
    EXPECT_EQ(panel.GetContent()->getChildCount(), 0u);
}

}  // namespace
}  // namespace nevo
