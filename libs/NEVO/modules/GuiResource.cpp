/*
 * Loads a widget tree from text, gives its root to new gadgets and swaps trees in a fixed order:
 * load the new one, rebuild the gadgets, release the old root from survivors, destroy it. Gadgets
 * are tracked weakly for that release step.
 */
#include "NEVO/modules/GuiResource.h"

#include <algorithm>
#include <utility>

#include <CEGUI/CEGUI.h>

#include "NEVO/internal/LayoutText.h"
#include "NEVO/modules/GuiGadget.h"

namespace nevo::modules {

GuiResource::GuiResource(const std::string& name) : Resource(name, TYPE_NAME) {}

GuiResource::GuiResource(const ResourceId& id) : Resource(id) {}

GuiResource::~GuiResource() = default;

void GuiResource::Setup(const std::string& layout)
{
    // The member is null while loading, so after a loader error the gadgets rebuilt in ReleaseTree
    // get no window instead of the tree about to be destroyed.
    CEGUI::Window* previous = std::exchange(rootWindow_, nullptr);
    try {
        rootWindow_ = internal::LoadLayoutText(layout);
    } catch (...) {
        ReleaseTree(previous);
        throw;
    }
    ReleaseTree(previous);
}

void GuiResource::ReleaseTree(CEGUI::Window* previous)
{
    if (!previous) {
        return;
    }
    // Relies on Setup having stored the new root already, since CreateGadget reads it.
    ResetGadgets();
    // Gadgets that outlive the rebuild (or that no view manages) let go of the tree themselves.
    gadgets_.erase(std::remove_if(gadgets_.begin(), gadgets_.end(),
                                  [](const std::weak_ptr<GuiGadget>& gadget) { return gadget.expired(); }),
                   gadgets_.end());
    for (const auto& entry : gadgets_) {
        if (const std::shared_ptr<GuiGadget> gadget = entry.lock()) {
            gadget->ReleaseWindow(previous);
        }
    }
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    // The host may have destroyed the tree itself, which leaves this pointer stale.
    if (windows.isAlive(previous)) {
        windows.destroyWindow(previous);
    }
}

CEGUI::Window* GuiResource::GetWindow(const std::string& name) const
{
    if (!rootWindow_) {
        return nullptr;
    }
    const CEGUI::String wanted(name);
    if (rootWindow_->getName() == wanted) {
        return rootWindow_;
    }
    // The toolkit searches descendants only, which is why the root's own name is compared first.
    return rootWindow_->getChildRecursive(wanted);
}

CEGUI::Window* GuiResource::GetMainRootWindow() const
{
    return CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
}

std::shared_ptr<Gadget> GuiResource::CreateGadget()
{
    auto gadget = std::make_shared<GuiGadget>(this, rootWindow_);
    // Held weakly so the list keeps no gadget alive; expired entries stay until the next
    // ReleaseTree.
    gadgets_.push_back(gadget);
    return gadget;
}

}  // namespace nevo::modules
