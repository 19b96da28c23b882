#pragma once
// Runs one model import in the confined worker process (zolt_import_worker) and takes its answer: the
// host side of zolt::AssimpImporter for every file Assimp reads. Whatever the file does to the reader,
// the host gets a loaded record, a refusal, or one logged error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZOLT/src/io/assimp/internal/ImportedParts.h"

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

// What the worker may use. The defaults lie far beyond what a model file of a few hundred MB needs.
struct WorkerLimits {
    // Address space; not applied in sanitizer builds, whose shadow memory alone exceeds it.
    std::uint64_t memory_bytes = std::uint64_t(16) << 30;
    // Processor time, and the time the host waits for the answer.
    std::uint32_t seconds = 10 * 60;
    std::uint32_t open_files = 64;
};

// The worker's command line: its program, the host's process id and the limits (memory bytes, seconds,
// open files). The model's path follows on its standard input, which the host then closes.
constexpr int WORKER_ARGUMENTS = 5;
// Far beyond any path the system opens.
constexpr std::size_t MAX_WORKER_PATH = 1 << 20;
// The worker's exit status when an allocation failed under the memory limit.
constexpr int WORKER_OUT_OF_MEMORY = 3;

// The limits of the next imports. Internal hook: tests lower them.
WorkerLimits& CurrentWorkerLimits();
// The worker program of the next imports; empty (the default) for the one installed beside the library.
// Internal hook: tests name a stand-in.
std::string& WorkerProgramOverride();
// The worker installed with the library: beside it in a build tree and in an installed tree alike.
std::string InstalledWorkerProgram();

// Imports the path in the worker. Its log entries and progress reach this process's log and progress as
// they come. When it answers that the file loaded, its import record is read into parts. True when the
// record was taken; false when the worker refused the file (it logged why) or failed, which is logged
// here as one error: the parts are then empty, whatever the worker sent.
// A worker is started for the next import of the calling thread once this one ends: ready by then, it
// spares that import its start.
bool ImportInWorker(const std::string& path, ai_utils::ImportedParts& parts);
// Ends the worker started ahead of the next import, if any. Internal hook: tests that look for child
// processes call it first.
void StopSpareWorker();

// The words for how a worker ended, given its wait status and whether the host stopped it for time.
std::string DescribeWorkerEnd(int status, bool stopped_for_time, const WorkerLimits& limits);

}  // namespace zolt::worker
