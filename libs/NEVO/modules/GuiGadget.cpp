/*
 * Marks a window as claimed by storing the gadget in its user data; the gadget initialized last
 * holds the claim, and detaching is left to that one.
 */
#include "NEVO/modules/GuiGadget.h"

#include <CEGUI/CEGUI.h>

namespace nevo::modules {

GuiGadget::GuiGadget(const Resource* resource, CEGUI::Window* window) : Gadget(resource), window_(window) {}

GuiGadget::~GuiGadget() { DetachIfClaimed(); }

void GuiGadget::Initialize()
{
    Gadget::Initialize();
    if (window_) {
        window_->setUserData(this);
        AddCeguiElement(window_);
    }
}

void GuiGadget::ReleaseWindow(CEGUI::Window* window)
{
    if (window_ && window_ == window) {
        DetachIfClaimed();
        window_ = nullptr;
    }
}

void GuiGadget::DetachIfClaimed()
{
    // The toolkit may be gone at tear-down, and a host may have destroyed the tree itself.
    const CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    // The order matters: the pointer may dangle, so it is read only once the manager knows it as
    // alive. A differing user data means another gadget has claimed the window since.
    if (!window_ || !windows || !windows->isAlive(window_) || window_->getUserData() != this) {
        return;
    }
    if (CEGUI::Window* parent = window_->getParent()) {
        parent->removeChild(window_);
    }
    window_->setUserData(nullptr);
}

}  // namespace nevo::modules
