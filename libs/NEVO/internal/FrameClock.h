#pragma once
// The engine's one time source: the frame time, the idle decision and the wait before settings are saved
// all read it. The steady clock, unless a test steps a clock of its own.

#include <chrono>
#include <functional>

#include "nevo_export.h"

namespace nevo::internal {

using FrameClock = std::chrono::steady_clock;

// Replaces the time source for the whole process; an empty function restores the steady clock.
NEVO_EXPORT void SetFrameClock(std::function<FrameClock::time_point()> now);
NEVO_EXPORT FrameClock::time_point FrameClockNow();

}  // namespace nevo::internal
