// The test program's worker setup: the host side asks it which worker to start, and the tests choose a
// stand-in or lower limits through zolt_test::WorkerSetup.

#include "WorkerTestSupport.h"

namespace zolt_test {

zolt::worker::WorkerSetup& ChosenWorkerSetup()
{
    static zolt::worker::WorkerSetup chosen;
    return chosen;
}

}  // namespace zolt_test

namespace zolt::worker {

WorkerSetup CurrentWorkerSetup()
{
    WorkerSetup setup = zolt_test::ChosenWorkerSetup();
    if (setup.program.empty()) setup.program = InstalledWorkerProgram();
    return setup;
}

}  // namespace zolt::worker
