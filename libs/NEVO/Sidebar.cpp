#include "NEVO/Sidebar.h"

#include <stdexcept>
#include <string>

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
    : gadgetManager_(std::move(gadgetManager)), window_(window) {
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
    connections_.push_back(scrollbar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrolled, this)));
    connections_.push_back(scrollbar->subscribeEvent(CEGUI::Element::EventSized,
                                                     CEGUI::Event::Subscriber(&Sidebar::OnScrollbarSized, this)));
    for (const CEGUI::String& event : {CEGUI::Window::EventShown, CEGUI::Window::EventHidden}) {
        connections_.push_back(scrollbar->subscribeEvent(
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
    connections_.push_back(optionsButton_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                                          CEGUI::Event::Subscriber(&Sidebar::OnOptionsClicked, this)));
    connections_.push_back(animatorButton_->subscribeEvent(
        CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&Sidebar::OnAnimatorClicked, this)));
}

Sidebar::~Sidebar() {
    alive_.reset();
    for (CEGUI::Event::Connection& connection : connections_) {
        connection->disconnect();
    }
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
        gadgetManager_->Remove(activeResource_);
    }
    activeResource_ = id;
    inspector_->SelectResource(id);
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

void Sidebar::OnGadgetCreated(const ResourceId& id) {
    if (ContainsId(id, guiDisabled_)) {
        return;
    }
    std::unique_ptr<GuiStylingPanel>& slot = panels_[id];
    slot = std::make_unique<GuiStylingPanel>(id);
    GuiStylingPanel& panel = *slot;
    panel.SetRightInset(panelRightInset_);

    // Filled and its rows shown or hidden before it joins the sidebar: in the sidebar every new or
    // hidden row would lay out all panels again and tell every window of them, so a view of many
    // resources would build in a time that grows with the square of their number.
    GuiGenerator& generator = *panel.GetGenerator();
    generator.SetAutoTestConditionsEnabled(false);
    gadgetManager_->GetGadget(id)->GenerateGui(generator);
    generator.SetAutoTestConditionsEnabled(true);
    generator.TestElementConditions();
    panel.SetParent(layoutContainer_);

    const bool active = id == activeResource_;
    panel.SetHighlighted(active);
    if (active) {
        const size_t belowInspector = layoutContainer_->getPositionOfChild(inspector_->GetWindow()) + 1;
        layoutContainer_->moveChildToPosition(panel.GetWindow(), belowInspector);
    }
    if (id == AnimatorId()) {
        daxo::SetTheme(daxo::PushButtonTheme::Green, animatorButton_);
        panel.SetHighlighted(false);
        panel.SetFocusButtonVisible(false);
    }

    ScrollIntoView(panel.GetWindow());

    panel.SetRemoveCallback([this, id] { gadgetManager_->Remove(id); });
    panel.SetPinCallback([this, id] { Pin(id); });
    panel.SubscribeFocusClicked(CEGUI::Event::Subscriber([this, id](const CEGUI::EventArgs&) {
        if (gadgetManager_->HasGadget(id)) gadgetManager_->FocusCamera(id);
        return true;
    }));
}

void Sidebar::OnGadgetRemoved(const ResourceId& id) {
    if (activeResource_ == id) {
        inspector_->DeselectResource(id);
    }
    scrollPane_->setVerticalScrollPosition(0.0f);
    scrollPane_->notifyScreenAreaChanged(true);
    panels_.erase(id);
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
    const float top = panel->getUnclippedOuterRect().get().top() - layoutContainer_->getUnclippedOuterRect().get().top();
    const float height = panel->getPixelSize().d_height;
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
