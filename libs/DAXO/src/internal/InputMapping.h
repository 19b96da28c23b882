#pragma once
// Window input (GLFW key codes, buttons and modifier bits) turned into the toolkit's input calls on a
// GUI context. The GUI system forwards its observer events through these; tests drive them directly.

#include <glm/vec2.hpp>

#include <CEGUI/GUIContext.h>
#include <CEGUI/InputEvent.h>

namespace daxo::internal {

// 0 left, 1 right, 2 middle; anything else is no button.
CEGUI::MouseButton ToToolkitButton(int button);
// The toolkit's scan code of a window key; keys without one are Unlabeled, -1 is Unknown.
CEGUI::Key::Scan ToToolkitKey(int key);
// F1 to F25: keys that type nothing into a text field.
bool IsFunctionKey(int key);
// The window key that the toolkit knows as Escape.
bool IsEscapeKey(int key);

// The cursor in window pixels, divided by the content scale into GUI units.
void InjectMousePosition(CEGUI::GUIContext& context, double x, double y, glm::vec2 contentScale);
// Control+C, Control+X and Control+V become copy, cut and paste requests instead of a key down.
void InjectKeyDown(CEGUI::GUIContext& context, int key, int mods);
void InjectKeyUp(CEGUI::GUIContext& context, int key);
// The window delivers Latin-1 bytes, which are their own code points.
void InjectCharacter(CEGUI::GUIContext& context, char character);

}  // namespace daxo::internal
