#include "NEVO/Sidebar.h"

#include <algorithm>
#include <iterator>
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
    for (const auto& entry : spacers_) {
        internal::DestroyCeguiWindow(entry.second->window, layoutContainer_);
    }
    waiting_.clear();
    spacers_.clear();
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
    ShowSpacerHeights();
    inspector_->Update();
    endBelowSight_ = false;
    // Once for all the gadgets that went: for each one the pane would lay out all its windows again.
    if (scrollResetPending_) {
        scrollResetPending_ = false;
        scrollPane_->notifyScreenAreaChanged(true);
    }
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
// any that lands in sight are built at once; the others wait in a spacer until they come in sight.
void Sidebar::OnGadgetCreated(const ResourceId& id) {
    if (ContainsId(id, guiDisabled_)) {
        return;
    }
    const std::shared_ptr<Gadget> gadget = gadgetManager_->GetGadget(id);
    if (!gadget) {
        return;
    }
    const Waiting::iterator hint = DropWaitingPanel(id);
    const bool active = id == activeResource_;
    const auto height = panelHeights_.find(std::type_index(typeid(*gadget)));
    if (!scrollTarget_.IsValid() || height == panelHeights_.end() || id == AnimatorId()) {
        PlaceActivePanel(BuildPanel(id, *gadget, active).GetWindow(), active);
    } else {
        panels_.erase(id);
        const WaitingPanel waiting{nullptr, height->second, active};
        lastSight_.fill(-1.0f);
        if (active) {
            WaitUnderInspector(id, waiting);
        } else {
            Spacer* spacer = SpacerAtEnd();
            if (spacer == nullptr) spacer = &AddSpacer();
            const float offset = static_cast<float>(spacer->height);
            AppendToSpacer(*spacer, id, waiting, hint);
            // Once one appended waiting panel lies below the visible part of the list, so do those
            // appended after it: the list need not be laid out again for each of them.
            if (!endBelowSight_) {
                if (InSight(spacer->window, offset, waiting.height)) {
                    BuildWaitingPanel(id);
                } else {
                    endBelowSight_ = true;
                }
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

// Of the spacer's panels above and below the one built, the fewer move to a new spacer: however often
// a spacer of thousands is split, each waiting panel moves but a few times.
void Sidebar::BuildWaitingPanel(const ResourceId& id) {
    const auto place = waiting_.find(id);
    if (place == waiting_.end()) {
        return;
    }
    const std::shared_ptr<Gadget> gadget = gadgetManager_->GetGadget(id);
    if (!gadget) {
        TakeWaitingPanel(place);
        return;
    }
    Spacer& spacer = *place->second.spacer;
    std::list<WaitingPanel>& panels = spacer.panels;
    const auto built = place->second.panel;
    auto fromTop = panels.begin();
    auto fromBottom = std::prev(panels.end());
    while (fromTop != built && fromBottom != built) {
        ++fromTop;
        --fromBottom;
    }
    const bool fewerAbove = fromTop == built;

    size_t position = layoutContainer_->getPositionOfChild(spacer.window);
    Spacer* moved = nullptr;
    if (fewerAbove ? built != panels.begin() : std::next(built) != panels.end()) {
        moved = &AddSpacer();
        if (fewerAbove) {
            moved->panels.splice(moved->panels.end(), panels, panels.begin(), built);
        } else {
            moved->panels.splice(moved->panels.end(), panels, std::next(built), panels.end());
        }
        for (auto panel = moved->panels.begin(); panel != moved->panels.end(); ++panel) {
            moved->height += panel->height;
            panel->entry->second = WaitingPlace{moved, panel};
        }
        spacer.height -= moved->height;
        Resize(*moved);
    }
    const bool highlighted = built->highlighted;
    Spacer* kept = &spacer;
    if (spacer.panels.size() == 1) kept = nullptr;  // the built panel's spacer goes with it
    TakeWaitingPanel(place);

    Spacer* above = fewerAbove ? moved : kept;
    Spacer* below = fewerAbove ? kept : moved;
    if (above != nullptr) layoutContainer_->moveChildToPosition(above->window, position++);
    layoutContainer_->moveChildToPosition(BuildPanel(id, *gadget, highlighted).GetWindow(), position++);
    if (below != nullptr) layoutContainer_->moveChildToPosition(below->window, position);
}

Sidebar::Spacer& Sidebar::AddSpacer() {
    auto spacer = std::make_unique<Spacer>();
    spacer->window =
        CreateCeguiWindow("DefaultWindow", "waiting_panels_" + std::to_string(spacerCounter_++), layoutContainer_);
    // The wheel over a spacer scrolls the list, as over a panel.
    spacer->window->setMouseInputPropagationEnabled(true);
    // By default the toolkit caps a window at the display's size; a spacer may hold thousands of panels.
    spacer->window->setMaxSize(CEGUI::USize(CEGUI::UDim(0.0f, 0.0f), CEGUI::UDim(0.0f, 0.0f)));
    spacer->window->setHeight(CEGUI::UDim(0.0f, 0.0f));
    Spacer& added = *spacer;
    spacers_.emplace(added.window, std::move(spacer));
    return added;
}

void Sidebar::AppendToSpacer(Spacer& spacer, const ResourceId& id, WaitingPanel panel, Waiting::iterator hint) {
    spacer.height += panel.height;
    const auto entry = waiting_.emplace_hint(hint, id, WaitingPlace{});
    panel.entry = &*entry;
    spacer.panels.push_back(panel);
    entry->second = WaitingPlace{&spacer, std::prev(spacer.panels.end())};
    Resize(spacer);
}

void Sidebar::Resize(Spacer& spacer) {
    spacer.resized = true;
    spacersResized_ = true;
}

// The spacers are few, however many panels wait in them.
void Sidebar::ShowSpacerHeights() {
    if (!spacersResized_) {
        return;
    }
    spacersResized_ = false;
    for (const auto& entry : spacers_) {
        Spacer& spacer = *entry.second;
        if (!spacer.resized) continue;
        spacer.resized = false;
        spacer.window->setHeight(CEGUI::UDim(0.0f, static_cast<float>(spacer.height)));
    }
}

Sidebar::Spacer* Sidebar::SpacerAtEnd() const {
    const size_t count = layoutContainer_->getChildCount();
    if (count == 0) {
        return nullptr;
    }
    const auto found = spacers_.find(layoutContainer_->getChildAtIdx(count - 1));
    return found == spacers_.end() ? nullptr : found->second.get();
}

Sidebar::WaitingPanel Sidebar::TakeWaitingPanel(Waiting::iterator place) {
    Spacer& spacer = *place->second.spacer;
    WaitingPanel panel = *place->second.panel;
    panel.entry = nullptr;
    spacer.panels.erase(place->second.panel);
    waiting_.erase(place);
    if (spacer.panels.empty()) {
        DestroySpacer(spacer);
    } else {
        spacer.height -= panel.height;
        Resize(spacer);
    }
    return panel;
}

void Sidebar::DestroySpacer(Spacer& spacer) {
    CEGUI::Window* window = spacer.window;
    spacers_.erase(window);
    internal::DestroyCeguiWindow(window, layoutContainer_);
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
    } else if (const auto place = waiting_.find(id); place != waiting_.end()) {
        if (!highlighted) {
            place->second.panel->highlighted = false;
            return;
        }
        // Out of its spacer into one of its own under the inspector.
        WaitingPanel waiting = TakeWaitingPanel(place);
        waiting.highlighted = true;
        WaitUnderInspector(id, waiting);
    }
}

void Sidebar::WaitUnderInspector(const ResourceId& id, WaitingPanel panel) {
    const float height = panel.height;
    Spacer& spacer = AddSpacer();
    AppendToSpacer(spacer, id, panel, waiting_.end());
    PlaceActivePanel(spacer.window, true);
    lastSight_.fill(-1.0f);
    if (InSight(spacer.window, 0.0f, height)) {
        BuildWaitingPanel(id);
    }
}

bool Sidebar::InSight(CEGUI::Window* window, float offset, float height) {
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    const CEGUI::Rectf sight = scrollPane_->getUnclippedInnerRect().get();
    const float top = window->getUnclippedOuterRect().get().top() + offset;
    return top < sight.bottom() && top + height > sight.top();
}

// A built panel may differ in height from the place it waited in and move those below it: the list is
// laid out again before the next one is looked for.
void Sidebar::BuildPanelsInSight() {
    if (waiting_.empty() || CurrentSight() == lastSight_) {
        return;
    }
    for (ResourceId id = FirstWaitingInSight(); id.IsValid(); id = FirstWaitingInSight()) {
        BuildWaitingPanel(id);
    }
    lastSight_ = CurrentSight();
}

// The spacers lie in list order: once one starts below the visible part, so do the others.
ResourceId Sidebar::FirstWaitingInSight() {
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    const CEGUI::Rectf sight = scrollPane_->getUnclippedInnerRect().get();
    for (size_t i = 0; i < layoutContainer_->getChildCount(); ++i) {
        const auto spacer = spacers_.find(layoutContainer_->getChildAtIdx(i));
        if (spacer == spacers_.end()) continue;
        const double top = spacer->second->window->getUnclippedOuterRect().get().top();
        if (top >= sight.bottom()) break;
        if (top + spacer->second->height <= sight.top()) continue;
        double panelTop = top;
        for (const WaitingPanel& panel : spacer->second->panels) {
            if (panelTop >= sight.bottom()) break;
            if (panelTop + panel.height > sight.top()) return panel.entry->first;
            panelTop += panel.height;
        }
    }
    return ResourceId();
}

std::array<float, 3> Sidebar::CurrentSight() {
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    return {scrollPane_->getVerticalScrollPosition(), scrollPane_->getPixelSize().d_height,
            layoutContainer_->getPixelSize().d_height};
}

Sidebar::Waiting::iterator Sidebar::DropWaitingPanel(const ResourceId& id) {
    const Waiting::iterator place = waiting_.lower_bound(id);
    if (place == waiting_.end() || place->first != id) {
        return place;
    }
    const Waiting::iterator next = std::next(place);
    TakeWaitingPanel(place);
    return next;
}

void Sidebar::OnGadgetRemoved(const ResourceId& id) {
    if (activeResource_ == id) {
        inspector_->DeselectResource(id);
    }
    scrollPane_->setVerticalScrollPosition(0.0f);
    scrollResetPending_ = true;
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
    ShowSpacerHeights();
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
