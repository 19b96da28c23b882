#pragma once
// The toolkit side of the window tests: finds the framework's GUI windows by name and clicks them
// through the window's observers, so a test source that includes glbinding never includes CEGUI.

#include <optional>
#include <string>

#include <glm/vec2.hpp>

namespace qor {
class Window;
}

namespace nevo::test {

// Whether a window of that name exists below the GUI root and is shown with all its ancestors.
bool IsGuiWindowShown(const std::string& name);

// The centre of the named window in window pixels; empty when no such window is below the GUI root.
std::optional<glm::vec2> GuiWindowCentre(const std::string& name);

// Moves the mouse to the named window's centre and presses and releases the left button, through the
// window's observers as GLFW would. False when no such window is below the GUI root.
bool ClickGuiWindow(qor::Window& window, const std::string& name);

}  // namespace nevo::test
