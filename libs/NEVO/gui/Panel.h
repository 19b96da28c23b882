#pragma once
// A nested group of rows in a settings panel (an array panel that stacks them); its condition shows or
// hides the whole group. Made by GuiGenerator::PanelBegin; it never notifies.

#include "NEVO/gui/TElement.h"
#include "nevo_export.h"

namespace nevo::gui {

class NEVO_EXPORT Panel : public TElement<Panel> {
public:
    // The window is a daxo::ArrayPanel.
    explicit Panel(CEGUI::Window* window);
    Panel(const Panel&) = default;
    Panel(Panel&&) = default;
};

}  // namespace nevo::gui
