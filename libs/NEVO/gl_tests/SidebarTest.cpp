// The sidebar of a running view: picking, pinning and removing resources with their styling panels,
// conditions in the generated controls, the toolbar and the global options. Each test runs in a process
// of its own; clicks reach the GUI through the window's observers, as GLFW's input does.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "DAXO/tests/gl/GlPixels.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/Sidebar.h"
#include "NEVO/gui/GuiGenerator.h"
#include "SidebarFixture.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

// The gadget hands out this value and the tests compare the camera's target with it exactly, so
// both must use the same constant.
const glm::vec3 FOCUS_TARGET(1.0f, 2.0f, 3.0f);

// A switch and a row that only shows while the switch is on; it frames the camera on FOCUS_TARGET.
class SwatchGadget : public Gadget {
public:
    using Gadget::Gadget;
    // The order of the two calls counts: the checkbox becomes generated_element_0 and the label
    // generated_element_1, and the condition test finds them by these numbers.
    void GenerateGui(GuiGenerator& generator) override {
        // Both rows are given the address of the same field, so the switch writes what the label's
        // condition reads.
        generator.AddCheckbox("Details")->SetLink(&details);
        generator.AddLabel("Only with details")->SetConditionBool(&details, BoolFunc::IsTrue);
    }
    // Puts the camera 10 units from the target along z, at (1, 2, 13). The tests check the target
    // alone.
    bool FocusCamera(glm::vec3& target, glm::vec3& position) const override {
        target = FOCUS_TARGET;
        position = FOCUS_TARGET + glm::vec3(0.0f, 0.0f, 10.0f);
        return true;
    }
    // Starts off, so the conditional row of a new panel starts with height 0.
    bool details = false;
};

// Gives a new gadget on each call, so the switch is off again when a resource is picked after its
// former gadget was removed.
class SwatchResource : public Resource {
public:
    explicit SwatchResource(const ResourceId& id) : Resource(id) {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<SwatchGadget>(this); }
};

// Starts each test with a running view and three registered resources that have no gadgets yet, so
// the panel list begins with the inspector alone. The helpers look panels up in the live window
// tree at each call, because picking and removing resources destroys and reorders them.
class SidebarTest : public test::SidebarFixture {
protected:
    void SetUp() override {
        SidebarFixture::SetUp();
        // A fatal failure inside the helper ends only the helper; the macro ends SetUp as well,
        // before the pointers that may still be null are used.
        ASSERT_NO_FATAL_FAILURE(StartWithSidebar());
        // Every press is a click of its own: with no tolerance around a press, the toolkit takes no later
        // press for the second half of a double click, however soon it comes.
        CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTolerance(CEGUI::Sizef(0.0f, 0.0f));
        for (const ResourceId& id : {a, b, c}) {
            AddResource(std::make_shared<SwatchResource>(id));
        }
        Update();
    }
    // The sidebar's panels from the top, by their titles.
    std::vector<std::string> PanelTitles() const {
        // Expects built panels throughout the list: an entry without a header, such as a spacer
        // for panels that wait, makes getChild throw.
        std::vector<std::string> titles;
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            titles.push_back(Header(container->getChildAtIdx(i))->getChild("lab_title")->getText().c_str());
        }
        return titles;
    }
    // Gives the topmost panel whose shown title equals the text, or null. A shortened title does
    // not match its full name, and callers that pass the result straight to Header need the panel
    // to exist.
    CEGUI::Window* Panel(const std::string& title) const {
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            CEGUI::Window* panel = container->getChildAtIdx(i);
            if (Header(panel)->getChild("lab_title")->getText() == title) return panel;
        }
        return nullptr;
    }
    // The list's container lies in the scroll pane's own content window.
    CEGUI::Window* SidebarWindow() const { return container->getParent()->getParent()->getParent(); }
    static CEGUI::Window* Header(CEGUI::Window* panel) { return panel->getChild("panel_header"); }
    static bool Highlighted(CEGUI::Window* panel) {
        // The property reads back as text, one ARGB value per corner, so the comparison needs this
        // exact spelling. FF435B72 is the opaque colour 43 5B 72 that the pixel test expects on
        // the drawn header.
        return Header(panel)->getProperty("Color") == "tl:FF435B72 tr:FF435B72 bl:FF435B72 br:FF435B72";
    }
    // Rows count from 0 in the order in which the panel's controls were generated, so a row added
    // in front shifts the numbers used in the tests.
    static CEGUI::Window* Row(CEGUI::Window* panel, int row) {
        return panel->getChild("client_window")->getChild("generated_element_" + std::to_string(row));
    }

    // A left click at the window's centre through the window's observers, after a frame that lays the
    // GUI out.
    void Click(CEGUI::Window* target) {
        Update();
        // Read after the frame, because panels added or resized since the last one may have moved
        // the target.
        const CEGUI::Rectf area = target->getUnclippedOuterRect().get();
        const float x = area.left() + area.getWidth() / 2;
        const float y = area.top() + area.getHeight() / 2;
        // The press goes to whatever lies under the mouse, so the target's centre must be in sight
        // and uncovered.
        MoveMouse(x, y);
        PressMouse(0);
        // No frame follows the release: expectations right after a click see what its handlers did
        // at once.
        ReleaseMouse(0);
    }

    std::uint8_t DisplayModeInLook(const ResourceId& id) const {
        for (const ResourceLook& look : view->GetLook().resourceLooks) {
            if (look.id == id) return look.displayMode;
        }
        // Stands for a resource that has no entry in the view's look.
        return 0xFF;
    }

    // The path in the name shows that a panel's title keeps the whole name, slashes included.
    const ResourceId a{"scans/left/a", "SwatchResource"};
    const ResourceId b{"b", "SwatchResource"};
    const ResourceId c{"c", "SwatchResource"};
};

TEST_F(SidebarTest, PickingAThenBReplacesAWithBRightUnderTheInspector) {
    EXPECT_EQ(PanelTitles(), std::vector<std::string>{"Resource Inspector"});
    // The checks follow without a frame in between: gadget and panel are there when SelectResource
    // returns.
    sidebar->SelectResource(a);
    EXPECT_TRUE(gadgets->HasGadget(a));
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Resource Inspector", "scans/left/a"}));
    CEGUI::Window* panelA = Panel("scans/left/a");
    EXPECT_TRUE(Highlighted(panelA));
    EXPECT_TRUE(Header(panelA)->getChild("btn_pin")->isVisible());

    // A panel made meanwhile sits at the end; the active one goes right under the inspector.
    gadgets->Create(c);
    sidebar->SelectResource(b);
    // The unpinned pick a gives way to b, while c, which was made through the gadget manager and
    // not picked, stays.
    EXPECT_FALSE(gadgets->HasGadget(a));
    EXPECT_TRUE(gadgets->HasGadget(b));
    // The pointer may dangle by now. isAlive looks the address up among the living windows without
    // dereferencing it, so panelA must not be used in another way here.
    EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(panelA));
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Resource Inspector", "b", "c"}));
    EXPECT_TRUE(Highlighted(Panel("b")));
    EXPECT_FALSE(Highlighted(Panel("c")));
    EXPECT_FALSE(Header(Panel("c"))->getChild("btn_pin")->isVisible());
    EXPECT_EQ(sidebar->GetActiveResource(), b);
}

TEST_F(SidebarTest, PickedResourcesPanelIsDrawnHighlightedInTheSidebar) {
    sidebar->SelectResource(a);
    gadgets->Create(c);
    // Draws the two new panels, so that the frame read back below holds them.
    Update();
    // Between the short titles and the header's buttons only the header's colour is drawn.
    const daxo::testing::WindowFrame frame(glm::uvec2(window->GetWidth(), window->GetHeight()));
    const auto headerColour = [&](const std::string& title) {
        const CEGUI::Rectf area = Header(Panel(title))->getUnclippedOuterRect().get();
        // Samples 60 pixels left of the header's right edge at half its height: a header from x
        // 700 to 1000 is read at column 940. A wider set of buttons or a longer title would cover
        // that spot.
        return frame.At(static_cast<int>(area.right()) - 60, static_cast<int>(area.top() + area.getHeight() / 2));
    };
    EXPECT_EQ(headerColour("scans/left/a"), (daxo::testing::Rgba{0x43, 0x5B, 0x72, 0xFF}));
    EXPECT_EQ(headerColour("c"), (daxo::testing::Rgba{0x5D, 0x5D, 0x5D, 0xFF}));
}

TEST_F(SidebarTest, PinnedAStaysWhenBIsPickedAndIsStoredAsPermanent) {
    sidebar->SelectResource(a);
    Click(Header(Panel("scans/left/a"))->getChild("btn_pin"));
    // Pinning ends the pick but keeps the gadget, so the highlight and the pin button go while the
    // panel stays.
    EXPECT_FALSE(sidebar->GetActiveResource().IsValid());
    EXPECT_FALSE(Highlighted(Panel("scans/left/a")));
    EXPECT_FALSE(Header(Panel("scans/left/a"))->getChild("btn_pin")->isVisible());

    // With no active resource left, this pick has nothing to replace. The new active panel goes
    // above the pinned one although it was made later.
    sidebar->SelectResource(b);
    EXPECT_TRUE(gadgets->HasGadget(a));
    EXPECT_TRUE(gadgets->HasGadget(b));
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Resource Inspector", "b", "scans/left/a"}));
    // The look tells the two apart: the pinned gadget is stored as permanent, the current pick as
    // selected automatically.
    EXPECT_EQ(DisplayModeInLook(a), ResourceLook::PERMANENT);
    EXPECT_EQ(DisplayModeInLook(b), ResourceLook::AUTO_SELECT);
}

TEST_F(SidebarTest, OnlyTheFirstSelectablePickFramesTheCamera) {
    // A gadget kept out of selection does not count as a first pick.
    sidebar->DisableSelection(c);
    gadgets->Create(c);
    Camera& camera = *view->GetCamera();
    // Clears whatever the start left in the camera, so that the target checked next comes from the
    // pick.
    camera.Reset();
    sidebar->SelectResource(a);
    EXPECT_EQ(camera.GetTarget(), FOCUS_TARGET);

    // The gadget of b would frame FOCUS_TARGET too, so the reset target staying in place shows
    // that the second pick did not move the camera.
    camera.Reset();
    const glm::vec3 resetTarget = camera.GetTarget();
    sidebar->SelectResource(b);
    EXPECT_EQ(camera.GetTarget(), resetTarget);
}

// A resource that gives no gadget is still the pick; there is nothing to frame, and nothing throws.
TEST_F(SidebarTest, PickWithoutAGadgetFramesNothing) {
    const ResourceId empty("empty", "ProbeResource");
    AddResource(std::make_shared<test::ProbeResource>("empty", test::ProbeGadget::Settings{}, false));
    Camera& camera = *view->GetCamera();
    camera.Reset();
    const glm::vec3 resetTarget = camera.GetTarget();
    EXPECT_NO_THROW(sidebar->SelectResource(empty));
    // The pick stands even though no gadget came of it, so having an active resource does not
    // imply having a gadget.
    EXPECT_EQ(sidebar->GetActiveResource(), empty);
    EXPECT_FALSE(gadgets->HasGadget(empty));
    EXPECT_EQ(camera.GetTarget(), resetTarget);
    // The missing gadget leaves a trace: the log holds an entry made by GadgetManager::Create.
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::GadgetManager::Create"));
}

TEST_F(SidebarTest, GuiDisabledResourceGetsAGadgetButNoPanel) {
    // Set before the pick, since that is when the panel would be made. Gadget and panel are
    // separate results of a pick, and only the panel is left out.
    sidebar->DisableGui(a);
    sidebar->SelectResource(a);
    EXPECT_TRUE(gadgets->HasGadget(a));
    EXPECT_EQ(PanelTitles(), std::vector<std::string>{"Resource Inspector"});
}

TEST_F(SidebarTest, ConditionHidesItsRowAfterTheSwitchChanges) {
    sidebar->SelectResource(a);
    CEGUI::Window* panel = Panel("scans/left/a");
    // The row is hidden by giving it height 0, not by removing its window, so this pointer stays
    // good while the switch goes on and off.
    CEGUI::Window* conditional = Row(panel, 1);
    EXPECT_EQ(conditional->getPixelSize().d_height, 0.0f);
    const float collapsedHeight = panel->getPixelSize().d_height;

    CEGUI::Window* box = Row(panel, 0)->getChild("dynamic_control");
    Click(box);
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(box)->isSelected());
    // Checks the gadget's own field besides the button's state, as the condition reads the field.
    EXPECT_TRUE(static_cast<SwatchGadget&>(*gadgets->GetGadget(a)).details);
    EXPECT_GT(conditional->getPixelSize().d_height, 0.0f);
    EXPECT_GT(panel->getPixelSize().d_height, collapsedHeight);

    // This second click lands on the same spot soon after the first; the zero tolerance set in
    // SetUp keeps it from counting as a double click.
    Click(box);
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(box)->isSelected());
    EXPECT_FALSE(static_cast<SwatchGadget&>(*gadgets->GetGadget(a)).details);
    EXPECT_EQ(conditional->getPixelSize().d_height, 0.0f);
    EXPECT_EQ(panel->getPixelSize().d_height, collapsedHeight);
}

TEST_F(SidebarTest, RemoveButtonDropsTheGadgetAndClearsTheActiveResource) {
    sidebar->SelectResource(a);
    gadgets->Create(c);
    // The removed gadget is not the active one, which is what makes the cleared pick below worth
    // checking.
    Click(Header(Panel("c"))->getChild("btn_remove"));
    EXPECT_FALSE(gadgets->HasGadget(c));
    // Removing any gadget clears the active resource: the next pick keeps a.
    EXPECT_FALSE(sidebar->GetActiveResource().IsValid());
    // With no active resource, a is no longer the one to be replaced and stays as if it had been
    // pinned.
    sidebar->SelectResource(b);
    EXPECT_TRUE(gadgets->HasGadget(a));

    Click(Header(Panel("b"))->getChild("btn_remove"));
    EXPECT_FALSE(gadgets->HasGadget(b));
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Resource Inspector", "scans/left/a"}));
    // One more frame runs with the panel gone, which exercises whatever might still refer to it.
    Update();
}

TEST_F(SidebarTest, FocusButtonFramesTheCameraOnItsResource) {
    sidebar->SelectResource(a);
    Camera& camera = *view->GetCamera();
    // The first pick has already framed the camera, so without this reset the expectation would
    // hold before the button is clicked.
    camera.Reset();
    Click(Header(Panel("scans/left/a"))->getChild("btn_focus"));
    EXPECT_EQ(camera.GetTarget(), FOCUS_TARGET);
}

TEST_F(SidebarTest, AnimatorButtonCreatesAndRemovesItsGadget) {
    const ResourceId animator("Camera Animator", "CameraAnimResource");
    // The framework may have registered a resource under this id already; the swatch stands in
    // only when there is none.
    if (!Engine::GetInstance()->GetResourceRegistry()->Get(animator)) {
        AddResource(std::make_shared<SwatchResource>(animator));
    }
    CEGUI::Window* button = SidebarWindow()->getChildRecursive("toggle_video");
    // getChildRecursive gives null for an unknown name, where getChild throws, so the result is
    // checked before use.
    ASSERT_NE(button, nullptr);
    sidebar->SelectResource(a);

    Click(button);
    ASSERT_TRUE(gadgets->HasGadget(animator));
    CEGUI::Window* panel = Panel("Camera Animator");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Highlighted(panel));
    EXPECT_FALSE(Header(panel)->getChild("btn_focus")->isVisible());
    // This colour marks the toggle as on; the options button takes the same one.
    EXPECT_EQ(button->getProperty("BackColorNormal"), "tl:FF11B252 tr:FF11B252 bl:FF11B252 br:FF11B252");
    // The animator's gadget is no pick: the active resource stays.
    EXPECT_EQ(sidebar->GetActiveResource(), a);

    // Switching the gadget off by its toggle leaves the active resource alone, unlike a panel's
    // remove button, which clears it.
    Click(button);
    EXPECT_FALSE(gadgets->HasGadget(animator));
    EXPECT_EQ(Panel("Camera Animator"), nullptr);
    EXPECT_EQ(sidebar->GetActiveResource(), a);
}

// The gadget manager keeps its listeners for its whole life; a sidebar that went first hears nothing.
TEST_F(SidebarTest, SidebarGoneBeforeItsGadgetManagerIsNotCalled) {
    // A second copy of the layout gives the extra sidebar windows of its own, apart from those of
    // the view's sidebar.
    CEGUI::Window* layout = CEGUI::WindowManager::getSingleton().loadLayoutFromString(
        test::ReadFileBytes(std::string(NEVO_ASSET_DIR) + "resources/ViewArea.layout"));
    auto second = std::make_unique<Sidebar>(layout->getChild("sidebar"), view->GetGadgetManager());
    // Destroyed before the picks below, which create and remove gadgets in the manager that both
    // sidebars were given. A listener that still called the second one would reach a destroyed
    // object.
    second.reset();
    sidebar->SelectResource(a);
    sidebar->SelectResource(b);
    EXPECT_FALSE(gadgets->HasGadget(a));
    EXPECT_TRUE(gadgets->HasGadget(b));
    // The layout was loaded here and has no parent window that would destroy it, so the test does
    // it, after the sidebar that used its windows is gone.
    CEGUI::WindowManager::getSingleton().destroyWindow(layout);
}

TEST_F(SidebarTest, HidingBothToolbarButtonsMovesTheListUp) {
    CEGUI::Window* sidebarWindow = SidebarWindow();
    CEGUI::Window* pane = sidebarWindow->getChild("scroll_panel");
    // The first flag keeps the toolbar, and the second hides the options button alone.
    sidebar->SetToolbar(true, false);
    EXPECT_TRUE(sidebarWindow->getChildRecursive("toolbar")->isVisible());
    EXPECT_FALSE(sidebarWindow->getChildRecursive("toggle_options")->isVisible());
    // The list starts 36 pixels down while the toolbar shows and 5 pixels down without it; the
    // scale part of both values is 0, so the sidebar's height plays no part.
    EXPECT_EQ(pane->getArea().d_min.d_y, CEGUI::UDim(0, 36));

    sidebar->SetToolbar(false, false);
    EXPECT_FALSE(sidebarWindow->getChildRecursive("toolbar")->isVisible());
    EXPECT_EQ(pane->getArea().d_min.d_y, CEGUI::UDim(0, 5));
}

TEST_F(SidebarTest, OptionsButtonAndTheRemoveButtonToggleTheGlobalOptionsAtTheTop) {
    CEGUI::Window* button = SidebarWindow()->getChildRecursive("toggle_options");
    sidebar->SelectResource(a);
    // The options go above the inspector, so a picked panel is no longer second in the list while
    // they are open.
    Click(button);
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Global Options", "Resource Inspector", "scans/left/a"}));
    EXPECT_EQ(button->getProperty("BackColorNormal"), "tl:FF11B252 tr:FF11B252 bl:FF11B252 br:FF11B252");

    // Collapsed, the inspector leaves room for every panel: no scroll bar covers the header's buttons.
    Click(Header(Panel("Resource Inspector")));
    // Closing the options by their own header must also turn the toolbar button back to its plain
    // colour, or the button would show a panel that is gone.
    Click(Header(Panel("Global Options"))->getChild("btn_remove"));
    EXPECT_EQ(PanelTitles(), (std::vector<std::string>{"Resource Inspector", "scans/left/a"}));
    EXPECT_EQ(button->getProperty("BackColorNormal"), "tl:FF5D5D5D tr:FF5D5D5D bl:FF5D5D5D br:FF5D5D5D");
}

TEST_F(SidebarTest, PanelsThatOpenScrollIntoViewBesideTheScrollBar) {
    const ResourceId animator("Camera Animator", "CameraAnimResource");
    if (!Engine::GetInstance()->GetResourceRegistry()->Get(animator)) {
        AddResource(std::make_shared<SwatchResource>(animator));
    }
    auto* pane = static_cast<CEGUI::ScrollablePane*>(SidebarWindow()->getChild("scroll_panel"));
    CEGUI::Scrollbar* scrollbar = pane->getVertScrollbar();
    sidebar->SelectResource(a);
    Click(SidebarWindow()->getChildRecursive("toggle_options"));
    Update();
    // Without a scroll bar the list would fit, and the scrolling checks below would prove nothing.
    ASSERT_TRUE(scrollbar->isEffectiveVisible()) << "the list must be longer than the sidebar";
    const CEGUI::Rectf shown = pane->getUnclippedInnerRect().get();
    // Whatever the list shows, no header button lies under the scroll bar.
    const auto expectButtonsBesideTheScrollBar = [&] {
        const float barLeft = scrollbar->getUnclippedOuterRect().get().left();
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            CEGUI::Window* remove = Header(container->getChildAtIdx(i))->getChild("btn_remove");
            // Panels whose remove button is hidden have nothing here that the bar could cover.
            if (!remove->isEffectiveVisible()) continue;
            EXPECT_LE(remove->getUnclippedOuterRect().get().right(), barLeft + 0.5f)
                << Header(container->getChildAtIdx(i))->getChild("lab_title")->getText();
        }
    };
    expectButtonsBesideTheScrollBar();

    struct Case {
        const char* name;
        std::function<void()> open;
        const char* panel;
    };
    // The cases share one sidebar and run in order: the second starts with the animator's panel
    // open at the end of the list and has to bring the top back into view.
    const Case cases[] = {
        {"the animator's panel at the end of the list",
         [&] { Click(SidebarWindow()->getChildRecursive("toggle_video")); }, "Camera Animator"},
        {"the global options at the top, shown again",
         [&] {
             // The options are open already, so the first click hides them and the second shows
             // them again.
             Click(SidebarWindow()->getChildRecursive("toggle_options"));
             Click(SidebarWindow()->getChildRecursive("toggle_options"));
         },
         "Global Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Update();
        CEGUI::Window* panel = Panel(c.panel);
        ASSERT_NE(panel, nullptr);
        const CEGUI::Rectf area = panel->getUnclippedOuterRect().get();
        EXPECT_GE(area.top(), shown.top() - 0.5f);
        // A panel taller than the pane cannot fit, so its bottom counts no further than one pane
        // height below its top. In a pane from 100 to 600, a panel from 100 to 900 counts as
        // ending at 600 and passes, while one from 300 to 700 ends at 700 and fails.
        EXPECT_LE(std::min(area.bottom(), area.top() + shown.getHeight()), shown.bottom() + 0.5f);
        expectButtonsBesideTheScrollBar();
    }
    // When the variable is set, its value is taken as an existing directory for a picture of the
    // final state; the expectations do not depend on it.
    if (const char* keep = std::getenv("NEVO_KEEP_TEST_IMAGES")) {
        Update();
        daxo::testing::WindowFrame(glm::uvec2(window->GetWidth(), window->GetHeight()))
            .SavePng(std::string(keep) + "/sidebar_panels_scrolled.png");
    }
}

TEST_F(SidebarTest, TextsTheSidebarCutsShowWholeAsTooltips) {
    const std::string longName = "scans/left/a scan whose name is longer than any panel's header";
    const ResourceId longNamed{longName, "SwatchResource"};
    AddResource(std::make_shared<SwatchResource>(longNamed));
    sidebar->SelectResource(longNamed);
    Update();
    CEGUI::Window* title = nullptr;
    for (size_t i = 0; i < container->getChildCount(); ++i) {
        CEGUI::Window* candidate = Header(container->getChildAtIdx(i))->getChild("lab_title");
        // The title's text is shortened, so Panel() would not find it by the full name; the
        // tooltip holds the name to search for.
        if (candidate->getTooltipText() == longName) title = candidate;
    }
    ASSERT_NE(title, nullptr) << "the long name's title is shortened and keeps the whole name as its tooltip";

    // The toolkit's time is the engine's frame time: the tooltip shows once the mouse has rested on the cut
    // text for the toolkit's hover time on the engine's clock, and not before.
    CEGUI::Tooltip* tooltip = CEGUI::System::getSingleton().getDefaultGUIContext().getDefaultTooltipObject();
    ASSERT_NE(tooltip, nullptr);
    const CEGUI::Rectf cut = title->getUnclippedOuterRect().get();
    MoveMouse(cut.left() + cut.getWidth() / 2, cut.top() + cut.getHeight() / 2);
    // Lets a frame pass with the mouse on the title before the clock is stepped.
    Update();
    const float hover = tooltip->getHoverTime();
    ASSERT_GT(hover, 0.0f);
    // The two steps lie on either side of the hover time: 0.8 of it, then 1.2 in total. With a
    // hover time of 0.5 seconds the tooltip is still hidden at 0.4 and shown at 0.6.
    clock.Step(hover * 0.8);
    Update();
    EXPECT_FALSE(tooltip->isVisible()) << "shown before the hover time passed";
    clock.Step(hover * 0.4);
    Update();
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_EQ(std::string(tooltip->getText().c_str()), longName);

    // The options' texts fit: none has a tooltip.
    Click(SidebarWindow()->getChildRecursive("toggle_options"));
    Update();
    CEGUI::Window* options = Panel("Global Options");
    ASSERT_NE(options, nullptr);
    struct Case {
        int row;
        const char* window;
    };
    const Case cases[] = {
        {0, "dynamic_control"}, {1, "dynamic_label"}, {2, "dynamic_control"}, {3, "dynamic_control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Row 1 is checked at its label and the others at their control.
        EXPECT_EQ(std::string(Row(options, c.row)->getChild(c.window)->getTooltipText().c_str()), "");
    }
}

TEST_F(SidebarTest, GlobalOptionsLayoutButtonOpensTheChooserEvenWithShortcutsOff) {
    Engine::GetInstance()->GetGeneralOptions()->SetShortcutsEnabled(false);
    Click(SidebarWindow()->getChildRecursive("toggle_options"));
    CEGUI::Window* options = Panel("Global Options");
    ASSERT_NE(options, nullptr);
    // Row 5 holds the layout button; a row added before it in the options changes this number.
    Click(Row(options, 5)->getChild("dynamic_control"));
    EXPECT_TRUE(Engine::GetInstance()->IsLayoutChooserShown());
}

}  // namespace
}  // namespace nevo

namespace nevo {
namespace {

// A view-area layout whose sidebar lacks what the sidebar needs gives no view, with a message, instead of
// a view with half a sidebar.
class IncompleteSidebarTest : public ::testing::Test {
protected:
    // Terminate runs while the members below still exist, so the framework shuts down before its
    // log recorder and its directories go.
    void TearDown() override { Terminate(); }
    test::Recorders recorders;
    test::FreshDirectory state;
    test::FreshDirectory assets;
};

TEST_F(IncompleteSidebarTest, StartsWithoutViewsAndNamesWhatIsMissing) {
    // Works on a copy, so that the edit below leaves the assets of the other tests alone.
    std::filesystem::copy(NEVO_ASSET_DIR, assets.Path(), std::filesystem::copy_options::recursive);
    const std::string path = assets.Path() + "resources/ViewArea.layout";
    std::string layout = test::ReadFileBytes(path);
    const size_t button = layout.find("name=\"toggle_video\"");
    // Guards the replacement: without the name in the layout, find gives npos and replace would
    // throw.
    ASSERT_NE(button, std::string::npos);
    // Renames the button instead of cutting it out, so the layout still parses and just the lookup
    // by name fails.
    layout.replace(button, std::string("name=\"toggle_video\"").size(), "name=\"video\"");
    test::WriteFileBytes(path, layout);

    // Both directories are set before Initialize, which then loads the edited layout.
    SetIntermediateDirectory(state.Path());
    SetAssetDirectory(assets.Path());
    // Initialize still succeeds; the trouble shows in the view count of 0 and in the log entry
    // that names the window.
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(Engine::GetInstance()->GetViewControl()->GetViewareaCount(), 0u);
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Error,
                                   "The view-area layout's sidebar lacks \"toggle_video\"; no view is shown.",
                                   "nevo::ViewControl::LoadLayoutTemplate"));
    // A frame must also run with no view at all.
    Update();
}

}  // namespace
}  // namespace nevo
