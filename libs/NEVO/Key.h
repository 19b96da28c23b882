#pragma once
// Keyboard keys of the framework's input events, valued as the window library's (GLFW's) key codes.
// The host's key callbacks and the framework's shortcut handling receive them.

namespace nevo {

// Any GLFW key code may arrive; the named ones have a meaning in the framework.
enum class Key : int {
    Unknown = -1,
    R = 82,
    S = 83,
    Escape = 256,
    Enter = 257,
    Tab = 258,
    F11 = 300,
};

}  // namespace nevo
