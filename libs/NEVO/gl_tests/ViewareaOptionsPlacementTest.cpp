// Where a right click opens the view options pop-up in a 1024 x 768 framework window, one view over it
// or four: always whole inside the window, read back from the drawn frame.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "../tests/SteppedClock.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"
#include "WindowCapture.h"

namespace nevo {
namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int RIGHT = 1;
constexpr int KEY_ESCAPE = 256;

// Pixels [x0, x1) x [y0, y1) of the window.
struct PixelRect {
    int x0, y0, x1, y1;
    bool operator==(const PixelRect& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

std::ostream& operator<<(std::ostream& stream, const PixelRect& rect)
{
    return stream << "[" << rect.x0 << ", " << rect.x1 << ") x [" << rect.y0 << ", " << rect.y1 << ")";
}

// The pixels where two frames differ; empty (x0 == x1) when they are alike.
PixelRect Changed(const testing::WindowCapture& before, const testing::WindowCapture& after)
{
    PixelRect box{WIDTH, HEIGHT, 0, 0};
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const testing::WindowPixel& a = before.At(x, y);
            const testing::WindowPixel& b = after.At(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
        }
    }
    return box.x0 < box.x1 ? box : PixelRect{0, 0, 0, 0};
}

class ViewareaOptionsPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    // The views side by side and above each other, `columns` x `rows` of them, without sidebars.
    bool Start(int columns, int rows)
    {
        std::string views;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                views += std::string(views.empty() ? "" : ", ") + "{\"position\": \"" +
                         std::to_string(float(column) / float(columns)) + ",0;" + std::to_string(float(row) / float(rows)) +
                         ",0\", \"size\": \"" + std::to_string(1.0f / float(columns)) + ",0;" +
                         std::to_string(1.0f / float(rows)) + ",0\", \"sidebar-enabled\": false}";
            }
        }
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"views\": [" << views << "]}}";
        if (!Initialize(path)) return false;
        window = Engine::GetInstance()->GetWindow().get();
        popup = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChild("Panel");
        return window->GetWidth() == unsigned(WIDTH) && window->GetHeight() == unsigned(HEIGHT);
    }

    void MoveMouse(glm::vec2 at)
    {
        using Observer = qor::WindowEventObserver;
        window->EmitEvent(Observer::MouseEvents, [=](Observer& o) { o.OnMouseMove(at.x, at.y); });
    }
    // The right click as the window delivers it, to the GUI first and then to the views; the frame after it.
    testing::WindowCapture RightClick(glm::vec2 at)
    {
        using Observer = qor::WindowEventObserver;
        MoveMouse(at);
        window->EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(RIGHT, 0); });
        window->EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(RIGHT, 0); });
        return Frame();
    }
    void CloseWithEscape()
    {
        using Observer = qor::WindowEventObserver;
        window->EmitEvent(Observer::KeyEvents, [](Observer& o) { o.OnKeyDown(KEY_ESCAPE, 0, false); });
        window->EmitEvent(Observer::KeyEvents, [](Observer& o) { o.OnKeyUp(KEY_ESCAPE, 0); });
    }
    testing::WindowCapture Frame()
    {
        Update();
        return testing::WindowCapture::Grab(WIDTH, HEIGHT);
    }
    // Where the pop-up lies by its own account, in window pixels.
    PixelRect PopupRect() const
    {
        const CEGUI::Rectf area = popup->getUnclippedOuterRect().get();
        return {int(area.left()), int(area.top()), int(area.right()), int(area.bottom())};
    }
    // The pop-up's place for a click: centred on it, then moved inside the window (its bottom edge may
    // hang one pixel below).
    PixelRect Expected(glm::vec2 click) const
    {
        const CEGUI::Sizef size = popup->getPixelSize();
        const float x = std::clamp(click.x - size.d_width / 2, 0.0f, WIDTH - size.d_width);
        const float y = std::clamp(click.y - size.d_height / 2, 0.0f, HEIGHT - size.d_height + 1.0f);
        // The GUI puts windows on whole pixels, halves rounded up.
        const int left = int(std::round(x)), top = int(std::round(y));
        return {left, top, left + int(size.d_width), top + int(size.d_height)};
    }

    // Every click in turn: the pop-up shows where Expected says and the frame changes only there.
    void ExpectInsideForEach(const std::vector<glm::vec2>& clicks, const std::string& picture)
    {
        // The frame without the pop-up, the mouse outside every view.
        MoveMouse({-10.0f, -10.0f});
        const testing::WindowCapture bare = Frame();
        for (const glm::vec2& click : clicks) {
            SCOPED_TRACE("click at " + std::to_string(click.x) + ", " + std::to_string(click.y));
            const testing::WindowCapture shown = RightClick(click);
            ASSERT_TRUE(popup->isVisible());
            const PixelRect expected = Expected(click);
            EXPECT_EQ(PopupRect(), expected);
            // What is drawn of it, clipped to the window; its outermost pixels may match what lies below.
            const PixelRect drawn{expected.x0, expected.y0, expected.x1, std::min(expected.y1, HEIGHT)};
            const PixelRect changed = Changed(bare, shown);
            EXPECT_TRUE(std::abs(changed.x0 - drawn.x0) <= 1 && std::abs(changed.y0 - drawn.y0) <= 1 &&
                        std::abs(changed.x1 - drawn.x1) <= 1 && std::abs(changed.y1 - drawn.y1) <= 1)
                << "drawn over " << changed << ", expected " << drawn;
            if (&click == &clicks.front()) shown.SavePng(picture);
            CloseWithEscape();
            ASSERT_FALSE(popup->isVisible());
        }
    }

    testing::SteppedClock clock;
    test::Recorders recorders;
    test::FreshDirectory state;
    qor::Window* window = nullptr;
    CEGUI::Window* popup = nullptr;
};

TEST_F(ViewareaOptionsPlacementTest, StaysInsideTheWindowAtEveryCornerAndEdge)
{
    ASSERT_TRUE(Start(1, 1));
    const float w = WIDTH, h = HEIGHT;
    ExpectInsideForEach({{20, 20}, {w - 20, 20}, {20, h - 20}, {w - 20, h - 20},
                         // Near one edge only, and the middle, where it is centred on the click.
                         {120, h / 2}, {w / 2, 10}, {w - 3, h / 2}, {w / 2, h - 1}, {w / 2, h / 2}},
                        "viewarea_options_corner.png");
}

TEST_F(ViewareaOptionsPlacementTest, StaysInsideTheWindowFromEveryViewOfASplitLayout)
{
    ASSERT_TRUE(Start(2, 2));
    // Each view's corner at the window's corner, and its corner in the middle, where the pop-up reaches
    // over the neighbouring views.
    const float w = WIDTH, h = HEIGHT;
    ExpectInsideForEach({{8, 8}, {w - 8, 8}, {8, h - 8}, {w - 8, h - 8},
                         {w / 2 - 8, h / 2 - 8}, {w / 2 + 8, h / 2 - 8}, {w / 2 - 8, h / 2 + 8}, {w / 2 + 8, h / 2 + 8}},
                        "viewarea_options_split.png");
}

}  // namespace
}  // namespace nevo
