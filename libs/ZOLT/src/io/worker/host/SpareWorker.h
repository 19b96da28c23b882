#pragma once
// One worker started ahead of the next call (a model's import, or a picture call), so that its start
// (loading the libraries, confining itself) is not waited for; it serves whichever call comes first. It is
// started only for a thread that came back for a worker after its first call: a host that reads one model
// and its pictures starts no worker it never hands a request.
// Only the thread that started it takes it, and only while this process works as the credentials it was
// started under, so that it reads as the user the process is. It dies with the process; it may outlive the
// thread (then the next spare started replaces it). A child forked without exec starts with no spare and
// none of its parent's locks held, whatever the parent's other threads did at the fork. Spares are kept
// by the rule of ForkAndExit.h. Used by zolt::worker::HandToWorker and the picture calls.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ZOLT/src/io/worker/host/WorkerProcess.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt::worker {

class SpareWorker {
public:
    SpareWorker();
    ~SpareWorker();
    SpareWorker(const SpareWorker&) = delete;
    SpareWorker& operator=(const SpareWorker&) = delete;

    // The spare, when it fits the call; null otherwise (a spare that does not fit is ended). Each call
    // counts as this thread asking for a worker.
    std::unique_ptr<WorkerProcess> Take(const std::string& program, const WorkerLimits& limits);
    // Starts the spare for the next call of this thread, replacing any other, once the thread asked for a
    // worker more than once; before, nothing.
    void Start(const std::string& program, const WorkerLimits& limits);
    // Starts a spare in place of the one the last call of this thread took; nothing when it took none.
    void Replace(const std::string& program, const WorkerLimits& limits);
    // Keeps a started worker for the next call of this thread instead, replacing any other.
    void Keep(std::unique_ptr<WorkerProcess> worker, const std::string& program, const WorkerLimits& limits);
    // Ends the worker held, if any; whether there was one.
    bool Stop();

private:
    // Starts a worker and keeps it; nothing changes when it cannot be started.
    void StartAndKeep(const std::string& program, const WorkerLimits& limits);

    // Around a fork every spare is locked, so that none is caught half changed; the child then lets go of
    // the parent's spares (closing its copies of their descriptors) and of the locks.
    static void LockAllForFork();
    static void UnlockAllInParent();
    static void ForgetAllInChild();
    // The three above added to the library's fork handlers as it loads.
    static const bool HANDLERS_SET;

    // A number no other thread of this process ever has, not even after this one ended.
    static std::uint64_t ThisThread();

    // Only ever held to move the worker in or out: a worker is ended (killed, reaped) outside it.
    std::mutex mutex_;
    std::unique_ptr<WorkerProcess> worker_;
    std::string program_;
    WorkerLimits limits_;
    std::uint64_t thread_ = 0;
    // The thread that asked last, how often it asked in a row (counted up to 2), and whether its last call
    // took the spare.
    std::uint64_t caller_ = 0;
    unsigned calls_ = 0;
    bool taken_ = false;
};

}  // namespace zolt::worker
