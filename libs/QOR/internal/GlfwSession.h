#pragma once
// Keeps GLFW initialised while any qor window lives and routes GLFW's errors to the log.
// Used by Window only; not exported.

#include <string>

namespace qor::internal {

class GlfwSession {
public:
    // Initialises GLFW for the first window; false (with LastError set) when GLFW cannot start.
    static bool Acquire();
    // Terminates GLFW when the last window is gone.
    static void Release();
    // While muted, errors are only remembered, not logged (used while probing context versions).
    static void MuteErrors(bool muted);
    static std::string LastError();
    // Whether a window keeps GLFW initialised (GLFW must not be asked anything otherwise).
    static bool IsInitialised();
};

}  // namespace qor::internal
