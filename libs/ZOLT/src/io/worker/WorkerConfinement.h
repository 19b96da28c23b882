#pragma once
// Confines the model reader worker before it opens the file: resource limits, no new privileges, a
// seccomp filter that allows what reading a model needs and kills the process on anything else, and an
// end together with its host. Used by zolt_import_worker and its test stand-in.

#include <string>
#include <sys/types.h>

#include "ZOLT/src/io/worker/WorkerImport.h"

namespace zolt::worker {

// Empty when the process is confined; otherwise what failed (the process must then not read the file).
// host is the process that started this one.
std::string Confine(pid_t host, const zolt::worker::WorkerLimits& limits);

}  // namespace zolt::worker
