#pragma once
// Text crossing between the framework's std::string (UTF-8) and the toolkit's strings of code points.
// The GUI elements, the generator and the panels convert through these.

#include <string>

#include <CEGUI/String.h>

namespace nevo::gui::internal {

CEGUI::String ToToolkitString(const std::string& utf8);
std::string FromToolkitString(const CEGUI::String& text);

}  // namespace nevo::gui::internal
