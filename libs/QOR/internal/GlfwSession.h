#pragma once
// Keeps GLFW initialised while any qor window lives (and from a monitor query to the window after it)
// and routes GLFW's errors to the log.
// Used by Window only; not exported.

#include <string>

namespace qor::internal {

class GlfwSession {
public:
    // Initialises GLFW for a window (or takes over the hold of a query made before it); false (with
    // LastError set, nothing logged) when GLFW cannot start.
    static bool Acquire();
    // Keeps GLFW initialised for a query made while no window lives, until a window takes the hold over
    // (and releases it with its own end), or else to the end of the program. Ending the display
    // connection and opening another one moments later fails on a server that resets when its last
    // client leaves, so the window opens on the connection that the query used. False (with LastError
    // set, nothing logged) when GLFW cannot start.
    static bool Hold();
    // Terminates GLFW when the last window is gone.
    static void Release();
    // While muted, errors are only remembered, not logged (used while probing context versions).
    static void MuteErrors(bool muted);
    static std::string LastError();
    // Whether a window keeps GLFW initialised (GLFW must not be asked anything otherwise).
    static bool IsInitialised();
};

}  // namespace qor::internal
