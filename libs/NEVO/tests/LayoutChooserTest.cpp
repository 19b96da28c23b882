#include "NEVO/LayoutChooser.h"

#include <optional>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace nevo {
namespace {

class LayoutChooserTest : public testing::PanelGui {
protected:
    LayoutChooser chooser{[this](std::uint8_t choice) { chosen.push_back(choice); }};
    std::vector<std::uint8_t> chosen;
};

TEST_F(LayoutChooserTest, IsBuiltOnFirstShowAndKeptWhileHidden) {
    EXPECT_EQ(chooser.GetWindow(), nullptr);
    EXPECT_FALSE(chooser.IsShown());
    chooser.Show(root_);
    CEGUI::Window* overlay = chooser.GetWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "over-background");
    EXPECT_EQ(overlay->getParent(), root_);
    EXPECT_TRUE(chooser.IsShown());

    chooser.Hide();
    EXPECT_FALSE(chooser.IsShown());
    EXPECT_TRUE(CEGUI::WindowManager::getSingleton().isAlive(overlay));
    chooser.Show(root_);
    EXPECT_EQ(chooser.GetWindow(), overlay);
    EXPECT_TRUE(chooser.IsShown());
}

TEST_F(LayoutChooserTest, EachButtonChoosesItsLayoutAndHidesTheOverlay) {
    struct Case {
        const char* button;
        const char* label;
        std::uint8_t layout;
    };
    const Case cases[] = {
        {"layout0", "Single View", 1},
        {"layout1", "Dual Split", 2},
        {"layout2", "B Split", 3},
        {"layout3", "Quad Split", 4},
    };
    for (const Case& c : cases) {
        chosen.clear();
        chooser.Show(root_);
        CEGUI::Window* button = chooser.GetWindow()->getChild(c.button);
        EXPECT_EQ(button->getChild("Label")->getText(), c.label);
        Click(button);
        EXPECT_EQ(chosen, std::vector<std::uint8_t>{c.layout}) << c.button;
        EXPECT_FALSE(chooser.IsShown()) << c.button;
    }
}

TEST_F(LayoutChooserTest, BackdropClickHidesWithoutAChoice) {
    chooser.Show(root_);
    context_->injectMousePosition(5, 5);
    context_->injectMouseButtonDown(CEGUI::LeftButton);
    context_->injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(chooser.IsShown());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(LayoutChooserTest, OverlayCoversTheWindowAndTakesAllMouseInput) {
    CEGUI::Window* below = Add("DarkNevo/PushButton", "below", 0, 0, 800, 600);
    chooser.Show(root_);
    // The overlay's area is shifted up by one pixel: its last row is the window's row 598.
    const float points[][2] = {{0, 0}, {400, 300}, {799, 598}, {0, 598}, {799, 0}};
    for (const auto& point : points) {
        const CEGUI::Window* hit = root_->getTargetChildAtPosition(CEGUI::Vector2f(point[0], point[1]));
        ASSERT_NE(hit, nullptr);
        EXPECT_NE(hit, below);
        EXPECT_TRUE(hit == chooser.GetWindow() || hit->isAncestor(chooser.GetWindow())) << hit->getNamePath();
    }
}

}  // namespace
}  // namespace nevo
