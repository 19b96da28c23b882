#pragma once
// Free helpers on toolkit windows: push-button colour themes, placement and sizing, child lists, quiet
// toggles, single-image imports and text dumps. The framework's sidebar and panels build on them.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include <CEGUI/UDim.h>
#include <CEGUI/Window.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "daxo_export.h"

namespace daxo {

// Colours of the skin's push button; the sidebar marks an active button Green, an inactive one Grey.
enum class PushButtonTheme : int { Grey = 0, Red = 1, Green = 2, Blue = 3, Teal = 4 };

// Sets the theme's four background and then four label colours; a value outside the five sets nothing.
DAXO_EXPORT void SetTheme(PushButtonTheme theme, CEGUI::Window* window);

DAXO_EXPORT void SetPosition(CEGUI::Window* window, float xScale, float xOffset, float yScale, float yOffset);
DAXO_EXPORT void SetSize(CEGUI::Window* window, float widthScale, float widthOffset, float heightScale,
                         float heightOffset);
// Position and size in pixels, with no relative parts.
DAXO_EXPORT void SetDestRect(CEGUI::Window* window, float x, float y, float width, float height);

// The children in the toolkit's order; with the flag, without the parts the look made (auto windows).
DAXO_EXPORT std::vector<CEGUI::Window*> GetChildWidgets(CEGUI::Window* window, bool withoutAutoWindows);
// Detaches the listed children; they stay alive.
DAXO_EXPORT void RemoveChildWidgets(CEGUI::Window* window, bool withoutAutoWindows);
// Detaches the listed children and hands each to the toolkit's window manager for destruction.
DAXO_EXPORT void DestroyChildWidgets(CEGUI::Window* window, bool withoutAutoWindows);

// Changes the toggle without firing its events; the button is unmuted afterwards.
DAXO_EXPORT void SetSelectedMuted(bool selected, CEGUI::ToggleButton* button);

// Loads `file` (relative to the directory of the imagesets' default resource group) as a one-image
// imageset; `name` is "imageset/image". False, with the toolkit unchanged, when the file is missing
// or a directory or the name has not exactly two parts. The toolkit's own load errors are thrown.
DAXO_EXPORT bool ImportImage(const std::string& name, const std::string& file, const glm::uvec2& size);

// One line per window, "|  " once per level, then "name (type)"; children follow their parent.
DAXO_EXPORT void PrintHierarchy(const CEGUI::Window* window, std::ostream& stream, size_t depth);
// One line "name = value" per property of the window, in the toolkit's order.
DAXO_EXPORT void PrintProperties(const CEGUI::Window* window, std::ostream& stream);

// "{scale,offset}", "{{x},{y}}" and "{{width},{height}}" with six decimals and no spaces.
DAXO_EXPORT std::string ToString(const CEGUI::UDim& dim);
DAXO_EXPORT std::string ToString(const CEGUI::UVector2& vector);
DAXO_EXPORT std::string ToString(const CEGUI::USize& size);

}  // namespace daxo
