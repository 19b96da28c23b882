#pragma once
// Iconifies and restores a window as a window manager does on X11, through the window's WM_STATE
// property: the test display runs no window manager, so the window library's own request would go
// unanswered. Apart from the tests, as the X headers define macros that clash with other libraries.

struct GLFWwindow;

namespace nevo::test {

// The window library sees the new state from its next event poll on.
void SetWindowIconified(GLFWwindow* window, bool iconified);

}  // namespace nevo::test
