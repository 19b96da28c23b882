// The view areas of a running framework: the input chain through the gadgets, the S toggle, the
// projection limits, which resources get gadgets, and the exported view functions.

#include <limits>

#include <CEGUI/CEGUI.h>

#include "NEVO/CameraController.h"
#include "NEVO/GeneralOptions.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

using test::ProbeGadget;
using test::ProbeResource;
using test::ViewAt;

ResourceLook ProbeLook(const std::string& name, std::uint8_t displayMode) {
    ResourceLook look;
    look.id = ResourceId(name, "ProbeResource");
    look.displayMode = displayMode;
    return look;
}

// The left half of the window, with one resource look.
ViewareaLook ViewShowing(const ResourceLook& resource) {
    ViewareaLook view = ViewAt(0, 0, 0.5f, 1);
    view.resourceLooks.push_back(resource);
    return view;
}

class ViewareaTest : public test::ViewFixture {
protected:
    // Three gadgets in view 0, created out of id order; the middle one answers with the given status.
    void AddProbes(EventStatus middleAnswer) {
        ProbeGadget::Settings plain;
        plain.journal = &journal;
        ProbeGadget::Settings middle = plain;
        middle.answer = middleAnswer;
        for (const auto& probe : {std::make_shared<ProbeResource>("c", plain), std::make_shared<ProbeResource>("b", middle),
                                  std::make_shared<ProbeResource>("a", plain)}) {
            AddResource(probe);
            ASSERT_TRUE(View(0)->GetGadgetManager()->Create(probe->GetId()));
        }
    }

    std::vector<std::string> journal;
};

TEST_F(ViewareaTest, EveryGadgetSeesTheEventWithTheRunningStatus) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        EventStatus middleAnswer;
        bool shortcuts;
        bool sidebarToggles;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {EventStatus::NotConsumed, true, true, {"a key 83 0", "b key 83 0", "c key 83 0"}},
        // Consumed by b: c still gets it, with status 1, and the S toggle does not happen.
        {EventStatus::Consumed, true, false, {"a key 83 0", "b key 83 0", "c key 83 1"}},
        {EventStatus::NotConsumed, false, false, {"a key 83 0", "b key 83 0", "c key 83 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.middleAnswer) << " shortcuts " << c.shortcuts);
        RemoveAllResources();
        ASSERT_NO_FATAL_FAILURE(AddProbes(c.middleAnswer));
        Engine::GetInstance()->GetGeneralOptions()->SetShortcutsEnabled(c.shortcuts);
        journal.clear();
        const bool sidebar = View(0)->IsSidebarVisible();
        EXPECT_EQ(View(0)->KeyPressed(Key::S, ModKeys()), c.middleAnswer);
        EXPECT_EQ(journal, c.seen);
        EXPECT_EQ(View(0)->IsSidebarVisible() != sidebar, c.sidebarToggles);
    }
}

TEST_F(ViewareaTest, GadgetThatRemovesResourcesDuringAnEventEndsTheChainSafely) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Only the probes: the built-in resources, shown in every view, leave first.
    RemoveAllResources();
    ProbeGadget::Settings plain;
    plain.journal = &journal;
    ProbeGadget::Settings remover = plain;
    // Removes itself and the gadget after it while the view walks its gadgets.
    remover.onKey = [] { RemoveResourcesWithPrefix("b"); RemoveResourcesWithPrefix("c"); };
    for (const auto& probe : {std::make_shared<ProbeResource>("a", plain), std::make_shared<ProbeResource>("b", remover),
                              std::make_shared<ProbeResource>("c", plain)}) {
        AddResource(probe);
        ASSERT_TRUE(View(0)->GetGadgetManager()->Create(probe->GetId()));
    }
    View(0)->KeyPressed(Key::R, ModKeys());
    EXPECT_EQ(journal, (std::vector<std::string>{"a key 82 0", "b key 82 0"}));
    EXPECT_EQ(View(0)->GetGadgetManager()->GetGadgetCount(), 1u);
}

TEST_F(ViewareaTest, STogglesTheSidebarWindowEvenWhenTheLookDisablesIt) {
    ViewareaLook look = ViewAt(0, 0, 1, 1);
    look.sidebarEnabled = false;
    ASSERT_NO_FATAL_FAILURE(StartWithViews({look}));
    CEGUI::Window* canvas = View(0)->GetCanvas();
    const float fullWidth = canvas->getPixelSize().d_width;
    EXPECT_FALSE(View(0)->IsSidebarVisible());
    EXPECT_FALSE(canvas->getChild("btn_toggle_sidebar")->isVisible());
    View(0)->KeyPressed(Key::S, ModKeys());
    EXPECT_TRUE(View(0)->IsSidebarVisible());
    EXPECT_FALSE(canvas->getChild("btn_toggle_sidebar")->isVisible());
    EXPECT_EQ(canvas->getPixelSize().d_width, fullWidth);
}

TEST_F(ViewareaTest, SidebarVisibilityMovesTheCanvasEdgeAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    CEGUI::Window* canvas = View(0)->GetCanvas();
    const float window = static_cast<float>(this->window->GetWidth());
    ASSERT_TRUE(View(0)->IsSidebarVisible());
    SetSidebarVisible(0, false);
    EXPECT_FALSE(View(0)->IsSidebarVisible());
    EXPECT_EQ(canvas->getPixelSize().d_width, window);
    EXPECT_EQ(canvas->getChild("btn_toggle_sidebar")->getProperty("Glyph"), "Icons16px/left");
    UpdateAfterRest();
    EXPECT_FALSE(viewControl->LoadViewLayout().at(0).sidebarVisible);
    SetSidebarVisible(0, true);
    EXPECT_LT(canvas->getPixelSize().d_width, window);
    EXPECT_EQ(canvas->getChild("btn_toggle_sidebar")->getProperty("Glyph"), "Icons16px/right");
    SetSidebarVisible(7, false);  // no such view: nothing happens
    EXPECT_TRUE(View(0)->IsSidebarVisible());
}

TEST_F(ViewareaTest, ToggleButtonOnTheCanvasHidesAndShowsTheSidebar) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Update();
    CEGUI::Window* button = View(0)->GetCanvas()->getChild("btn_toggle_sidebar");
    for (bool visibleAfter : {false, true}) {
        // The button sits at the canvas's right edge, which moves with the sidebar.
        const CEGUI::Rectf area = button->getUnclippedOuterRect().get();
        const glm::vec2 centre((area.left() + area.right()) / 2.0f, (area.top() + area.bottom()) / 2.0f);
        MoveMouse(centre.x, centre.y);
        PressMouse(0);
        ReleaseMouse(0);
        EXPECT_EQ(View(0)->IsSidebarVisible(), visibleAfter);
        // The click went to the button, not to the camera.
        EXPECT_EQ(viewControl->GetCameraController()->GetMotion(), CameraController::Motion::None);
    }
}

TEST_F(ViewareaTest, NearAndFarStayOrderedAndPositive) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::shared_ptr<Viewarea> view = View(0);
    struct Case {
        float nearAsked, farAsked, nearSet, farSet;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 0.0001f, 10.0f},
        {-3.0f, 10.0f, 0.0001f, 10.0f},
        {2.0f, 1.0f, 2.0f, 2.0f},
        {0.5f, 100.0f, 0.5f, 100.0f},
        // Data a few micrometres across is framed with a near plane far below 0.0001.
        {8e-8f, 1e-3f, 8e-8f, 1e-3f},
        {1e-12f, 1e-3f, 1e-9f, 1e-3f},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, 0.0001f, 10.0f},
    };
    for (const Case& c : cases) {
        view->SetNear(c.nearAsked);
        view->SetFar(c.farAsked);
        EXPECT_EQ(view->GetNearFar(), std::make_pair(c.nearSet, c.farSet));
        EXPECT_EQ(view->GetScene()->GetNearDistance(), c.nearSet);
        EXPECT_EQ(view->GetScene()->GetFarDistance(), c.farSet);
    }
}

TEST_F(ViewareaTest, MouseOnTheRightOrBottomEdgeIsNotInTheView) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0, 0, 0.5f, 0.5f)}));
    const geom::TRect<int> viewport = View(0)->GetScene()->GetViewport();
    const float right = static_cast<float>(viewport.max.x);
    const float bottom = static_cast<float>(viewport.max.y);
    ASSERT_GT(right, 0.0f);
    struct Case {
        glm::vec2 position;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, true},
        {{right - 0.5f, bottom - 0.5f}, true},  // truncated to the last pixel inside
        {{right, 10.0f}, false},
        {{10.0f, bottom}, false},
        {{-0.5f, 10.0f}, true},  // truncated toward zero
        {{-1.0f, 10.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(View(0)->IsUnderMouse(c.position), c.inside) << c.position.x << ", " << c.position.y;
    }
}

TEST_F(ViewareaTest, LookResourcesGetGadgetsWhenRegisteredAndChangesRebuildOnlyThose) {
    const ResourceLook permanent = ProbeLook("kept", ResourceLook::PERMANENT);
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewShowing(permanent), ViewAt(0.5f, 0, 0.5f, 1)}));
    EXPECT_FALSE(View(0)->GetGadgetManager()->HasGadget(permanent.id));

    // Registered after start-up: the view's look still applies.
    AddResource(std::make_shared<ProbeResource>("kept"));
    ASSERT_TRUE(View(0)->GetGadgetManager()->HasGadget(permanent.id));
    EXPECT_FALSE(View(1)->GetGadgetManager()->HasGadget(permanent.id));
    const std::shared_ptr<Gadget> before = View(0)->GetGadgetManager()->GetGadget(permanent.id);

    // The same id again replaces the resource: its gadget is rebuilt where it was shown, nowhere else.
    const auto replacement = std::make_shared<ProbeResource>("kept");
    AddResource(replacement);
    const std::shared_ptr<Gadget> after = View(0)->GetGadgetManager()->GetGadget(permanent.id);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetResource(), replacement.get());
    EXPECT_FALSE(View(1)->GetGadgetManager()->HasGadget(permanent.id));

    RemoveAllResources();
    EXPECT_EQ(View(0)->GetGadgetManager()->GetGadgetCount(), 0u);
}

// A resource of any type name, shown by a probe gadget.
class TypedResource : public Resource {
public:
    TypedResource(const std::string& name, const std::string& type) : Resource(name, type) {}
    std::shared_ptr<Gadget> CreateGadget() override {
        return std::make_shared<ProbeGadget>(this, ProbeGadget::Settings{});
    }
};

// The look names each shown resource as its text form reads back: a name that holds a ":" comes back
// whole, a type that holds one is split at it, as a layout file read again splits it.
TEST_F(ViewareaTest, LookNamesTheShownResourcesAsTheirTextsReadBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RemoveAllResources();
    for (const std::shared_ptr<Resource>& resource : std::vector<std::shared_ptr<Resource>>{
             std::make_shared<ProbeResource>("part:1"), std::make_shared<TypedResource>("n", "Odd:Type")}) {
        AddResource(resource);
        ASSERT_TRUE(View(0)->GetGadgetManager()->Create(resource->GetId()));
    }
    std::vector<ResourceId> named;
    for (const ResourceLook& look : View(0)->GetLook().resourceLooks) named.push_back(look.id);
    EXPECT_EQ(named, (std::vector<ResourceId>{ResourceId("Type:n", "Odd"), ResourceId("part:1", "ProbeResource")}));
}

TEST_F(ViewareaTest, ExportedViewFunctionsReachTheViews) {
    // Before start-up there are no views.
    EXPECT_TRUE(GetActiveResources().empty());
    EXPECT_FALSE(IsAxesVisible(0));
    SetAxesVisible(0, true);

    ASSERT_NO_FATAL_FAILURE(
        StartWithViews({ViewShowing(ProbeLook("picked", ResourceLook::AUTO_SELECT)), ViewAt(0.5f, 0, 0.5f, 1)}));
    // Only the probes: the built-in resources, shown in every view, leave first.
    RemoveAllResources();
    const auto picked = std::make_shared<ProbeResource>("picked");
    const auto other = std::make_shared<ProbeResource>("another");
    AddResource(picked);
    AddResource(other);
    View(1)->GetGadgetManager()->Create(picked->GetId());
    View(0)->GetGadgetManager()->Create(other->GetId());

    const std::vector<ActiveResourceInfo> active = GetActiveResources();
    ASSERT_EQ(active.size(), 3u);
    // View 0 first, its gadgets by id ("another" before "picked"), then view 1.
    EXPECT_EQ(active[0].resource, other);
    EXPECT_EQ(active[0].viewareaId, 0u);
    EXPECT_FALSE(active[0].isActive);
    EXPECT_EQ(active[1].resource, picked);
    EXPECT_TRUE(active[1].isActive);
    EXPECT_EQ(active[2].resource, picked);
    EXPECT_EQ(active[2].viewareaId, 1u);
    EXPECT_FALSE(active[2].isActive);

    EXPECT_TRUE(IsAxesVisible(1));
    SetAxesVisible(1, false);
    EXPECT_FALSE(IsAxesVisible(1));
    EXPECT_TRUE(IsAxesVisible(0));
    EXPECT_FALSE(IsAxesVisible(2));
    SetAxesVisible(2, false);

    // The stored layout lists the active resource as picked and the others as permanent.
    UpdateAfterRest();
    const std::vector<ViewareaLook> stored = viewControl->LoadViewLayout();
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_EQ(stored[0].resourceLooks.size(), 2u);
    EXPECT_EQ(stored[0].resourceLooks[0].id, other->GetId());
    EXPECT_EQ(stored[0].resourceLooks[0].displayMode, ResourceLook::PERMANENT);
    EXPECT_EQ(stored[0].resourceLooks[1].id, picked->GetId());
    EXPECT_EQ(stored[0].resourceLooks[1].displayMode, ResourceLook::AUTO_SELECT);
    EXPECT_FALSE(stored[1].axesVisible);
}

}  // namespace
}  // namespace nevo
