#pragma once
// Mouse buttons of the framework's input events, valued as the window library's (GLFW's) button
// numbers. The view control routes them to the views and the gadgets' event slots receive them.

namespace nevo {

// Any GLFW button number may arrive; the named ones are the three usual buttons.
enum class MouseButton : int {
    Left = 0,
    Right = 1,
    Middle = 2,
};

}  // namespace nevo
