/*
 * Hands the window to TElement and adds no behaviour here.
 */
#include "NEVO/gui/Panel.h"

namespace nevo::gui {

Panel::Panel(CEGUI::Window* window) : TElement<Panel>(window) {}

}  // namespace nevo::gui
