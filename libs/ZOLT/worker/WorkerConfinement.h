#pragma once
// Confines a worker, a model's reader or a pictures' decoder: before it takes a request, resource limits,
// no capabilities, no new privileges, a seccomp filter that allows what reading a model needs and kills the
// process on anything else, and an end together with its host; then, for a model, Landlock (where the
// kernel offers it) so that it reads nothing outside the model's folder, or, for pictures handed to it
// open, a filter that allows no open at all. Used by the worker program and its test stand-in.

#include <string>
#include <sys/types.h>

#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt::worker {

// Empty when the process is confined; otherwise what failed (the process must then not read the file).
// host is the process that started this one.
std::string Confine(pid_t host, const WorkerLimits& limits);

// For a worker that works on the files it was handed only (pictures): empty when nothing can be opened any
// more at all, by a second seccomp filter that refuses every open and, where the kernel offers it, Landlock
// granting nothing; otherwise what failed.
std::string ConfineToHandedFiles();

// Empty when nothing can be opened any more but below the folder (nothing at all for a folder of -1), or
// when the kernel offers no Landlock (`landlocked` then false); otherwise what failed.
std::string ConfineReadingTo(int folder, bool& landlocked);

}  // namespace zolt::worker
