#pragma once
// The worker program and limits the host side starts its workers with. The library and the programs that
// link the host side get the installed setup (InstalledWorkerSetup.cpp); a test program defines its own.

#include <string>

#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt::worker {

struct WorkerSetup {
    // Empty when no worker program is found.
    std::string program;
    WorkerLimits limits;
};

// The setup of the next call. Each program has one definition: the installed one, or a test program's.
WorkerSetup CurrentWorkerSetup();

// The worker installed with the library: beside it in a build tree and in an installed tree alike.
std::string InstalledWorkerProgram();

}  // namespace zolt::worker
