#pragma once
// The platform's handle of a GLFW window (the X11 window id), kept apart because the X11 headers
// define macros that clash with ordinary names. nevo::GetWindowHandle uses it.

namespace qor {
class Window;
}

namespace nevo::internal {

unsigned long GetNativeWindowHandle(const qor::Window& window);

}  // namespace nevo::internal
