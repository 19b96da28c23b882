#pragma once
// One started worker, reading a model or decoding pictures, seen from the host: its pipes, its socket and
// its process, known by a process file descriptor from its start, so that no signal reaches another
// process that took its number, and its end is told rightly even where the system or the host reaped it
// first (a host that ignores SIGCHLD or waits for any child). Killed and reaped however its call ends.
// Used by zolt::worker::ImportInWorker, zolt::worker::DecodePicturesInWorker and zolt::worker::SpareWorker.

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

class WorkerProcess {
public:
    WorkerProcess() = default;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    ~WorkerProcess();

    // An empty text when the worker runs, otherwise why it does not. It confines itself and waits for its
    // request (Hand). Every descriptor made for it lies above 2 and closes on exec, whatever this process
    // has closed; the worker runs in a process group of its own, out of reach of a terminal's signals.
    std::string Start(const std::string& program, const WorkerLimits& limits);
    // Sends the request; false when the worker has ended meanwhile. Unless `more` may follow, the worker
    // is told that no other request comes.
    bool Hand(const WorkerRequest& request, bool more = false);
    // Tells the worker that no (other) request comes: a worker waiting for one ends.
    void EndRequests();

    // Whether this process started it (a forked child holds its parent's workers, and leaves them be).
    bool Ours() const;
    // Whether it runs as this process now works: the same effective user, group and groups.
    bool HasCallersCredentials() const;

    int Output() const { return output_; }
    int Errors() const { return errors_; }
    int ProcessFd() const { return process_fd_; }

    // Logs what the worker wrote to its error output, line by line (a bounded amount per worker); false
    // once that output has ended. `last` logs an unfinished line too.
    bool ForwardErrors(bool last = false);
    // The signal that stopped the worker, or 0 while it is not stopped.
    int StoppedBy() const;
    // Whether the worker ends within the time (it is then reaped).
    bool EndsWithin(int milliseconds);
    // Kills the worker unless it ended, and reaps it; its wait status.
    int Stop();

private:
    // Takes the worker's wait status once it ended; true when it has.
    bool Reap(int options);
    // waitid on the worker, through its process descriptor where there is one.
    int WaitFor(siginfo_t& state, int options) const;

    pid_t host_ = -1;
    pid_t pid_ = -1;
    int process_fd_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int socket_ = -1;
    int status_ = 0;
    uid_t user_ = 0;
    gid_t group_ = 0;
    std::vector<gid_t> groups_;
    std::string error_line_;
    std::size_t errors_forwarded_ = 0;
};

}  // namespace zolt::worker
