/*
 * Answers time queries from one replaceable function, held in a static created on first use, or
 * from the steady clock while it is empty.
 */
#include "NEVO/internal/FrameClock.h"

#include <utility>

namespace nevo::internal {
namespace {

std::function<FrameClock::time_point()>& Source() {
    static std::function<FrameClock::time_point()> source;
    return source;
}

}  // namespace

void SetFrameClock(std::function<FrameClock::time_point()> now) {
    Source() = std::move(now);
}

FrameClock::time_point FrameClockNow() {
    return Source() ? Source()() : FrameClock::now();
}

}  // namespace nevo::internal
