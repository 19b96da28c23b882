#pragma once
// Text crossing between the library's std::string (UTF-8) and the toolkit's strings of code points.
// The widgets and helpers that take or return std::string convert through these.

#include <string>

#include <CEGUI/String.h>

namespace daxo::internal {

CEGUI::String ToToolkitString(const std::string& utf8);
std::string FromToolkitString(const CEGUI::String& text);

}  // namespace daxo::internal
