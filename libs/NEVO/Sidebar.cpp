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
#include "NEVO/gui/internal/LazyRowList.h"
#include "NEVO/internal/ToolkitConnections.h"
#include "NEVO/internal/WindowLifetime.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

// The list starts this far below the sidebar's top when the toolbar is hidden.
const float LIST_TOP_WITHOUT_TOOLBAR = 5.0f;

const char* const DESCENDANTS[] = {"toolbar", "toggle_options", "toggle_video"};

}  // namespace

// A bare window that holds the places of consecutive waiting panels, as tall as they are together: a file of
// thousands of parts adds a few windows to the list, not one per part, since the toolkit's cost of adding or
// removing a window grows with its siblings.
struct Sidebar::Spacer {
    CEGUI::Window* window = nullptr;
    // Its waiting panels' heights, top to bottom; a panel that was built or went keeps its row, of no height.
    internal::LazyRowList rows;
    // The slot of each row's panel; null once it left.
    std::vector<SlotEntry*> panels;
    // The height changed since the window was given it.
    bool resized = false;
};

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

    scrollbar_ = scrollPane_->getVertScrollbar();
    connections_->Add(scrollbar_->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrolled, this)));
    connections_->Add(scrollbar_->subscribeEvent(CEGUI::Element::EventSized,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrollbarSized, this)));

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
    spacers_.clear();
    for (SlotEntry* entry : BuiltInIdOrder()) entry->second.panel.reset();
    slots_.clear();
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
        if (const auto slot = slots_.find(target); slot != slots_.end()) {
            BuildWaitingPanel(*slot);
            if (slot->second.panel) ScrollIntoView(slot->second.panel->GetWindow());
        }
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
    // A gadget made again for a shown resource finds the slot of the one it replaces.
    SlotEntry& entry = *slots_.try_emplace(id).first;
    Slot& slot = entry.second;
    if (slot.spacer != nullptr) TakeWaitingPanel(entry);
    const bool active = id == activeResource_;
    const Gadget& shown = *gadget;
    const auto height = panelHeights_.find(std::type_index(typeid(shown)));
    if (!scrollTarget_.IsValid() || height == panelHeights_.end() || id == AnimatorId()) {
        PlaceActivePanel(BuildPanel(entry, *gadget, active).GetWindow(), active);
    } else {
        slot.panel.reset();
        slot.height = height->second;
        slot.highlighted = active;
        lastSight_.fill(-1.0f);
        if (active) {
            WaitUnderInspector(entry);
        } else {
            Spacer* spacer = SpacerAtEnd();
            if (spacer == nullptr) spacer = &AddSpacer();
            AppendToSpacer(*spacer, entry);
            // Once one appended waiting panel lies below the visible part of the list, so do those
            // appended after it: the list need not be laid out again for each of them.
            if (!endBelowSight_) {
                if (InSight(spacer->window, static_cast<float>(spacer->rows.Top(slot.row)), slot.height)) {
                    BuildWaitingPanel(entry);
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

GuiStylingPanel& Sidebar::BuildPanel(SlotEntry& entry, Gadget& gadget, bool highlighted) {
    const ResourceId& id = entry.first;
    std::unique_ptr<GuiStylingPanel>& slot = entry.second.panel;
    slot = std::make_unique<GuiStylingPanel>(id);
    GuiStylingPanel& panel = *slot;

    // The empty panel joins the sidebar first, so that its rows are made at the width they are shown
    // at instead of being sized anew when a filled panel joins. While it is filled and its rows are
    // shown or hidden, it does not follow its rows: each new or hidden row would lay out all panels
    // again. The rows are tested first, so that it is laid out once with their final heights.
    panel.SetParent(layoutContainer_);
    GuiGenerator& generator = *panel.GetGenerator();
    generator.SetAutoTestConditionsEnabled(false);
    gadget.GenerateGui(generator);
    generator.TestElementConditions();
    generator.SetAutoTestConditionsEnabled(true);

    panel.SetHighlighted(highlighted);
    if (id == AnimatorId()) {
        daxo::SetTheme(daxo::PushButtonTheme::Green, animatorButton_);
        panel.SetHighlighted(false);
        panel.SetFocusButtonVisible(false);
    }
    panel.SetRemoveCallback([this, id = id] { gadgetManager_->Remove(id); });
    panel.SetPinCallback([this, id = id] { Pin(id); });
    panel.SubscribeFocusClicked(CEGUI::Event::Subscriber([this, id = id](const CEGUI::EventArgs&) {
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
void Sidebar::BuildWaitingPanel(SlotEntry& entry) {
    Slot& built = entry.second;
    if (built.spacer == nullptr) {
        return;
    }
    const std::shared_ptr<Gadget> gadget = gadgetManager_->GetGadget(entry.first);
    if (!gadget) {
        TakeWaitingPanel(entry);
        slots_.erase(entry.first);
        return;
    }
    Spacer& spacer = *built.spacer;
    const std::size_t rowsAbove = spacer.rows.LiveAbove(built.row);
    const std::size_t rowsBelow = spacer.rows.LiveCount() - rowsAbove - 1;
    const bool fewerAbove = rowsAbove <= rowsBelow;

    size_t position = layoutContainer_->getPositionOfChild(spacer.window);
    Spacer* moved = nullptr;
    if (fewerAbove ? rowsAbove > 0 : rowsBelow > 0) moved = &MoveToNewSpacer(spacer, built.row, fewerAbove);
    const bool highlighted = built.highlighted;
    Spacer* kept = &spacer;
    if (spacer.rows.LiveCount() == 1) kept = nullptr;  // the built panel's spacer goes with it
    TakeWaitingPanel(entry);

    Spacer* above = fewerAbove ? moved : kept;
    Spacer* below = fewerAbove ? kept : moved;
    if (above != nullptr) layoutContainer_->moveChildToPosition(above->window, position++);
    layoutContainer_->moveChildToPosition(BuildPanel(entry, *gadget, highlighted).GetWindow(), position++);
    if (below != nullptr) layoutContainer_->moveChildToPosition(below->window, position);
}

Sidebar::Spacer& Sidebar::MoveToNewSpacer(Spacer& spacer, std::size_t row, bool above) {
    Spacer& moved = AddSpacer();
    const std::size_t rowsAbove = spacer.rows.LiveAbove(row);
    const std::size_t count = above ? rowsAbove : spacer.rows.LiveCount() - rowsAbove - 1;
    // Each panel taken out moves the next one up into its place among those left: the nth is always the next.
    const std::size_t nth = above ? 0 : rowsAbove + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = spacer.rows.NthLive(nth);
        SlotEntry* entry = spacer.panels[from];
        Slot& slot = entry->second;
        slot.spacer = &moved;
        slot.row = moved.rows.Append(slot.height);
        moved.panels.push_back(entry);
        spacer.rows.Remove(from);
        spacer.panels[from] = nullptr;
    }
    Resize(moved);
    return moved;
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

void Sidebar::AppendToSpacer(Spacer& spacer, SlotEntry& entry) {
    Slot& slot = entry.second;
    slot.spacer = &spacer;
    slot.row = spacer.rows.Append(slot.height);
    spacer.panels.push_back(&entry);
    ++waitingCount_;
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
        spacer.window->setHeight(CEGUI::UDim(0.0f, static_cast<float>(spacer.rows.TotalHeight())));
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

void Sidebar::TakeWaitingPanel(SlotEntry& entry) {
    Slot& slot = entry.second;
    Spacer& spacer = *slot.spacer;
    spacer.rows.Remove(slot.row);
    spacer.panels[slot.row] = nullptr;
    slot.spacer = nullptr;
    --waitingCount_;
    if (spacer.rows.LiveCount() == 0) {
        DestroySpacer(spacer);
    } else {
        Resize(spacer);
    }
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
    const auto found = slots_.find(id);
    if (found == slots_.end()) {
        return;
    }
    Slot& slot = found->second;
    if (slot.panel) {
        slot.panel->SetHighlighted(highlighted);
        PlaceActivePanel(slot.panel->GetWindow(), highlighted);
    } else if (slot.spacer != nullptr) {
        if (!highlighted) {
            slot.highlighted = false;
            return;
        }
        // Out of its spacer into one of its own under the inspector.
        TakeWaitingPanel(*found);
        slot.highlighted = true;
        WaitUnderInspector(*found);
    }
}

void Sidebar::WaitUnderInspector(SlotEntry& entry) {
    Spacer& spacer = AddSpacer();
    AppendToSpacer(spacer, entry);
    PlaceActivePanel(spacer.window, true);
    lastSight_.fill(-1.0f);
    if (InSight(spacer.window, 0.0f, entry.second.height)) {
        BuildWaitingPanel(entry);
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
    if (waitingCount_ == 0 || CurrentSight() == lastSight_) {
        return;
    }
    for (SlotEntry* entry = FirstWaitingInSight(); entry != nullptr; entry = FirstWaitingInSight()) {
        BuildWaitingPanel(*entry);
    }
    lastSight_ = CurrentSight();
}

// The spacers lie in list order: once one starts below the visible part, so do the others.
Sidebar::SlotEntry* Sidebar::FirstWaitingInSight() {
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    const CEGUI::Rectf sight = scrollPane_->getUnclippedInnerRect().get();
    for (size_t i = 0; i < layoutContainer_->getChildCount(); ++i) {
        const auto spacer = spacers_.find(layoutContainer_->getChildAtIdx(i));
        if (spacer == spacers_.end()) continue;
        const double top = spacer->second->window->getUnclippedOuterRect().get().top();
        if (top >= sight.bottom()) break;
        Spacer& waiting = *spacer->second;
        waiting.rows.SetSight(sight.top() - top, static_cast<double>(sight.bottom()) - sight.top());
        const std::size_t row = waiting.rows.FirstTouchingSight();
        if (row < waiting.rows.Size()) return waiting.panels[row];
    }
    return nullptr;
}

std::array<float, 3> Sidebar::CurrentSight() {
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    return {scrollPane_->getVerticalScrollPosition(), scrollPane_->getPixelSize().d_height,
            layoutContainer_->getPixelSize().d_height};
}

std::vector<Sidebar::SlotEntry*> Sidebar::BuiltInIdOrder() {
    std::vector<SlotEntry*> built;
    for (SlotEntry& entry : slots_) {
        if (entry.second.panel) built.push_back(&entry);
    }
    std::sort(built.begin(), built.end(), [](const SlotEntry* a, const SlotEntry* b) { return a->first < b->first; });
    return built;
}

void Sidebar::OnGadgetRemoved(const ResourceId& id) {
    if (activeResource_ == id) {
        inspector_->DeselectResource(id);
    }
    // Once at the top the bar stays in step with the list: telling it again for each of a file's thousands
    // of parts would cost more than the rest of their removal.
    if (scrollbar_->getScrollPosition() != 0.0f) scrollPane_->setVerticalScrollPosition(0.0f);
    scrollResetPending_ = true;
    if (const auto found = slots_.find(id); found != slots_.end()) {
        found->second.panel.reset();
        if (found->second.spacer != nullptr) TakeWaitingPanel(*found);
        slots_.erase(found);
    }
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
    const auto found = slots_.find(id);
    if (found != slots_.end() && found->second.panel) {
        found->second.panel->SetHighlighted(false);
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

void Sidebar::ScrollIntoView(CEGUI::Window* panel) {
    if (panel == nullptr || panel->getParent() != layoutContainer_) {
        return;
    }
    // The list and the pane's scroll range follow the new panel now, not at the next GUI update.
    ShowSpacerHeights();
    layoutContainer_->layoutIfNecessary();
    scrollPane_->notifyScreenAreaChanged(true);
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
    const float shown = scrollbar_->getScrollPosition();
    const float page = scrollbar_->getPageSize();
    float target = shown;
    if (height >= page || top < shown) {
        target = top;
    } else if (top + height > shown + page) {
        target = top + height - page;
    }
    if (target != shown) {
        scrollbar_->setScrollPosition(target);
    }
}

const ResourceId& Sidebar::AnimatorId() const {
    const Engine* engine = Engine::GetInstance();
    const ResourceRegistry* registry = engine ? engine->GetResourceRegistry() : nullptr;
    if (registry != animatorRegistry_) {
        animatorId_ = registry ? registry->GetGlobalResourceId(GlobalResource::CameraAnimator) : ResourceId();
        animatorRegistry_ = registry;
    }
    return animatorId_;
}

}  // namespace nevo
