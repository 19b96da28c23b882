#pragma once
// What a reader worker may use: the limits it sets on itself before it reads a model or pictures, and the
// time the host waits for its answer. Shared by the host side of the import and the worker program.

#include <cstdint>

// Builds under AddressSanitizer: its shadow memory rules out an address-space limit, and its runtime needs
// more of the system than the worker otherwise may use.
#if defined(__SANITIZE_ADDRESS__)
#define ZOLT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLT_ADDRESS_SANITIZER 1
#endif
#endif

namespace zolt::worker {

// The defaults lie far beyond what a model file of a few hundred MB needs.
struct WorkerLimits {
    // Address space; not applied in sanitizer builds, whose shadow memory alone exceeds it. It also bounds
    // the answer the host takes.
    std::uint64_t memory_bytes = std::uint64_t(16) << 30;
    // The most bytes the host takes as a model reader's answer; 0 for a budget in proportion to the model
    // and the files beside it (host/AnswerBudget.h). Never more than memory_bytes.
    std::uint64_t answer_bytes = 0;
    // Processor time, and the time the host waits for the answer.
    std::uint32_t seconds = 10 * 60;
    std::uint32_t open_files = 64;

    bool operator==(const WorkerLimits& other) const
    {
        return memory_bytes == other.memory_bytes && answer_bytes == other.answer_bytes && seconds == other.seconds &&
               open_files == other.open_files;
    }
};

// Each limit lowered to this process's hard limit of its kind, which a worker started now inherits and
// cannot raise: the limits a worker has.
WorkerLimits WithinHardLimits(const WorkerLimits& limits);

// The worker's command line: its program, the host's process id and the limits (memory bytes, seconds,
// open files). The request follows on its standard input (zolt::worker::WorkerRequest).
constexpr int WORKER_ARGUMENTS = 5;
// The worker's exit status when an allocation failed under the memory limit.
constexpr int WORKER_OUT_OF_MEMORY = 3;

}  // namespace zolt::worker
