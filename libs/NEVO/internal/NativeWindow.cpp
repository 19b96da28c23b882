/*
 * Gets the X11 window id from GLFW; GLFW_EXPOSE_NATIVE_X11 must be defined before glfw3native.h,
 * which declares glfwGetX11Window only then.
 */
#include "NEVO/internal/NativeWindow.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "QOR/Window.h"

namespace nevo::internal {

unsigned long GetNativeWindowHandle(const qor::Window& window) {
    return static_cast<unsigned long>(glfwGetX11Window(window.GetWindowPtr()));
}

}  // namespace nevo::internal
