#pragma once
// A stand-in for what other writers do between the moment ReplacingFile takes a lock and the moment it
// acts on it. It exists for the tests of ReplacingFile only: those races cannot be produced otherwise.

#include <functional>
#include <string>

#include "utils_export.h"

namespace utils::internal {

// Called with the path of a temporary file right after ReplacingFile took its lock: by the stale check
// before it makes sure the path still names the file it locked, and by a writer before it makes sure its
// new file still has a name. An empty function removes it. Not thread-safe: set it while no file is saved.
UTILS_EXPORT void SetLockTakenHook(std::function<void(const std::string& path)> hook);

}  // namespace utils::internal
