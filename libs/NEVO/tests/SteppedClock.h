#pragma once
// A frame clock that moves only when the test steps it, installed as the engine's time source for the
// life of the object. Frame times, the idle decision and the rest before a save then follow the test.

#include <chrono>

#include "NEVO/internal/FrameClock.h"

namespace nevo::testing {

class SteppedClock {
public:
    SteppedClock() : now_(internal::FrameClock::now())
    {
        internal::SetFrameClock([this] { return now_; });
    }
    ~SteppedClock() { internal::SetFrameClock({}); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    void Step(double seconds)
    {
        now_ += std::chrono::round<internal::FrameClock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    internal::FrameClock::time_point now_;
};

}  // namespace nevo::testing
