/*
 * Checks the overlay on which the user picks a view layout. Show builds the window tree once and
 * attaches it to the given root, and Hide only puts it out of sight. A click on one of the four
 * buttons passes that layout's number to the callback and hides the overlay; a click beside them
 * hides it without a choice. The tests drive it with mouse input, collect the callback's values in
 * a list, and compare the windows' areas and properties with expected texts.
 */
#include "NEVO/LayoutChooser.h"

#include <cmath>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace nevo {
namespace {

class LayoutChooserTest : public testing::PanelGui {
protected:
    // The callback reaches the list through the fixture. The list is declared after the chooser
    // and so constructed later, which means the callback must not run while the chooser is being
    // constructed.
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
    // Hiding keeps the windows, so the next Show returns the same overlay and pointers to its
    // buttons stay valid.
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
    // Layout numbers start at 1 and button names at 0: "layout0" chooses 1 and "layout3" chooses
    // 4.
    const Case cases[] = {
        {"layout0", "Single View", 1},
        {"layout1", "Dual Split", 2},
        {"layout2", "B Split", 3},
        {"layout3", "Quad Split", 4},
    };
    for (const Case& c : cases) {
        chosen.clear();
        // Needed for each case, because the previous click has hidden the overlay.
        chooser.Show(root_);
        CEGUI::Window* button = chooser.GetWindow()->getChild(c.button);
        EXPECT_EQ(button->getChild("Label")->getText(), c.label);
        Click(button);
        EXPECT_EQ(chosen, std::vector<std::uint8_t>{c.layout}) << c.button;
        EXPECT_FALSE(chooser.IsShown()) << c.button;
    }
}

// The toolkit keeps an area as position and size: its right and bottom edges come back rounded.
::testing::AssertionResult AreaIs(const CEGUI::Window* window, const char* text) {
    const CEGUI::URect expected = CEGUI::PropertyHelper<CEGUI::URect>::fromString(text);
    const CEGUI::URect actual = window->getArea();
    const CEGUI::UDim pairs[4][2] = {{actual.d_min.d_x, expected.d_min.d_x},
                                     {actual.d_min.d_y, expected.d_min.d_y},
                                     {actual.d_max.d_x, expected.d_max.d_x},
                                     {actual.d_max.d_y, expected.d_max.d_y}};
    for (const auto& pair : pairs) {
        // The relative part is a fraction of the parent and the offset is in pixels, so each has
        // its own tolerance. Storing 0.2 to 0.45 as position and size and adding them again may
        // miss 0.45 by a float's rounding, far less than 1e-5.
        if (std::abs(pair[0].d_scale - pair[1].d_scale) > 1e-5f || std::abs(pair[0].d_offset - pair[1].d_offset) > 1e-3f) {
            return ::testing::AssertionFailure() << window->getName() << " has the area "
                                                 << CEGUI::PropertyHelper<CEGUI::URect>::toString(actual) << ", not " << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LayoutChooserTest, EachButtonPicturesItsLayout) {
    struct Picture {
        const char* name;
        const char* area;
        const char* vertical;
        const char* horizontal;
    };
    struct Case {
        const char* button;
        const char* area;
        std::vector<Picture> pictures;
    };
    // Areas read left, top, right, bottom, each as a fraction of the parent plus pixels; the
    // alignment then says which edge the position counts from. On a button 200 pixels wide,
    // "Panel" of the dual split runs from 20 to 0.5 * 200 - 10 = 90, so it is 70 wide. "Panel2"
    // runs from -20 to 50, also 70 wide, and being aligned right it ends 20 pixels before the
    // right edge. The pictures are listed in the order of the button's children.
    const Case cases[] = {
        {"layout0", "{{-0.2,0},{-0.2,0},{0.05,0},{0.05,0}}", {{"Panel", "{{0,0},{0,-1},{1,-40},{1,-41}}", "Centre", "Centre"}}},
        {"layout1", "{{0.2,0},{-0.2,0},{0.45,0},{0.05,0}}",
         {{"Panel", "{{0,20},{0,0},{0.5,-10},{1,-40}}", "Centre", "Left"},
          {"Panel2", "{{0,-20},{0,0},{0.5,-50},{1,-40}}", "Centre", "Right"}}},
        {"layout2", "{{-0.2,0},{0.2,0},{0.05,0},{0.45,0}}",
         {{"Panel2", "{{0,-20},{0,20},{0.5,-50},{0.5,-10}}", "Top", "Right"},
          {"Panel22", "{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}", "Bottom", "Right"},
          {"Panel", "{{0,20},{0,0},{0.5,-10},{1,-40}}", "Centre", "Left"}}},
        {"layout3", "{{0.2,0},{0.2,0},{0.45,0},{0.45,0}}",
         {{"Panel", "{{0,20},{0,20},{0.5,-10},{0.5,-10}}", "Top", "Left"},
          {"Panel2", "{{0,-20},{0,20},{0.5,-50},{0.5,-10}}", "Top", "Right"},
          {"Panel3", "{{0,20},{0,-20},{0.5,-10},{0.5,-50}}", "Bottom", "Left"},
          {"Panel22", "{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}", "Bottom", "Right"}}},
    };
    chooser.Show(root_);
    CEGUI::Window* overlay = chooser.GetWindow();
    EXPECT_TRUE(AreaIs(overlay, "{{0,0},{0,-1},{1,0},{1,-1}}"));
    EXPECT_EQ(overlay->getProperty("Color"), "tl:AA000000 tr:AA000000 bl:AA000000 br:AA000000");
    EXPECT_TRUE(overlay->isAlwaysOnTop());
    for (const Case& c : cases) {
        CEGUI::Window* button = overlay->getChild(c.button);
        EXPECT_TRUE(AreaIs(button, c.area));
        EXPECT_EQ(button->getProperty("BackColorPushed"), "tl:FF16DF67 tr:FF16DF67 bl:FF16DF67 br:FF16DF67");
        EXPECT_EQ(button->getProperty("BackColorHovered"), "tl:FF11B252 tr:FF11B252 bl:FF11B252 br:FF11B252");
        // The one child more is the label, which comes first, so picture i is child i + 1. The
        // test stops here on a wrong count, because the loop below would otherwise ask for
        // children that do not exist.
        ASSERT_EQ(button->getChildCount(), c.pictures.size() + 1) << c.button;
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Picture& picture = c.pictures[i];
            CEGUI::Window* panel = button->getChildAtIdx(i + 1);
            EXPECT_EQ(panel->getName(), picture.name) << c.button;
            EXPECT_TRUE(AreaIs(panel, picture.area)) << c.button;
            EXPECT_EQ(panel->getProperty("VerticalAlignment"), picture.vertical) << c.button << " " << picture.name;
            EXPECT_EQ(panel->getProperty("HorizontalAlignment"), picture.horizontal) << c.button << " " << picture.name;
            // The pictures lie on top of the button and must let the mouse through, or a click on
            // one would not reach the button.
            EXPECT_TRUE(panel->isMousePassThroughEnabled());
        }
    }
}

TEST_F(LayoutChooserTest, BackdropClickHidesWithoutAChoice) {
    chooser.Show(root_);
    // The cursor has to be moved first, since a button press goes to the window under it. The
    // point is near the corner, where none of the four buttons lies.
    context_->injectMousePosition(5, 5);
    context_->injectMouseButtonDown(CEGUI::LeftButton);
    context_->injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(chooser.IsShown());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(LayoutChooserTest, OverlayCoversTheWindowAndTakesAllMouseInput) {
    // Fills the whole window beneath the overlay, so any gap in the overlay would show up as a hit
    // on this button.
    CEGUI::Window* below = Add("DarkNevo/PushButton", "below", 0, 0, 800, 600);
    chooser.Show(root_);
    // The overlay's area is shifted up by one pixel: its last row is the window's row 598.
    const float points[][2] = {{0, 0}, {400, 300}, {799, 598}, {0, 598}, {799, 0}};
    for (const auto& point : points) {
        const CEGUI::Window* hit = root_->getTargetChildAtPosition(CEGUI::Vector2f(point[0], point[1]));
        ASSERT_NE(hit, nullptr);
        EXPECT_NE(hit, below);
        // The hit may be the overlay itself or something inside it, such as a layout button at the
        // centre; isAncestor asks whether the overlay is above the hit window in the tree.
        EXPECT_TRUE(hit == chooser.GetWindow() || hit->isAncestor(chooser.GetWindow())) << hit->getNamePath();
    }
}

}  // namespace
}  // namespace nevo
