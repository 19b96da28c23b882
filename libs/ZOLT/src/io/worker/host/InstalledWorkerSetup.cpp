/*
 * Pairs the located worker program with default-constructed limits for each call.
 */
#include "ZOLT/src/io/worker/host/WorkerSetup.h"

namespace zolt::worker {

WorkerSetup CurrentWorkerSetup() { return {InstalledWorkerProgram(), WorkerLimits()}; }

}  // namespace zolt::worker
