#pragma once
// The seed and the repetition count of a test that hunts a race (forks, exits, killed workers, swapped
// folders) by trying again and again. Used by the worker tests.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt_test {

// The seed of a test that draws random moments or orders: NEVO_TEST_SEED when set, a fresh one otherwise.
// Printed once, so that a run that failed can be repeated as it was.
inline std::uint32_t TestSeed()
{
    const char* const given = std::getenv("NEVO_TEST_SEED");
    const std::uint32_t seed = given != nullptr && *given != '\0'
                                   ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 0))
                                   : std::random_device{}();
    std::printf("seed %u (NEVO_TEST_SEED reproduces it)\n", static_cast<unsigned>(seed));
    std::fflush(stdout);
    return seed;
}

// How many times a race is tried: `full` in the plain build. The sanitizer build starts a worker and imports
// five to seven times slower, so it tries a fifth as often and costs about what the plain build does; its
// share is the memory faults on the racing paths, which a few tries walk, while the plain build hunts the
// rare interleavings. Never fewer than two: a host's first import starts no worker ahead of its next, so
// only the second walks the path of a host that came back.
inline int RaceAttempts(int full)
{
#ifdef ZOLT_ADDRESS_SANITIZER
    constexpr int SANITIZER_SLOWDOWN = 5;
    return std::min(full, std::max(2, full / SANITIZER_SLOWDOWN));
#else
    return full;
#endif
}

}  // namespace zolt_test
