/*
 * Writes the two-long WM_STATE property straight to the X server, over the display connection that
 * GLFW already holds open.
 */
#include "X11WindowState.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>

namespace nevo::test {

void SetWindowIconified(GLFWwindow* window, bool iconified) {
    Display* display = glfwGetX11Display();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // The state, then the icon window (none).
    const long state[2] = {iconified ? IconicState : NormalState, None};
    // Xlib takes format 32 data as an array of long, even where long has 64 bits; the 2 counts
    // elements, not bytes.
    XChangeProperty(display, glfwGetX11Window(window), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XSync(display, False);
}

}  // namespace nevo::test
