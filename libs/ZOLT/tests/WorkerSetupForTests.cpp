// The test program's worker setup: the host side asks it which worker to start, and the tests choose a
// stand-in or lower limits through zolt_test::WorkerSetup.

#include "WorkerTestSupport.h"
#include "ZOLT/src/io/internal/ForkAndExit.h"

namespace zolt_test {

namespace {

// Read by every import, so kept as the library keeps its own state (see ForkAndExit.h).
zolt::io::Lasting<zolt::worker::WorkerSetup> chosen;

}  // namespace

zolt::worker::WorkerSetup& ChosenWorkerSetup() { return chosen.value; }

}  // namespace zolt_test

namespace zolt::worker {

WorkerSetup CurrentWorkerSetup()
{
    WorkerSetup setup = zolt_test::ChosenWorkerSetup();
    if (setup.program.empty()) setup.program = InstalledWorkerProgram();
    return setup;
}

}  // namespace zolt::worker
