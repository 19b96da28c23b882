/*
 * Caps a worker's memory, processor time and open files at the hard limits getrlimit reports for
 * the calling process.
 */
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

#include <algorithm>

#include <sys/resource.h>

namespace zolt::worker {

namespace {

template <typename Value>
Value Lowered(Value own, int resource)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return own;
    // The minimum never exceeds own, so the cast back to Value loses nothing: 64 under a hard
    // limit of 32 gives 32.
    return static_cast<Value>(std::min<rlim_t>(own, limit.rlim_max));
}

}  // namespace

WorkerLimits WithinHardLimits(const WorkerLimits& limits)
{
    // The copy carries answer_bytes through unchanged.
    WorkerLimits lowered = limits;
    lowered.memory_bytes = Lowered(limits.memory_bytes, RLIMIT_AS);
    lowered.seconds = Lowered(limits.seconds, RLIMIT_CPU);
    lowered.open_files = Lowered(limits.open_files, RLIMIT_NOFILE);
    return lowered;
}

}  // namespace zolt::worker
