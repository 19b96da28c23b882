#include <cmath>
#include <filesystem>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "DAXO/src/Editbox.h"
#include "DAXO/src/Spinner.h"
#include "DAXO/src/StatusIcon.h"
#include "DAXO/src/WaitCircle.h"
#include "GuiWindowTest.h"

namespace daxo::testing {
namespace {

using WidgetsDrawTest = GuiWindowTest;

const Rgba BLACK{0, 0, 0, 255};

// Every library widget drawn once with the skin over a black frame, with a few predicted pixels.
TEST_F(WidgetsDrawTest, DrawsEveryLibraryWidgetWithTheSkin) {
    ASSERT_TRUE(Resize(320, 240));
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();

    // An array panel in a dark blue with two colour rectangles: padding 4, spacing 2, 16 pixels each.
    auto* panel = dynamic_cast<ArrayPanel*>(Add("DarkNevo/ArrayPanel", "", 10, 10, 100, 10));
    ASSERT_NE(panel, nullptr);
    panel->setProperty("Color", "FF203040");
    panel->SetPadding(4);
    panel->SetElementSpacing(2);
    for (const char* colour : {"FFFF0000", "FF0000FF"}) {
        CEGUI::Window* rect = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ColorRect");
        rect->setHeight(CEGUI::UDim(0, 16));
        rect->setProperty("Color", colour);
        panel->addChild(rect);
    }

    // An edit box with its whole text selected, and a spinner holding 12.
    auto* edit = dynamic_cast<Editbox*>(Add("DarkNevo/Editbox", "Measured cloud", 10, 70, 150, 24));
    ASSERT_NE(edit, nullptr);
    edit->activate();
    gui_->OnKeyDown(GLFW_KEY_LEFT_CONTROL, 0, false);
    gui_->OnKeyDown(GLFW_KEY_A, GLFW_MOD_CONTROL, false);
    gui_->OnKeyUp(GLFW_KEY_A, GLFW_MOD_CONTROL);
    gui_->OnKeyUp(GLFW_KEY_LEFT_CONTROL, 0);
    ASSERT_EQ(edit->getSelectionLength(), edit->getText().length());
    auto* spinner = dynamic_cast<Spinner*>(Add("DarkNevo/Spinner", "", 10, 110, 100, 24));
    ASSERT_NE(spinner, nullptr);
    spinner->setCurrentValue(12);

    // A wait circle as made and one turned by half a turn; status icons in their four states.
    auto* upright = dynamic_cast<WaitCircle*>(Add("DarkNevo/WaitCircle", "", 10, 150, 32, 32));
    auto* turned = dynamic_cast<WaitCircle*>(Add("DarkNevo/WaitCircle", "", 60, 150, 32, 32));
    ASSERT_TRUE(upright && turned);
    turned->update(static_cast<float>(M_PI / 10.0));
    const StatusIcon::Status statuses[] = {StatusIcon::None, StatusIcon::Waiting, StatusIcon::Success,
                                           StatusIcon::Failure};
    for (int i = 0; i < 4; ++i) {
        auto* icon = dynamic_cast<StatusIcon*>(Add("DarkNevo/StatusIcon", "", 10 + 30.0f * i, 200, 18, 18));
        ASSERT_NE(icon, nullptr);
        icon->SetStatus(statuses[i]);
    }

    // A combo box with its list open and the mouse over the second item.
    auto* combo = dynamic_cast<Combobox*>(Add("DarkNevo/Combobox", "", 150, 10, 150, 24));
    ASSERT_NE(combo, nullptr);
    combo->AddValueItems({{"Rainbow", 4}, {"Thermal", 7}, {"Gray-scale", 9}});
    combo->SetSelectedByValue(7);
    combo->showDropList();
    const float itemHeight = combo->getListboxItemFromIndex(0)->getPixelSize().d_height;
    const int listTop = static_cast<int>(combo->getDropList()->getPixelPosition().d_y);
    ASSERT_EQ(listTop, 32);
    const auto rowTop = [&](int row) { return listTop + 2 + static_cast<int>(std::ceil(row * itemHeight)); };
    gui_->OnMouseMove(170.0, listTop + 2 + 1.5 * itemHeight);

    ClearWindowFrame(Size(), 0, 0, 0);
    gui_->Draw();
    const WindowFrame frame(Size());
    std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
    EXPECT_TRUE(frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/library_widgets.png"));

    // The panel: its colour in the padding and the gap, the children stacked, nothing below 52.
    EXPECT_EQ(frame.At(12, 12), (Rgba{0x20, 0x30, 0x40, 255}));
    EXPECT_EQ(frame.At(60, 22), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(60, 30), (Rgba{0x20, 0x30, 0x40, 255}));
    EXPECT_EQ(frame.At(60, 40), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(frame.At(60, 51), (Rgba{0x20, 0x30, 0x40, 255}));
    EXPECT_EQ(frame.CountDifferent(10, 52, 140, 68, BLACK), 0);

    // The edit box shows its selection (inactive: the open list took the focus), the spinner its
    // buttons and its text.
    EXPECT_GT(frame.CountNear(10, 70, 160, 94, {0x3A, 0x3A, 0x3A, 255}, 2), 200);
    EXPECT_EQ(frame.At(104, 114), (Rgba{0x45, 0x45, 0x45, 255}));
    EXPECT_GT(frame.Brightest(14, 112, 60, 132), 150);

    // The wait circle's bright end is lower left as made and upper right after half a turn.
    const auto quadrants = [&](int x, int y) {
        return std::make_pair(frame.Brightness(x, y + 16, x + 16, y + 32), frame.Brightness(x + 16, y, x + 32, y + 16));
    };
    const auto [uprightLowerLeft, uprightUpperRight] = quadrants(10, 150);
    const auto [turnedLowerLeft, turnedUpperRight] = quadrants(60, 150);
    EXPECT_GT(uprightLowerLeft, 2 * uprightUpperRight);
    EXPECT_GT(turnedUpperRight, 2 * turnedLowerLeft);

    // Status icons: nothing, the white circle, the green check, the red cross.
    EXPECT_EQ(frame.CountDifferent(10, 200, 28, 218, BLACK), 0);
    EXPECT_GT(frame.CountNear(40, 200, 58, 218, {255, 255, 255, 255}, 30), 5);
    EXPECT_GT(frame.CountNear(70, 200, 88, 218, {0x11, 0xB2, 0x52, 255}, 4), 10);
    EXPECT_GT(frame.CountNear(100, 200, 118, 218, {0xF2, 0x3C, 0x50, 255}, 4), 10);
    EXPECT_EQ(frame.CountNear(70, 200, 88, 218, {0xF2, 0x3C, 0x50, 255}, 40), 0);

    // The list items: the one under the mouse in the brighter text colour, the others in light grey.
    EXPECT_NEAR(frame.Brightest(155, rowTop(1), 295, rowTop(2)), 0xF0, 2);
    for (int row : {0, 2}) {
        EXPECT_NEAR(frame.Brightest(155, rowTop(row), 295, rowTop(row + 1)), 0xBE, 2) << row;
    }
    ExpectNoErrorsLogged();
}

}  // namespace
}  // namespace daxo::testing
