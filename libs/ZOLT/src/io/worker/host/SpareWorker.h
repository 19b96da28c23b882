#pragma once
// One worker started ahead of the next call (a model's import, or a picture call), so that its start
// (loading the libraries, confining itself) is not waited for; it serves whichever call comes first.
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

    // The spare, when it fits the call; null otherwise (a spare that does not fit is ended).
    std::unique_ptr<WorkerProcess> Take(const std::string& program, const WorkerLimits& limits);
    // Starts the spare for the next import of this thread, replacing any other.
    void Start(const std::string& program, const WorkerLimits& limits);
    // Keeps a started worker for the next call of this thread instead, replacing any other.
    void Keep(std::unique_ptr<WorkerProcess> worker, const std::string& program, const WorkerLimits& limits);
    // Ends the worker held, if any; whether there was one.
    bool Stop();

private:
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
};

}  // namespace zolt::worker
