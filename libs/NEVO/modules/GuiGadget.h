#pragma once
// A GuiResource's presenter in one view: claims the resource's root window while it lives and takes
// the window off its parent when it goes. Draws nothing, has no settings and no state file.

#include "NEVO/Gadget.h"
#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo::modules {

class NEVO_EXPORT GuiGadget : public Gadget {
public:
    // The window is the resource's root window at this moment (null when it has none); not owned.
    GuiGadget(const Resource* resource, CEGUI::Window* window);
    // Detaches the window from its parent when this gadget was the last to claim it.
    ~GuiGadget() override;

    // Claims the window (its user data becomes this gadget).
    void Initialize() override;

    // Forgets the window when it is this one, detaching it first when this gadget claimed it; the
    // resource calls it before it destroys a tree.
    void ReleaseWindow(CEGUI::Window* window);

private:
    void DetachIfClaimed();

    CEGUI::Window* window_;
};

}  // namespace nevo::modules
