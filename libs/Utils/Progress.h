#pragma once
// One process-wide progress fraction that long operations move and any number of named observers
// are told about. Callbacks run on the producing thread, under a non-recursive lock.

#include <functional>
#include <string>

#include "utils_export.h"

namespace uprogress {

// Sets the progress to 0, enables or disables reporting, and notifies.
UTILS_EXPORT void Reset(bool enable);
UTILS_EXPORT bool IsEnabled();
// Clamp to [0, 1] (NaN gives 0); warn and do nothing while reporting is disabled.
UTILS_EXPORT void Set(float value);
UTILS_EXPORT void Add(float delta);
UTILS_EXPORT float Get();

// An empty callback is ignored; names need not be unique.
UTILS_EXPORT void Subscribe(std::function<void()> callback, const std::string& name);
// Removes every subscriber with exactly this name.
UTILS_EXPORT void UnSubscribe(const std::string& name);
UTILS_EXPORT void UnSubscribeAll();

}  // namespace uprogress
