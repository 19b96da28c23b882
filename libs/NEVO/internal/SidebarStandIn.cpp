/*
 * Keeps one active resource for a view and turns a change of selection into gadget calls: the old
 * gadget is removed, the new one created, and the camera may move to it. The listener set in the
 * constructor clears the active resource when its gadget is removed by other code. Visibility is
 * held by the window alone, so queries ask it.
 */
#include "NEVO/internal/SidebarStandIn.h"

#include <CEGUI/Window.h>

#include "NEVO/GadgetManager.h"
#include "NEVO/Gadget.h"

namespace nevo {

Sidebar::Sidebar(CEGUI::Window* window, std::shared_ptr<GadgetManager> gadgetManager)
    : gadgetManager_(std::move(gadgetManager)), window_(window) {
    gadgetManager_->AddRemovalListener([this](const ResourceId& id) {
        if (id == activeResource_) {
            activeResource_.Invalidate();
        }
    });
}

Sidebar::~Sidebar() = default;

void Sidebar::SetToolbar(bool, bool) {}

void Sidebar::SetVisible(bool visible) {
    // Setting the state the window already has ends here, so onVisibilityChanged hears of real
    // changes only.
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

void Sidebar::Update() {}

ResourceId Sidebar::GetActiveResource() const {
    return activeResource_;
}

void Sidebar::SelectResource(const ResourceId& id) {
    if (id == activeResource_) {
        return;
    }
    // Counted before the old gadget goes, so that one counts too: a switch from one selectable
    // resource to another leaves the camera alone, while the first selection in an empty view
    // focuses it.
    std::size_t selectable = 0;
    gadgetManager_->ForEachGadget([&](Gadget& gadget) {
        selectable += selectionDisabled_.count(gadget.GetResourceId()) == 0 ? 1 : 0;
    });
    if (gadgetManager_->HasGadget(activeResource_)) {
        gadgetManager_->Remove(activeResource_);
    }
    activeResource_ = id;
    if (gadgetManager_->Create(id) && selectable == 0) {
        gadgetManager_->FocusCamera(id);
    }
}

void Sidebar::DisableSelection(const ResourceId& id) {
    selectionDisabled_.insert(id);
}

void Sidebar::DisableGui(const ResourceId& id) {
    guiDisabled_.insert(id);
}

const std::set<ResourceId>& Sidebar::GetSelectionDisabled() const {
    return selectionDisabled_;
}

const std::set<ResourceId>& Sidebar::GetGuiDisabled() const {
    return guiDisabled_;
}

}  // namespace nevo
