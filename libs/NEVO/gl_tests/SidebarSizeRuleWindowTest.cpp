// A view's sidebar in the running window: hidden while the view is too small for it beside the smallest
// canvas, whether the window was resized or the views split, and back once the view is large enough
// again, unless the user hid it. The stored layout keeps the user's choice. Each test runs in a process
// of its own.

#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "NEVO/GeneralOptions.h"
#include "NEVO/ViewLayout.h"
#include "NEVO/internal/UsableView.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

class SidebarSizeRuleWindowTest : public test::ViewFixture {
protected:
    // Resizes the window through the window system; the framework sees the size as from a user's drag.
    void ResizeWindow(int width, int height) {
        glfwSetWindowSize(window->GetWindowPtr(), width, height);
        for (int wait = 0; wait < 40 && window->GetUnscaledResolution() != glm::uvec2(width, height); ++wait) {
            glfwWaitEventsTimeout(0.05);
            Update();
        }
        ASSERT_EQ(window->GetUnscaledResolution(), glm::uvec2(width, height)) << "the test display kept the size";
        Update();
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (std::size_t i = 0; i < viewControl->GetViewareaCount(); ++i) {
            shown.push_back(View(static_cast<unsigned char>(i))->IsSidebarVisible());
        }
        return shown;
    }
    // What the stored layout would say, as the views report it.
    std::vector<bool> Kept() const {
        std::vector<bool> kept;
        for (const ViewareaLook& look : viewControl->GetViewLayout()) kept.push_back(look.sidebarVisible);
        return kept;
    }
    int CanvasWidth(unsigned char id) const {
        const geom::TRect<int> canvas = View(id)->GetScene()->GetProjectionParams().GetViewport();
        return canvas.max.x - canvas.min.x;
    }
};

// A quad layout, the sidebar of view 3 hidden by the user, in a window shrunk to 600 x 450 and grown again.
TEST_F(SidebarSizeRuleWindowTest, AResizeHidesSidebarsThatNoLongerFitAndBringsThemBack) {
    std::vector<ViewareaLook> quad = {test::ViewAt(0, 0, 0.5f, 0.5f), test::ViewAt(0.5f, 0, 0.5f, 0.5f),
                                      test::ViewAt(0, 0.5f, 0.5f, 0.5f), test::ViewAt(0.5f, 0.5f, 0.5f, 0.5f)};
    for (std::size_t i = 0; i < 3; ++i) quad[i].sidebarVisible = true;
    ASSERT_NO_FATAL_FAILURE(StartWithViews(quad));
    ASSERT_NO_FATAL_FAILURE(ResizeWindow(1000, 800));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false}));

    ASSERT_NO_FATAL_FAILURE(ResizeWindow(600, 450));
    EXPECT_EQ(Shown(), std::vector<bool>(4, false));
    EXPECT_EQ(Kept(), (std::vector<bool>{true, true, true, false}));
    Update();
    for (unsigned char id = 0; id < 4; ++id) {
        EXPECT_EQ(CanvasWidth(id), 300) << "view " << int(id) << " draws in all of its width";
    }

    // In the small window the user hides the sidebar of view 1, which the rule has hidden already, and
    // shows the one of view 2 over a narrower canvas, which stays until the size changes.
    View(1)->SetSidebarVisible(false);
    View(2)->SetSidebarVisible(true);
    Update();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(CanvasWidth(2), 300 - static_cast<int>(internal::SIDEBAR_WIDTH));

    ASSERT_NO_FATAL_FAILURE(ResizeWindow(1000, 800));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true, false}));
    Update();
    EXPECT_EQ(CanvasWidth(0), 500 - static_cast<int>(internal::SIDEBAR_WIDTH));
    EXPECT_EQ(CanvasWidth(1), 500);

    UpdateAfterRest();
    std::vector<bool> stored;
    for (const ViewareaLook& look : ViewControl::LoadViewLayout()) stored.push_back(look.sidebarVisible);
    EXPECT_EQ(stored, (std::vector<bool>{true, false, true, false}));
}

// One view of a 600 x 450 window split in two and in four, then single again, as the layout chooser does.
TEST_F(SidebarSizeRuleWindowTest, ASplitHidesTheSidebarsAndASingleViewShowsItsOwnAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ResizeWindow(600, 450));
    GeneralOptions* options = Engine::GetInstance()->GetGeneralOptions();
    EXPECT_EQ(Shown(), std::vector<bool>{true});

    options->SetViewLayout(static_cast<std::uint8_t>(ViewLayout::DualSplit));
    Update();
    EXPECT_EQ(Shown(), std::vector<bool>(2, false));
    EXPECT_EQ(Kept(), std::vector<bool>(2, true));
    Update();
    EXPECT_EQ(CanvasWidth(0), 300);
    EXPECT_EQ(CanvasWidth(1), 300);

    options->SetViewLayout(static_cast<std::uint8_t>(ViewLayout::QuadSplit));
    Update();
    EXPECT_EQ(Shown(), std::vector<bool>(4, false));

    options->SetViewLayout(static_cast<std::uint8_t>(ViewLayout::SingleView));
    Update();
    EXPECT_EQ(Shown(), std::vector<bool>{true});
    Update();
    EXPECT_EQ(CanvasWidth(0), 600 - static_cast<int>(internal::SIDEBAR_WIDTH));
}

}  // namespace
}  // namespace nevo
