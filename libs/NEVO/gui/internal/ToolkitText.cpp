/*
 * Passes UTF-8 both ways; the way in keeps null characters, the way back ends at the first.
 */
#include "NEVO/gui/internal/ToolkitText.h"

namespace nevo::gui::internal {

CEGUI::String ToToolkitString(const std::string& utf8)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()), utf8.size());
}

std::string FromToolkitString(const CEGUI::String& text)
{
    return std::string(text.c_str());
}

}  // namespace nevo::gui::internal
