// One route for the window's input: every event reaches the GUI first, and only what the GUI did not use
// goes on to the camera and the gadgets of the view under the mouse. Each test runs in a process of its
// own; the input arrives through the window's observers, as GLFW's does.

#include <functional>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "NEVO/CameraController.h"
#include "NEVO/Sidebar.h"
#include "ViewTestSupport.h"

namespace nevo::test {
namespace {

constexpr int LEFT = 0;

// The centre of a GUI window in window pixels (the test window is not scaled).
glm::vec2 CentreOf(const CEGUI::Window* window) {
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    return {area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2};
}

// Keeps the last size its view was resized to.
class SizeProbeGadget : public Gadget {
public:
    using Gadget::Gadget;
    EventStatus ViewResized(unsigned width, unsigned height, EventStatus status) override {
        size = glm::uvec2(width, height);
        return status;
    }
    glm::uvec2 size{0, 0};
};

class SizeProbeResource : public Resource {
public:
    SizeProbeResource() : Resource("size probe", "SizeProbeResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<SizeProbeGadget>(this); }
};

class InputRouteTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start());
        ProbeGadget::Settings settings;
        settings.journal = &journal;
        auto probe = std::make_shared<ProbeResource>("probe", settings);
        AddResource(probe);
        View(0)->GetSidebar()->SelectResource(probe->GetId());
        ASSERT_TRUE(View(0)->GetGadgetManager()->HasGadget(probe->GetId()));
        root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
        sidebar = root->getChildRecursive("sidebar");
        pane = static_cast<CEGUI::ScrollablePane*>(sidebar->getChild("scroll_panel"));
        ASSERT_TRUE(View(0)->IsSidebarVisible());
        Update();
    }

    // What the GUI shows: the sidebar's panels, whether it is shown, and how far its list is scrolled.
    std::string GuiState() const {
        const CEGUI::Window* list = sidebar->getChildRecursive("layout_container");
        return std::to_string(list->getChildCount()) + " panels, sidebar " +
               (View(0)->IsSidebarVisible() ? "shown" : "hidden") + ", scrolled " +
               std::to_string(pane->getVerticalScrollPosition());
    }
    glm::vec3 CameraPosition() const { return View(0)->GetCamera()->GetPosition(); }

    std::vector<std::string> journal;
    CEGUI::Window* root = nullptr;
    CEGUI::Window* sidebar = nullptr;
    CEGUI::ScrollablePane* pane = nullptr;
};

TEST_F(InputRouteTest, GuiTakesWhatLiesOnItsWidgetsAndTheViewGetsTheRest) {
    // The global options make the sidebar's list longer than the sidebar, so that it can scroll.
    View(0)->GetSidebar()->SetToolbar(true, true);
    Update();
    const glm::vec2 optionsButton = CentreOf(sidebar->getChildRecursive("toggle_options"));
    MoveMouse(optionsButton.x, optionsButton.y);
    PressMouse(LEFT);
    ReleaseMouse(LEFT);
    Update();
    ASSERT_TRUE(pane->getVertScrollbar()->isEffectiveVisible()) << "the list must be longer than the sidebar";

    const glm::vec2 onCanvas(150.0f, 200.0f);
    const auto centreOf = [this](const char* name) {
        return [this, name] { return CentreOf(root->getChildRecursive(name)); };
    };
    // Over the list's scroll bar, below its thumb.
    const auto onScrollBar = [this] {
        const CEGUI::Rectf bar = pane->getVertScrollbar()->getUnclippedOuterRect().get();
        return glm::vec2(bar.left() + bar.getWidth() / 2, bar.bottom() - 30.0f);
    };

    enum class Gesture { Click, Drag, Wheel };
    struct Case {
        const char* name;
        std::function<glm::vec2()> start;
        Gesture gesture;
        // Where a drag ends.
        glm::vec2 by;
        std::vector<std::string> gadgetsSee;
        bool cameraMoves;
        bool guiChanges;
    };
    const Case cases[] = {
        {"left drag on the canvas orbits and reaches the gadgets", [&] { return onCanvas; }, Gesture::Drag, {40, 30},
         {"probe press 0 0", "probe move 0", "probe release 0 0"}, true, false},
        {"wheel over the canvas zooms and reaches the gadgets", [&] { return onCanvas; }, Gesture::Wheel, {},
         {"probe wheel 0"}, true, false},
        {"wheel over the sidebar scrolls it only", onScrollBar, Gesture::Wheel, {}, {}, false, true},
        {"drag that starts on a sidebar button reaches neither the camera nor the gadgets",
         centreOf("toggle_video"), Gesture::Drag, {-250, 0}, {}, false, false},
        {"click on a sidebar button is the button's only", centreOf("toggle_options"), Gesture::Click, {}, {}, false,
         true},
        {"click on the sidebar toggle lying on the canvas is the toggle's only", centreOf("btn_toggle_sidebar"),
         Gesture::Click, {}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Update();
        const glm::vec2 start = c.start();
        MoveMouse(start.x, start.y);
        journal.clear();
        const std::string gui = GuiState();
        const glm::vec3 camera = CameraPosition();
        switch (c.gesture) {
        case Gesture::Click:
            PressMouse(LEFT);
            ReleaseMouse(LEFT);
            break;
        case Gesture::Drag:
            PressMouse(LEFT);
            MoveMouse(start.x + c.by.x, start.y + c.by.y);
            ReleaseMouse(LEFT);
            break;
        case Gesture::Wheel:
            Wheel(-1.0);
            break;
        }
        EXPECT_EQ(journal, c.gadgetsSee);
        EXPECT_EQ(CameraPosition() != camera, c.cameraMoves);
        EXPECT_EQ(GuiState() != gui, c.guiChanges) << gui << " / " << GuiState();
        EXPECT_EQ(viewControl->GetCameraController()->GetMotion(), CameraController::Motion::None);
    }
}

TEST_F(InputRouteTest, ButtonHeldOnTheGuiStillKeepsTheCameraFromStarting) {
    // The right button goes down on a panel header in the sidebar: the GUI's press, which starts nothing.
    const glm::vec2 onHeader = CentreOf(sidebar->getChildRecursive("panel_header"));
    MoveMouse(onHeader.x, onHeader.y);
    PressMouse(1);
    ASSERT_EQ(viewControl->GetCameraController()->GetMotion(), CameraController::Motion::None);
    // With it still held, a left press on the canvas is a second button: no orbit.
    MoveMouse(150.0, 200.0);
    PressMouse(LEFT);
    EXPECT_EQ(viewControl->GetCameraController()->GetMotion(), CameraController::Motion::None);
    ReleaseMouse(LEFT);
    ReleaseMouse(1);
    // Alone, the same press orbits.
    PressMouse(LEFT);
    EXPECT_EQ(viewControl->GetCameraController()->GetMotion(), CameraController::Motion::Orbit);
    ReleaseMouse(LEFT);
}

TEST_F(InputRouteTest, ResizedViewsAreToldTheirCanvasAtTheNewWindowSize) {
    auto resource = std::make_shared<SizeProbeResource>();
    AddResource(resource);
    const auto gadget = std::dynamic_pointer_cast<SizeProbeGadget>(View(0)->GetGadgetManager()->Create(resource->GetId()));
    ASSERT_NE(gadget, nullptr);
    // The GUI takes the new size first, so the canvas the view reports is already laid out for it.
    Emit(qor::WindowEventObserver::WindowEvents, [](qor::WindowEventObserver& o) { o.OnWindowResize(800, 600); });
    const CEGUI::Sizef canvas = View(0)->GetCanvas()->getPixelSize();
    EXPECT_EQ(canvas, CEGUI::Sizef(800.0f - sidebar->getPixelSize().d_width, 600.0f));
    EXPECT_EQ(gadget->size, glm::uvec2(canvas.d_width, canvas.d_height));
}

// Two views side by side with a gap of a few pixels between them, where the root window shows.
class RightClickTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ViewareaLook right = ViewAt(0.5f, 0.0f, 0.5f, 1.0f);
        right.position.x.pixels = GAP;
        right.size.width.pixels = -GAP;
        ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0.0f, 0.0f, 0.5f, 1.0f), right}));
        Update();
        ASSERT_EQ(viewControl->GetViewareaCount(), 2u);
        middle = window->GetWidth() / 2.0;
        y = window->GetHeight() / 2.0;
        options = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChild("Panel");
    }
    void RightClick(double pressX, double releaseX) {
        MoveMouse(pressX, y);
        PressMouse(RIGHT);
        MoveMouse(releaseX, y);
        ReleaseMouse(RIGHT);
    }

    static constexpr float GAP = 6.0f;
    static constexpr int RIGHT = 1;
    double middle = 0.0;
    double y = 0.0;
    CEGUI::Window* options = nullptr;
};

// A right press outside every view, released over a view, is no click of that view: it neither joins
// cameras nor opens the view options, whatever right click came before it.
TEST_F(RightClickTest, PressOutsideEveryViewNeitherJoinsNorOpensTheOptions) {
    const double inGap = middle + GAP / 2;
    // Near the gap on either side, at most 5 pixels from it: the move alone would not cancel a click.
    const double leftView = middle - 2.0;
    const double rightView = middle + GAP + 1.0;
    struct Case {
        const char* name;
        double earlierPress, earlierRelease;  // a right click before, in the right view
        bool earlierOpensOptions;
        double release;
    };
    const Case cases[] = {
        {"after a right drag in the right view, released over the left view", rightView + 40.0, rightView, false,
         leftView},
        {"after a right click in the right view, released over it", rightView, rightView, true, rightView},
    };
    const auto controller = viewControl->GetCameraController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->SetCameraGroup({});
        RightClick(c.earlierPress, c.earlierRelease);
        ASSERT_EQ(options->isVisible(), c.earlierOpensOptions);
        options->hide();
        RightClick(inGap, c.release);
        EXPECT_TRUE(controller->GetCameraGroup().empty());
        EXPECT_FALSE(options->isVisible());
    }
}

}  // namespace
}  // namespace nevo::test
