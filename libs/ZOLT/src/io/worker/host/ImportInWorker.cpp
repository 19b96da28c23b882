#include "ZOLT/src/io/worker/host/ImportInWorker.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "ZOLT/src/io/internal/ForkAndExit.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/AnswerBudget.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/src/io/worker/host/SpareWorker.h"
#include "ZOLT/src/io/worker/host/WorkerProcess.h"
#include "ZOLT/src/io/worker/host/WorkerSetup.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

namespace {

// How long a worker that sent its whole answer may take to end by itself before it is ended.
constexpr int END_AFTER_ANSWER_MS = 2000;
const char* const AFTER_END = "the model reader's answer has bytes after its end";

std::string InWords(std::uint64_t value, std::uint64_t unit, const char* name)
{
    const std::uint64_t whole = value / unit;
    return std::to_string(whole) + " " + name + (whole == 1 ? "" : "s");
}

std::string TimeInWords(std::uint32_t seconds)
{
    return seconds % 60 == 0 ? InWords(seconds, 60, "minute") : InWords(seconds, 1, "second");
}

std::string MemoryInWords(std::uint64_t bytes)
{
    return bytes >= (std::uint64_t(1) << 30) && bytes % (std::uint64_t(1) << 30) == 0
               ? std::to_string(bytes >> 30) + " GB"
               : std::to_string(bytes >> 20) + " MB";
}

std::string SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : std::to_string(signal);
}

// Whether this thread runs under a seccomp filter of the host's own, which the workers it starts inherit:
// a call that filter refuses stops a reader on SIGSYS as the reader's own filter does. Without /proc,
// none is known.
bool UnderOwnSystemCallFilter()
{
    using system_calls::RetryOnInterrupt;
    const int fd = RetryOnInterrupt([] { return ::open("/proc/thread-self/status", O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return false;
    std::string status;
    char part[4096];
    ssize_t got = 0;
    while ((got = RetryOnInterrupt([&] { return ::read(fd, part, sizeof part); })) > 0) {
        status.append(part, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::string mode = "\nSeccomp:\t";
    const std::size_t found = status.find(mode);
    return found != std::string::npos && status.compare(found + mode.size(), 1, "2") == 0;
}

// The spares of the two kinds of call, kept by the rule of ForkAndExit.h.
io::Lasting<SpareWorker> model_spare;
io::Lasting<SpareWorker> picture_spare;

SpareWorker& Spare() { return model_spare.value; }

void Fail(const std::string& path, const std::string& what)
{
    ulog::Fail("File \"" + path + "\" cannot be loaded: " + what + ".", "AssimpImporter::AiImport");
}

// Reads the started worker's frames and, for a loaded file, its record into parts, and ends the worker.
// A whole, sound answer is kept however the worker ends after it.
bool TakeAnswer(WorkerProcess& worker, const std::string& path, const WorkerLimits& limits,
                const AnswerBudget& budget, ai_utils::ImportedParts& parts)
{
    const auto start = std::chrono::steady_clock::now();
    PipeSource source(worker.Output(), start + std::chrono::seconds(limits.seconds), budget.bytes,
                      WatchedWriter(worker));
    Frame frame;
    std::string problem;
    FrameLog log(ReaderName(WorkerTask::ReadModel), "AssimpImporter::AiImport");
    bool answered = ReadUntilAnswer(source, log, frame, problem);
    log.Flush();
    bool loaded = false;
    if (answered) {
        loaded = frame.kind == FrameKind::Loaded;
        if (loaded) problem = ReadImportRecord(source, parts);
        else if (source.HasMore()) problem = AFTER_END;
        answered = problem.empty();
    }
    if (answered) {
        if (EndAfterAnswer(worker, source, limits, WorkerTask::ReadModel, "for \"" + path + "\"",
                           "AssimpImporter::AiImport")) {
            return loaded;
        }
        parts = ai_utils::ImportedParts();
        Fail(path, AFTER_END);
        return false;
    }
    parts = ai_utils::ImportedParts();
    const std::string failure = DescribeFailedAnswer(worker, source, problem, limits, WorkerTask::ReadModel);
    Fail(path, source.TooLarge() ? budget.Refusal() : failure);
    return false;
}

}  // namespace

PipeSource::Writer WatchedWriter(WorkerProcess& worker)
{
    PipeSource::Writer writer;
    writer.process_fd = worker.ProcessFd();
    writer.errors_fd = worker.Errors();
    writer.forward_errors = [&worker] { return worker.ForwardErrors(); };
    writer.stopped = [&worker] { return worker.StoppedBy() != 0; };
    return writer;
}

bool ReadUntilAnswer(PipeSource& source, FrameLog& log, Frame& frame, std::string& problem)
{
    while (ReadFrame(source, frame, problem)) {
        if (frame.kind == FrameKind::Log) {
            log.Pass(frame);
        } else if (frame.kind == FrameKind::Progress) {
            if (uprogress::IsEnabled()) uprogress::Set(frame.progress);
        } else {
            return true;
        }
    }
    return false;
}

bool EndAfterAnswer(WorkerProcess& worker, PipeSource& source, const WorkerLimits& limits, WorkerTask task,
                    const std::string& about, const char* caller)
{
    // Taken: the worker ends now by itself, or is ended. What it still sent makes the answer suspect.
    worker.EndRequests();
    const bool ended_by_itself = worker.EndsWithin(END_AFTER_ANSWER_MS);
    const int status = worker.Stop();
    worker.ForwardErrors(true);
    // Whatever it sent before it ended, by itself or not, is in the pipe now.
    if (source.HasMore()) return false;
    const std::string reader = ReaderName(task);
    if (!ended_by_itself) {
        ulog::Warn(std::string(1, static_cast<char>(std::toupper(reader[0]))) + reader.substr(1) +
                       " did not end after its answer " + about + "; it was ended.",
                   caller);
    } else if (!WIFEXITED(status)) {
        ulog::Warn("After its answer " + about + ", " + DescribeWorkerEnd(status, false, limits, task) + ".", caller);
    } else if (WEXITSTATUS(status) != 0) {
        // Not "without an answer", as the worker's end is described otherwise: the answer came.
        ulog::Warn("After its answer " + about + ", " + reader + " ended with exit status " +
                       std::to_string(WEXITSTATUS(status)) + ".",
                   caller);
    }
    return true;
}

std::string ReaderName(WorkerTask task)
{
    return task == WorkerTask::ReadModel ? "the model reader" : "the picture reader";
}

std::string DescribeFailedAnswer(WorkerProcess& worker, PipeSource& source, const std::string& problem,
                                 const WorkerLimits& limits, WorkerTask task)
{
    const std::string reader = ReaderName(task);
    // A worker that ended tells how; one still running is stopped, and then what it sent is what failed.
    worker.EndRequests();
    const int stopped_by = source.Stopped() ? worker.StoppedBy() : 0;
    const bool stopped_for_time = source.TimedOut();
    const bool ended_by_itself = source.Ended() && worker.EndsWithin(END_AFTER_ANSWER_MS);
    const int status = worker.Stop();
    worker.ForwardErrors(true);
    const bool exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (source.TooLarge()) {
        return reader + "'s answer is larger than its memory limit of " + MemoryInWords(limits.memory_bytes);
    }
    if (stopped_by != 0) return reader + " was stopped (" + SignalName(stopped_by) + ")";
    if (stopped_for_time || (ended_by_itself && !exited_cleanly)) {
        return DescribeWorkerEnd(status, stopped_for_time, limits, task);
    }
    if (problem == "no answer") return reader + " ended without an answer";
    return problem;
}

std::string DescribeWorkerEnd(int status, bool stopped_for_time, const WorkerLimits& limits, WorkerTask task)
{
    const std::string reader = ReaderName(task);
    if (stopped_for_time || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        return reader + " took more than " + TimeInWords(limits.seconds);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == WORKER_OUT_OF_MEMORY) {
        return reader + " needed more than " + MemoryInWords(limits.memory_bytes) + " of memory";
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGKILL) return reader + " was killed (" + SignalName(signal) + ")";
        if (signal == SIGSYS && UnderOwnSystemCallFilter()) {
            return reader + " stopped on " + SignalName(signal) +
                   ": a system-call filter refused one of its calls, this process's own or the reader's";
        }
        if (signal == SIGSYS) {
            return reader + " stopped on " + SignalName(signal) + ": it tried what " +
                   (task == WorkerTask::ReadModel ? "reading a model" : "decoding a picture") + " never needs";
        }
        return reader + " stopped on " + SignalName(signal);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return reader + " ended without an answer (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return reader + " ended without an answer";
}

SpareWorker& SparePictureWorker() { return picture_spare.value; }

void StopSpareWorker()
{
    SparePictureWorker().Stop();
    Spare().Stop();
}

std::unique_ptr<WorkerProcess> HandToWorker(const std::string& program, const WorkerLimits& limits,
                                            const WorkerRequest& request, std::string& not_started)
{
    // A spare that ended while it waited is replaced by a worker started now.
    std::unique_ptr<WorkerProcess> worker = Spare().Take(program, limits);
    if (worker != nullptr && worker->Hand(request)) return worker;
    return HandToNewWorker(program, limits, request, not_started);
}

std::unique_ptr<WorkerProcess> HandToNewWorker(const std::string& program, const WorkerLimits& limits,
                                               const WorkerRequest& request, std::string& not_started)
{
    auto worker = std::make_unique<WorkerProcess>();
    not_started = worker->Start(program, limits);
    if (not_started.empty() && !worker->Hand(request)) not_started = "it ended before it was given the file";
    if (!not_started.empty()) worker.reset();
    return worker;
}

void StartSpareWorker(const std::string& program, const WorkerLimits& limits) { Spare().Replace(program, limits); }

bool ImportInWorker(const std::string& path, const ModelFile& model, ai_utils::ImportedParts& parts)
{
    parts = ai_utils::ImportedParts();
    // The worker gets no more than this process may pass on: the host's own hard limits bound it.
    const WorkerSetup setup = CurrentWorkerSetup();
    const WorkerLimits limits = WithinHardLimits(setup.limits);
    const std::string& program = setup.program;
    if (program.empty()) {
        Fail(path, "the model reader cannot be started: it is not found");
        return false;
    }
    WorkerRequest request;
    request.kind = WorkerRequest::Kind::ImportModel;
    // Read from the name the user gave, once, when the model was opened; the worker goes by it. The caller
    // asks only for a type the importer reads (a name without one would give a block file's, refused).
    request.file_type = static_cast<std::uint8_t>(model.Name().type.value_or(file_types::Type::ZOLT));
    // The worker reads the model where the host found it: through a link, beside its target.
    request.text = model.ReadPath();
    if (model.Descriptor() < 0) {
        Fail(path, "it cannot be opened: " + model.Problem());
        return false;
    }
    request.files = {model.Descriptor(), model.Folder()};
    request.model_bytes = static_cast<std::uint64_t>(model.Status().st_size);
    // Known before the worker answers, so that no answer takes more.
    const AnswerBudget budget = ModelAnswerBudget(limits, model.Status(), model.Folder());
    std::string not_started;
    std::unique_ptr<WorkerProcess> worker = HandToWorker(program, limits, request, not_started);
    if (worker == nullptr) {
        Fail(path, "the model reader " + program + " cannot be started: " + not_started);
        return false;
    }
    // The worker holds its own copies now.
    request.files.clear();
    const bool loaded = TakeAnswer(*worker, path, limits, budget, parts);
    // The next worker starts once this one is gone, so that the two never hold memory together; and only
    // for a thread that imports more than one model (see SpareWorker).
    worker.reset();
    Spare().Start(program, limits);
    return loaded;
}

}  // namespace zolt::worker
