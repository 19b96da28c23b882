#include "NEVO/Sidebar.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <CEGUI/System.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/ScrollablePane.h>
#include <CEGUI/widgets/Scrollbar.h>
#include <CEGUI/widgets/SequentialLayoutContainer.h>

#include "DAXO/src/WidgetHelpers.h"
#include "NEVO/CeguiWindows.h"
#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/gui/GuiGlobalOptions.h"
#include "NEVO/gui/GuiResourceInspector.h"
#include "NEVO/gui/GuiStylingPanel.h"
#include "NEVO/internal/ToolkitConnections.h"
#include "NEVO/internal/WindowLifetime.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

// The list starts this far below the sidebar's top when the toolbar is hidden.
const float LIST_TOP_WITHOUT_TOOLBAR = 5.0f;

const char* const DESCENDANTS[] = {"toolbar", "toggle_options", "toggle_video"};

}  // namespace

std::string Sidebar::MissingWindows(const CEGUI::Window* window) {
    std::string missing;
    const auto add = [&](const std::string& name) { missing += (missing.empty() ? "\"" : ", \"") + name + "\""; };
    if (!window->isChild("scroll_panel") || !dynamic_cast<CEGUI::ScrollablePane*>(window->getChild("scroll_panel"))) {
        add("scroll_panel");
    }
    for (const char* name : DESCENDANTS) {
        if (window->getChildRecursive(name) == nullptr) add(name);
    }
    return missing;
}

Sidebar::Sidebar(CEGUI::Window* window, std::shared_ptr<GadgetManager> gadgetManager)
    : gadgetManager_(std::move(gadgetManager)),
      window_(window),
      connections_(std::make_unique<internal::ToolkitConnections>()) {
    const std::string missing = MissingWindows(window_);
    if (!missing.empty()) {
        const std::string message = "The sidebar window lacks " + missing;
        ulog::Fail(message, "nevo::Sidebar::Sidebar");
        throw std::runtime_error(message);
    }
    scrollPane_ = static_cast<CEGUI::ScrollablePane*>(GetChildWindow("scroll_panel", window_));
    optionsButton_ = GetChildRecursive("toggle_options", window_);
    animatorButton_ = GetChildRecursive("toggle_video", window_);

    layoutContainer_ = static_cast<CEGUI::SequentialLayoutContainer*>(
        CreateCeguiWindow("VerticalLayoutContainer", "layout_container", scrollPane_));
    layoutContainer_->setMouseInputPropagationEnabled(true);

    inspector_ = std::make_unique<Inspector>();
    inspector_->SetParent(layoutContainer_);
    globalOptions_ = std::make_unique<GuiGlobalOptions>();
    globalOptions_->SetVisible(false);
    globalOptions_->SetParent(layoutContainer_);

    CEGUI::Scrollbar* scrollbar = scrollPane_->getVertScrollbar();
    connections_->Add(scrollbar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrolled, this)));
    connections_->Add(scrollbar->subscribeEvent(CEGUI::Element::EventSized,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrollbarSized, this)));
    for (const CEGUI::String& event : {CEGUI::Window::EventShown, CEGUI::Window::EventHidden}) {
        connections_->Add(scrollbar->subscribeEvent(
            event, CEGUI::Event::Subscriber(&Sidebar::OnScrollbarShownOrHidden, this)));
    }

    inspector_->onSelect = [this](const ResourceId& id) { SelectResource(id); };

    const std::weak_ptr<bool> alive = alive_;
    gadgetManager_->AddCreationListener([this, alive](const ResourceId& id) {
        if (!alive.expired()) OnGadgetCreated(id);
    });
    gadgetManager_->AddRemovalListener([this, alive](const ResourceId& id) {
        if (!alive.expired()) OnGadgetRemoved(id);
    });

    globalOptions_->SetRemoveCallback([this] { ToggleGlobalOptions(); });
    connections_->Add(optionsButton_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                                          CEGUI::Event::Subscriber(&Sidebar::OnOptionsClicked, this)));
    connections_->Add(animatorButton_->subscribeEvent(
        CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&Sidebar::OnAnimatorClicked, this)));
}

Sidebar::~Sidebar() {
    alive_.reset();
    connections_->DisconnectAll();
    for (const auto& entry : waiting_) {
        internal::DestroyCeguiWindow(entry.second.standIn, layoutContainer_);
    }
    waiting_.clear();
    panels_.clear();
    globalOptions_.reset();
    inspector_.reset();
}

void Sidebar::SetToolbar(bool animatorButtonShown, bool optionsButtonShown) {
    animatorButton_->setVisible(animatorButtonShown);
    optionsButton_->setVisible(optionsButtonShown);
    if (!animatorButtonShown && !optionsButtonShown) {
        GetChildRecursive("toolbar", window_)->hide();
        CEGUI::URect area = scrollPane_->getArea();
        area.d_min.d_y = CEGUI::UDim(0.0f, LIST_TOP_WITHOUT_TOOLBAR);
        scrollPane_->setArea(area);
    }
}

void Sidebar::SetVisible(bool visible) {
    if (visible == window_->isVisible()) {
        return;
    }
    window_->setVisible(visible);
    if (onVisibilityChanged) {
        onVisibilityChanged(visible);
    }
}

bool Sidebar::IsVisible() const {
    return window_->isVisible();
}

float Sidebar::GetWidth() const {
    return window_->getPixelSize().d_width;
}

void Sidebar::Update() {
    inspector_->Update();
    endBelowSight_ = false;
    if (scrollTarget_.IsValid()) {
        const ResourceId target = scrollTarget_;
        scrollTarget_.Invalidate();
        BuildWaitingPanel(target);
        const auto panel = panels_.find(target);
        if (panel != panels_.end()) ScrollIntoView(panel->second->GetWindow());
    }
    BuildPanelsInSight();
}

ResourceId Sidebar::GetActiveResource() const {
    return activeResource_;
}

// Only a gadget that was made can frame the camera: a resource that gives none is logged by the
// gadget manager and leaves the camera as it is.
void Sidebar::SelectResource(const ResourceId& id) {
    if (activeResource_ == id) {
        return;
    }
    std::size_t selectable = 0;
    gadgetManager_->ForEachGadget([&](Gadget& gadget) {
        if (!ContainsId(gadget.GetResourceId(), selectionDisabled_)) ++selectable;
    });
    if (gadgetManager_->HasGadget(activeResource_)) {
        if (isPermanent && isPermanent(activeResource_)) {
            SetPanelHighlighted(activeResource_, false);
        } else {
            gadgetManager_->Remove(activeResource_);
        }
    }
    activeResource_ = id;
    inspector_->SelectResource(id);
    if (onActiveChanged) {
        onActiveChanged(id);
    }
    // Made again, the gadget would read its settings back from its file and drop any not yet saved.
    if (gadgetManager_->HasGadget(id)) {
        SetPanelHighlighted(id, true);
        return;
    }
    const bool created = gadgetManager_->Create(id) != nullptr;
    if (selectable == 0 && created) {
        gadgetManager_->FocusCamera(id);
    }
}

void Sidebar::DisableSelection(const ResourceId& id) {
    inspector_->RemoveResource(id);
    selectionDisabled_.insert(id);
}

void Sidebar::DisableGui(const ResourceId& id) {
    guiDisabled_.insert(id);
}

// A file of many parts makes many gadgets at once, and building all their panels would cost far more
// than reading the file, while only a few of them fit in the sidebar. So the first panel made after an
// update (the one a pick or a click opens), the first of each kind of gadget, the camera animator's and
// any that lands in sight are built at once; the others wait behind a stand-in until they come in sight.
void Sidebar::OnGadgetCreated(const ResourceId& id) {
    if (ContainsId(id, guiDisabled_)) {
        return;
    }
    const std::shared_ptr<Gadget> gadget = gadgetManager_->GetGadget(id);
    if (!gadget) {
        return;
    }
    DropWaitingPanel(id);
    const bool active = id == activeResource_;
    const auto height = panelHeights_.find(std::type_index(typeid(*gadget)));
    if (!scrollTarget_.IsValid() || height == panelHeights_.end() || id == AnimatorId()) {
        PlaceActivePanel(BuildPanel(id, *gadget, active).GetWindow(), active);
    } else {
        panels_.erase(id);
        CEGUI::Window* standIn = CreateCeguiWindow(
            "DefaultWindow", "waiting_panel_" + std::to_string(standInCounter_++), layoutContainer_);
        standIn->setHeight(CEGUI::UDim(0.0f, height->second));
        standIn->setMouseInputPropagationEnabled(true);
        waiting_[id] = WaitingPanel{standIn, active};
        PlaceActivePanel(standIn, active);
        lastSight_.fill(-1.0f);
        // Once one appended stand-in lies below the visible part, so do those appended after it: the
        // list need not be laid out again for each of them.
        if (active || !endBelowSight_) {
            if (InSight(standIn)) {
                BuildWaitingPanel(id);
            } else if (!active) {
                endBelowSight_ = true;
            }
        }
    }
    // Scrolled into view by the next update, after the other gadgets made meanwhile: the list is laid
    // out once, however many panels were added. Of a file's many parts the picked one is shown, else the
    // first.
    if (!scrollTarget_.IsValid() || active) scrollTarget_ = id;
}

GuiStylingPanel& Sidebar::BuildPanel(const ResourceId& id, Gadget& gadget, bool highlighted) {
    std::unique_ptr<GuiStylingPanel>& slot = panels_[id];
    slot = std::make_unique<GuiStylingPanel>(id);
    GuiStylingPanel& panel = *slot;
    panel.SetRightInset(panelRightInset_);

    // Filled and its rows shown or hidden before it joins the sidebar: in the sidebar every new or
    // hidden row would lay out all panels again and tell every window of them.
    GuiGenerator& generator = *panel.GetGenerator();
    generator.SetAutoTestConditionsEnabled(false);
    gadget.GenerateGui(generator);
    generator.SetAutoTestConditionsEnabled(true);
    generator.TestElementConditions();
    panel.SetParent(layoutContainer_);

    panel.SetHighlighted(highlighted);
    if (id == AnimatorId()) {
        daxo::SetTheme(daxo::PushButtonTheme::Green, animatorButton_);
        panel.SetHighlighted(false);
        panel.SetFocusButtonVisible(false);
    }
    panel.SetRemoveCallback([this, id] { gadgetManager_->Remove(id); });
    panel.SetPinCallback([this, id] { Pin(id); });
    panel.SubscribeFocusClicked(CEGUI::Event::Subscriber([this, id](const CEGUI::EventArgs&) {
        if (gadgetManager_->HasGadget(id)) gadgetManager_->FocusCamera(id);
        return true;
    }));

    const CEGUI::UBox& margin = panel.GetWindow()->getMargin();
    panelHeights_[std::type_index(typeid(gadget))] =
        panel.GetWindow()->getPixelSize().d_height + margin.d_top.d_offset + margin.d_bottom.d_offset;
    return panel;
}

void Sidebar::BuildWaitingPanel(const ResourceId& id) {
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) {
        return;
    }
    const WaitingPanel waiting = found->second;
    const size_t position = layoutContainer_->getPositionOfChild(waiting.standIn);
    DropWaitingPanel(id);
    if (const std::shared_ptr<Gadget> gadget = gadgetManager_->GetGadget(id)) {
        layoutContainer_->moveChildToPosition(BuildPanel(id, *gadget, waiting.highlighted).GetWindow(), position);
    }
}

// The active resource's panel sits directly under the inspector.
void Sidebar::PlaceActivePanel(CEGUI::Window* window, bool active) {
    if (active) {
        const size_t belowInspector = layoutContainer_->getPositionOfChild(inspector_->GetWindow()) + 1;
        layoutContainer_->moveChildToPosition(window, belowInspector);
    }
}

void Sidebar::SetPanelHighlighted(const ResourceId& id, bool highlighted) {
    // The camera animator's panel is never the active one.
    if (highlighted && id == AnimatorId()) {
        return;
    }
    if (const auto panel = panels_.find(id); panel != panels_.end()) {
        panel->second->SetHighlighted(highlighted);
        PlaceActivePanel(panel->second->GetWindow(), highlighted);
    } else if (const auto waiting = waiting_.find(id); waiting != waiting_.end()) {
        waiting->second.highlighted = highlighted;
        PlaceActivePanel(waiting->second.standIn, highlighted);
        if (highlighted && InSight(waiting->second.standIn)) {
            BuildWaitingPanel(id);
        }
    }
}

bool Sidebar::InSight(CEGUI::Window* window) const {
    layoutContainer_->layoutIfNecessary();
    const CEGUI::Rectf sight = scrollPane_->getUnclippedInnerRect().get();
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    return area.top() < sight.bottom() && area.bottom() > sight.top();
}

// A built panel may differ in height from its stand-in and move those below it: the list is laid out
// again before the next one is looked at.
void Sidebar::BuildPanelsInSight() {
    if (waiting_.empty() || CurrentSight() == lastSight_) {
        return;
    }
    while (!waiting_.empty()) {
        const auto inSight = std::find_if(waiting_.begin(), waiting_.end(),
                                          [&](const auto& entry) { return InSight(entry.second.standIn); });
        if (inSight == waiting_.end()) {
            break;
        }
        const ResourceId id = inSight->first;  // the entry goes with the stand-in
        BuildWaitingPanel(id);
    }
    lastSight_ = CurrentSight();
}

std::array<float, 3> Sidebar::CurrentSight() const {
    layoutContainer_->layoutIfNecessary();
    return {scrollPane_->getVerticalScrollPosition(), scrollPane_->getPixelSize().d_height,
            layoutContainer_->getPixelSize().d_height};
}

void Sidebar::DropWaitingPanel(const ResourceId& id) {
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) {
        return;
    }
    internal::DestroyCeguiWindow(found->second.standIn, layoutContainer_);
    waiting_.erase(found);
}

void Sidebar::OnGadgetRemoved(const ResourceId& id) {
    if (activeResource_ == id) {
        inspector_->DeselectResource(id);
    }
    scrollPane_->setVerticalScrollPosition(0.0f);
    scrollPane_->notifyScreenAreaChanged(true);
    panels_.erase(id);
    DropWaitingPanel(id);
    endBelowSight_ = false;
    lastSight_.fill(-1.0f);
    if (scrollTarget_ == id) scrollTarget_.Invalidate();
    if (id == AnimatorId()) {
        daxo::SetTheme(daxo::PushButtonTheme::Grey, animatorButton_);
    } else {
        activeResource_.Invalidate();
    }
}

void Sidebar::Pin(const ResourceId& id) {
    inspector_->DeselectResource(id);
    const auto found = panels_.find(id);
    if (found != panels_.end()) {
        found->second->SetHighlighted(false);
    }
    activeResource_.Invalidate();
    if (onPinned) {
        onPinned(id);
    }
}

void Sidebar::ToggleGlobalOptions() {
    const bool show = !globalOptions_->IsVisible();
    globalOptions_->SetVisible(show);
    daxo::SetTheme(show ? daxo::PushButtonTheme::Green : daxo::PushButtonTheme::Grey, optionsButton_);
    if (show) {
        ScrollIntoView(globalOptions_->GetWindow());
    }
}

void Sidebar::ToggleAnimator() {
    const ResourceId id = AnimatorId();
    if (gadgetManager_->HasGadget(id)) {
        gadgetManager_->Remove(id);
    } else {
        gadgetManager_->Create(id);
    }
}

bool Sidebar::OnOptionsClicked(const CEGUI::EventArgs&) {
    ToggleGlobalOptions();
    return true;
}

bool Sidebar::OnAnimatorClicked(const CEGUI::EventArgs&) {
    ToggleAnimator();
    return true;
}

// Scrolling is drawn at once, without waiting for other changes.
bool Sidebar::OnScrolled(const CEGUI::EventArgs&) {
    CEGUI::System::getSingleton().getDefaultGUIContext().markAsDirty();
    return true;
}

bool Sidebar::OnScrollbarSized(const CEGUI::EventArgs&) {
    window_->notifyScreenAreaChanged(true);
    return true;
}

// The pane's children are sized on its whole width, scroll bar or not: while the bar shows, the panels
// leave its width free, so that no header button lies under the bar.
bool Sidebar::OnScrollbarShownOrHidden(const CEGUI::EventArgs&) {
    CEGUI::Scrollbar* scrollbar = scrollPane_->getVertScrollbar();
    panelRightInset_ = scrollbar->isVisible() ? scrollbar->getPixelSize().d_width : 0.0f;
    inspector_->SetRightInset(panelRightInset_);
    globalOptions_->SetRightInset(panelRightInset_);
    for (auto& entry : panels_) {
        entry.second->SetRightInset(panelRightInset_);
    }
    return true;
}

void Sidebar::ScrollIntoView(CEGUI::Window* panel) {
    if (panel == nullptr || panel->getParent() != layoutContainer_) {
        return;
    }
    // The list and the pane's scroll range follow the new panel now, not at the next GUI update.
    layoutContainer_->layoutIfNecessary();
    scrollPane_->notifyScreenAreaChanged(true);
    CEGUI::Scrollbar* scrollbar = scrollPane_->getVertScrollbar();
    const float listTop = layoutContainer_->getUnclippedOuterRect().get().top();
    float top = panel->getUnclippedOuterRect().get().top() - listTop;
    const float bottom = top + panel->getPixelSize().d_height;
    // A panel right under the inspector (the picked resource's, or a file's first part) comes into sight
    // with the inspector above it, so that its title, search box and list are not scrolled away; the
    // inspector's top goes first when both do not fit.
    CEGUI::Window* inspector = inspector_->GetWindow();
    if (inspector->getParent() == layoutContainer_ &&
        layoutContainer_->getPositionOfChild(panel) == layoutContainer_->getPositionOfChild(inspector) + 1) {
        top = std::min(top, inspector->getUnclippedOuterRect().get().top() - listTop);
    }
    const float height = bottom - top;
    const float shown = scrollbar->getScrollPosition();
    const float page = scrollbar->getPageSize();
    float target = shown;
    if (height >= page || top < shown) {
        target = top;
    } else if (top + height > shown + page) {
        target = top + height - page;
    }
    if (target != shown) {
        scrollbar->setScrollPosition(target);
    }
}

ResourceId Sidebar::AnimatorId() const {
    const Engine* engine = Engine::GetInstance();
    const ResourceRegistry* registry = engine ? engine->GetResourceRegistry() : nullptr;
    return registry ? registry->GetGlobalResourceId(GlobalResource::CameraAnimator) : ResourceId();
}

}  // namespace nevo
