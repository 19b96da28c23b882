#pragma once
// Runs one model import in the confined worker process (zolt_import_worker) and takes its answer: the
// host side of zolt::AssimpImporter for every file Assimp reads. Whatever the file does to the reader,
// the host gets a loaded record, a refusal, or one logged error. The starting of workers and the reading
// and wording of their answers here also serve the picture calls (PicturesInWorker.h).

#include <memory>
#include <string>
#include <vector>

#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"
#include "ZOLT/src/io/worker/host/SpareWorker.h"
#include "ZOLT/src/io/worker/host/WorkerProcess.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/PipeSource.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

// Imports the path in the worker, handing it the model as this process opened it and the folder it was
// opened in (when it could not, the import fails with the model's problem). The worker's log entries and
// progress reach this process's log and progress as they come, and so does what it writes to its error
// output. When it answers that the file loaded, its import record is read into parts. True when the record
// was taken; false when the worker refused the file (it logged why) or failed, which is logged here as
// one error: the parts are then empty, whatever the worker sent.
// A worker is started for the next call of the calling thread once this one ends, when the thread asked
// for one before: ready by then, it spares that call its start (the model's pictures, when it names some).
bool ImportInWorker(const std::string& path, const ModelFile& model, ai_utils::ImportedParts& parts);
// Ends the workers started ahead of the next calls, if any (a caller that counts its child processes, or
// is about to change what a worker would inherit).
void StopSpareWorker();

// What a worker was started for, which names it in what the host logs.
enum class WorkerTask { ReadModel, DecodePictures };
std::string ReaderName(WorkerTask task);

// The words for how a worker ended, given its wait status and whether the host stopped it for time.
std::string DescribeWorkerEnd(int status, bool stopped_for_time, const WorkerLimits& limits,
                              WorkerTask task = WorkerTask::ReadModel);
// What the reading of a worker's answer watches besides its pipe (see PipeSource::Writer).
PipeSource::Writer WatchedWriter(WorkerProcess& worker);
// Reads frames up to the next answer frame, giving log entries to the log (within its budget) and progress
// to this process's progress as they come. False, with the problem as ReadFrame gives it, when no answer came.
bool ReadUntilAnswer(PipeSource& source, FrameLog& log, Frame& frame, std::string& problem);
// After a whole answer the worker ends by itself within a short time, or is ended (warned of, naming what
// the answer was `about`, under `caller`). False when it sent bytes after its answer.
bool EndAfterAnswer(WorkerProcess& worker, PipeSource& source, const WorkerLimits& limits, WorkerTask task,
                    const std::string& about, const char* caller);
// The words for an answer that failed with `problem` (as ReadFrame gives it) from the worker reading into
// `source`, which is stopped and reaped.
std::string DescribeFailedAnswer(WorkerProcess& worker, PipeSource& source, const std::string& problem,
                                 const WorkerLimits& limits, WorkerTask task);

// The worker of the next call on this thread: the one started ahead of the call when it fits (see
// SpareWorker), else one started now and handed the request; null, with the reason, when none could be
// started. A worker takes one request only.
std::unique_ptr<WorkerProcess> HandToWorker(const std::string& program, const WorkerLimits& limits,
                                            const WorkerRequest& request, std::string& not_started);
// A worker started now and handed the request, on any thread; null, with the reason, when it could not be
// started.
std::unique_ptr<WorkerProcess> HandToNewWorker(const std::string& program, const WorkerLimits& limits,
                                               const WorkerRequest& request, std::string& not_started);
// The worker started ahead of the next picture call on this thread, once one was made: a picture worker
// serves one call only, so that each call starts the next one's while it decodes, and pictures opened one
// after the other never wait for a worker's start.
SpareWorker& SparePictureWorker();
// Starts the worker of the next call on this thread in place of the one this thread's last call took, once
// that one is gone; nothing when the call took none.
void StartSpareWorker(const std::string& program, const WorkerLimits& limits);

}  // namespace zolt::worker
