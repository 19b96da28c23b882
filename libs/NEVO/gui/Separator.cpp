/*
 * Hands the window to the element base and keeps its own pointer.
 */
#include "NEVO/gui/Separator.h"

namespace nevo::gui {

Separator::Separator(CEGUI::Window* window) : TElement<Separator>(window), window_(window) {}

}  // namespace nevo::gui
