// The view-layout overlay in the running framework: Tab and the options' command open it, a choice
// reshapes the views, draws their separator lines and is kept for the next run. Each test runs in a
// process of its own; the next run of a scenario is the test's own process after a forked first run.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "NEVO/GeneralOptions.h"
#include "SidebarGuiProbe.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

const int TAB = 258;
const char* const OVERLAY = "over-background";

class LayoutChooserStartUpTest : public test::ViewFixture {
protected:
    void PressTab() { PressKey(TAB); }
    void ClickBackdropCorner() {
        MoveMouse(4, 4);
        PressMouse(0);
        ReleaseMouse(0);
    }
};

std::uint8_t RedOfBackBuffer(int x, int y) {
    gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
    gl::glReadBuffer(gl::GL_BACK);
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    gl::glReadPixels(x, y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixel);
    return pixel[0];
}

// The views as their separator lines show them in the last drawn frame of the 640 x 480 window:
// lines (grey 26) through the middle column and the middle row.
struct DrawnSplit {
    bool vertical;
    bool horizontal;
    bool operator==(const DrawnSplit& other) const {
        return vertical == other.vertical && horizontal == other.horizontal;
    }
};

bool SeparatorNear(int x, int y, bool alongX) {
    const int dx = alongX ? 0 : 1;
    const int dy = alongX ? 1 : 0;
    return RedOfBackBuffer(x, y) == 26 || RedOfBackBuffer(x - dx, y - dy) == 26;
}

DrawnSplit Split() {
    // A quarter in from the edges, so that a B split's right-hand line does not count.
    return {SeparatorNear(320, 60, false) && SeparatorNear(320, 420, false),
            SeparatorNear(160, 240, true) && SeparatorNear(480, 240, true)};
}

const DrawnSplit SINGLE{false, false};
const DrawnSplit DUAL{true, false};
const DrawnSplit QUAD{true, true};

TEST_F(LayoutChooserStartUpTest, TabAndQuadSplitGiveFourViewsThatTheNextRunOpensWith) {
    const pid_t firstRun = fork();
    ASSERT_NE(firstRun, -1);
    if (firstRun == 0) {
        Start();
        Update();
        EXPECT_EQ(Split(), SINGLE);
        PressTab();
        EXPECT_TRUE(test::IsGuiWindowShown(OVERLAY));
        EXPECT_TRUE(test::ClickGuiWindow(*window, "layout3"));
        EXPECT_FALSE(test::IsGuiWindowShown(OVERLAY));
        EXPECT_EQ(viewControl->GetViewareaCount(), 4u);
        Update();
        EXPECT_EQ(Split(), QUAD);
        EXPECT_EQ(test::ReadFileBytes(state.Path() + "options.bin").back(), '\x04');
        Terminate();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(firstRun, &status, 0), firstRun);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed";

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(viewControl->GetViewareaCount(), 4u);
    Update();
    EXPECT_EQ(Split(), QUAD);
    EXPECT_EQ(Engine::GetInstance()->GetGeneralOptions()->GetViewLayout(), 4);
}

TEST_F(LayoutChooserStartUpTest, TabTogglesTheOverlayAndABackdropClickClosesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    EXPECT_FALSE(Engine::GetInstance()->IsLayoutChooserShown());
    PressTab();
    EXPECT_TRUE(test::IsGuiWindowShown(OVERLAY));
    PressTab();
    EXPECT_FALSE(test::IsGuiWindowShown(OVERLAY));
    PressTab();
    ASSERT_TRUE(test::IsGuiWindowShown(OVERLAY));

    // A corner of the backdrop, away from the four buttons.
    ClickBackdropCorner();
    EXPECT_FALSE(test::IsGuiWindowShown(OVERLAY));
    Update();
    EXPECT_EQ(Split(), SINGLE);
    EXPECT_EQ(Engine::GetInstance()->GetGeneralOptions()->GetViewLayout(), 0);
}

TEST_F(LayoutChooserStartUpTest, WithShortcutsOffOnlyTheOptionsCommandOpensIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    GeneralOptions& options = *Engine::GetInstance()->GetGeneralOptions();
    options.SetShortcutsEnabled(false);
    PressTab();
    EXPECT_FALSE(test::IsGuiWindowShown(OVERLAY));
    options.ShowLayoutChooser();
    EXPECT_TRUE(test::IsGuiWindowShown(OVERLAY));
    // Shown again by the command: nothing further. Tab does not close it either.
    options.ShowLayoutChooser();
    PressTab();
    EXPECT_TRUE(test::IsGuiWindowShown(OVERLAY));
    EXPECT_TRUE(test::ClickGuiWindow(*window, "layout1"));
    EXPECT_FALSE(test::IsGuiWindowShown(OVERLAY));
    Update();
    EXPECT_EQ(Split(), DUAL);
}

}  // namespace
}  // namespace nevo
