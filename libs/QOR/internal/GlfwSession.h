#pragma once
// Starts GLFW once per process, on the first window or monitor query, and keeps it (and its display
// connection) to the end of the process; routes GLFW's errors to the log.
// Used by Window only; not exported.

#include <string>

namespace qor::internal {

class GlfwSession {
public:
    // Starts GLFW unless it already runs; false (with LastError set, nothing logged) when it cannot
    // start, and a later call tries again. Ending the display connection and opening another one
    // moments later fails on a server that resets when its last client leaves, so a started GLFW is
    // never ended: every window and query of the process uses its one connection.
    static bool Start();
    // While muted, errors are only remembered, not logged (used while probing context versions).
    static void MuteErrors(bool muted);
    static std::string LastError();
    // Whether GLFW runs (it must not be asked anything otherwise).
    static bool IsInitialised();
};

}  // namespace qor::internal
