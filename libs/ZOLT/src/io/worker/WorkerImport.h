#pragma once
// Runs one model import in the confined worker process (zolt_import_worker) and takes its answer: the
// host side of zolt::AssimpImporter for every file Assimp reads. Whatever the file does to the reader,
// the host gets a loaded record, a refusal, or one logged error.

#include <string>

#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/worker/ModelFile.h"
#include "ZOLT/src/io/worker/WorkerLimits.h"

namespace zolt::worker {

// The limits of the next imports. Internal hook: tests lower them.
WorkerLimits& CurrentWorkerLimits();
// The worker program of the next imports; empty (the default) for the one installed beside the library.
// Internal hook: tests name a stand-in.
std::string& WorkerProgramOverride();
// The worker installed with the library: beside it in a build tree and in an installed tree alike.
std::string InstalledWorkerProgram();

// Imports the path in the worker, handing it the model as this process opened it (when it could not,
// the import fails with the model's problem) and the model's folder. The worker's log entries and
// progress reach this process's log and progress as they come, and so does what it writes to its error
// output. When it answers that the file loaded, its import record is read into parts. True when the record
// was taken; false when the worker refused the file (it logged why) or failed, which is logged here as
// one error: the parts are then empty, whatever the worker sent.
// A worker is started for the next import of the calling thread once this one ends: ready by then, it
// spares that import its start.
bool ImportInWorker(const std::string& path, const ModelFile& model, ai_utils::ImportedParts& parts);
// Ends the worker started ahead of the next import, if any. Internal hook: tests that look for child
// processes call it first.
void StopSpareWorker();

// The words for how a worker ended, given its wait status and whether the host stopped it for time.
std::string DescribeWorkerEnd(int status, bool stopped_for_time, const WorkerLimits& limits);

}  // namespace zolt::worker
