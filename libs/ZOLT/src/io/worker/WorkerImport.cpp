#include "ZOLT/src/io/worker/WorkerImport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/worker/Frame.h"

extern char** environ;

namespace zolt::worker {

namespace {

#ifndef ZOLT_WORKER_FROM_LIBRARY
#error "ZOLT_WORKER_FROM_LIBRARY gives the worker's path relative to the library's folder"
#endif

// Options of the sanitizer runtimes are all a worker takes from the host's environment.
std::vector<std::string> WorkerEnvironment()
{
    // A fresh process touches every page of the model's memory for the first time; large pages, where
    // the system offers them on request, spare it most of those faults. They back the heap only where it
    // grows in steps of many of them, and blocks up to 32 MB stay in the heap rather than each getting
    // its own mapping of small pages (a BVH's thousands of key arrays).
    std::vector<std::string> environment = {
        "GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864:glibc.malloc.mmap_threshold=33554432"};
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        for (const char* prefix : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="}) {
            if (std::strncmp(*variable, prefix, std::strlen(prefix)) == 0) environment.emplace_back(*variable);
        }
    }
#ifdef ZOLT_ADDRESS_SANITIZER
    // The leak check at exit stops the process's threads by tracing them, which the confinement rules out;
    // the imports are leak-checked in-process by the tests and the fuzz targets.
    auto options = std::find_if(environment.begin(), environment.end(),
                                [](const std::string& variable) { return variable.rfind("ASAN_OPTIONS=", 0) == 0; });
    if (options == environment.end()) options = environment.insert(environment.end(), "ASAN_OPTIONS=");
    *options += ":detect_leaks=0";
#endif
    return environment;
}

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

// The wait status of an ended process, from what waitid tells of it.
int WaitStatus(const siginfo_t& ended)
{
    if (ended.si_code == CLD_EXITED) return W_EXITCODE(ended.si_status, 0);
    return W_EXITCODE(0, ended.si_status) | (ended.si_code == CLD_DUMPED ? WCOREFLAG : 0);
}

// A started worker, killed and reaped however the import ends. It is known by a process file descriptor,
// so that no signal reaches another process that took its number after it ended unseen (a host that
// ignores SIGCHLD has its children reaped by the system).
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker()
    {
        Stop();
        for (int fd : {read_fd_, path_fd_, process_fd_}) {
            if (fd >= 0) ::close(fd);
        }
    }

    // An empty text when the worker runs, otherwise why it does not. It confines itself and waits for
    // the path to read (Hand).
    std::string Start(const std::string& program, const WorkerLimits& limits)
    {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return std::strerror(errno);
        read_fd_ = output[0];
        // A larger pipe lets a mesh's arrays cross in fewer turns; a refusal leaves the default.
        ::fcntl(output[0], F_SETPIPE_SZ, 1 << 20);
        // A socket rather than a pipe for the path: writing to a worker that ended fails instead of
        // raising SIGPIPE in the host.
        int input[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
            ::close(output[1]);
            return std::strerror(errno);
        }
        path_fd_ = input[0];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // Nothing else of the host's crosses, whether it was opened close-on-exec or not; the error output
        // stays, for what the C library and the sanitizers say when a process dies.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const std::vector<std::string> arguments = {program, std::to_string(::getpid()),
                                                    std::to_string(limits.memory_bytes),
                                                    std::to_string(limits.seconds),
                                                    std::to_string(limits.open_files)};
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::vector<std::string> environment = WorkerEnvironment();
        std::vector<char*> envp;
        for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);

        pid_t pid = -1;
        const int started = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[1]);
        if (started != 0) return std::strerror(started);
        host_ = ::getpid();
        pid_ = pid;
        process_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (process_fd_ < 0) {
            const int error = errno;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            return std::strerror(error);
        }
        return {};
    }

    // Gives the started worker the model's path; false when the worker has ended meanwhile.
    bool Hand(const std::string& path)
    {
        if (path_fd_ < 0) return false;
        const char* bytes = path.data();
        std::size_t left = path.size();
        while (left > 0) {
            const ssize_t sent = ::send(path_fd_, bytes, left, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            bytes += sent;
            left -= static_cast<std::size_t>(sent);
        }
        ::close(path_fd_);
        path_fd_ = -1;
        return true;
    }

    int ReadFd() const { return read_fd_; }

    // Whether this process started it (a forked child holds its parent's workers, and leaves them be).
    bool Ours() const { return pid_ > 0 && host_ == ::getpid(); }

    // Kills the worker unless it ended, and reaps it; its wait status.
    int Stop()
    {
        if (Ours()) {
            ::syscall(SYS_pidfd_send_signal, process_fd_, SIGKILL, nullptr, 0);
            Reap(0);
        }
        pid_ = -1;
        return status_;
    }

    // Whether the worker ends within a moment: it closed its output, so it is most likely on its way out.
    bool EndsSoon()
    {
        if (!Ours()) return false;
        pollfd ending{process_fd_, POLLIN, 0};
        while (::poll(&ending, 1, 2000) < 0 && errno == EINTR) {
        }
        return Reap(WNOHANG);
    }

private:
    // Takes the worker's wait status once it ended; true when it has.
    bool Reap(int options)
    {
        siginfo_t ended{};
        while (true) {
            if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_fd_), &ended,
                         WEXITED | options) == 0) {
                if (ended.si_pid == 0) return false;  // still running
                status_ = WaitStatus(ended);
                break;
            }
            if (errno == EINTR) continue;
            // Reaped unseen (the host ignores SIGCHLD): how it ended is not known.
            status_ = 0;
            break;
        }
        pid_ = -1;
        return true;
    }

    pid_t host_ = -1;
    pid_t pid_ = -1;
    int process_fd_ = -1;
    int read_fd_ = -1;
    int path_fd_ = -1;
    int status_ = 0;
};

// One worker started ahead of the next import, so that its start (loading the libraries, confining itself)
// is not waited for. Only the thread that started it takes it: the worker dies with that thread, and
// a file the thread hands it could otherwise meet a worker that is being killed.
class SpareWorker {
public:
    std::unique_ptr<Worker> Take(const std::string& program, const WorkerLimits& limits)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::unique_ptr<Worker> worker = std::move(worker_);
        if (worker != nullptr && worker->Ours() && thread_ == ThisThread() && program_ == program &&
            SameLimits(limits_, limits)) {
            return worker;
        }
        return nullptr;
    }

    // Starts the spare for the next import of this thread, replacing any other.
    void Start(const std::string& program, const WorkerLimits& limits)
    {
        auto worker = std::make_unique<Worker>();
        if (!worker->Start(program, limits).empty()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        worker_ = std::move(worker);
        program_ = program;
        limits_ = limits;
        thread_ = ThisThread();
    }

    void Stop()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        worker_.reset();
    }

private:
    // A number no other thread of this process ever has, not even after this one ended.
    static std::uint64_t ThisThread()
    {
        static std::atomic<std::uint64_t> next{1};
        thread_local const std::uint64_t token = next++;
        return token;
    }

    static bool SameLimits(const WorkerLimits& a, const WorkerLimits& b)
    {
        return a.memory_bytes == b.memory_bytes && a.seconds == b.seconds && a.open_files == b.open_files;
    }

    std::mutex mutex_;
    std::unique_ptr<Worker> worker_;
    std::string program_;
    WorkerLimits limits_;
    std::uint64_t thread_ = 0;
};

SpareWorker& Spare()
{
    static SpareWorker spare;
    return spare;
}

void Fail(const std::string& path, const std::string& what)
{
    ulog::Fail("File \"" + path + "\" cannot be loaded: " + what + ".", "AssimpImporter::AiImport");
}

}  // namespace

WorkerLimits& CurrentWorkerLimits()
{
    static WorkerLimits limits;
    return limits;
}

std::string& WorkerProgramOverride()
{
    static std::string program;
    return program;
}

std::string InstalledWorkerProgram()
{
    // A function of the shared library itself: this file is also compiled into test programs.
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&zolt::GetDataTypeSize), &library) == 0 || library.dli_fname == nullptr) {
        return {};
    }
    std::string folder = library.dli_fname;
    const auto separator = folder.find_last_of('/');
    folder = separator == std::string::npos ? std::string(".") : folder.substr(0, separator);
    return folder + "/" + ZOLT_WORKER_FROM_LIBRARY;
}

std::string DescribeWorkerEnd(int status, bool stopped_for_time, const WorkerLimits& limits)
{
    if (stopped_for_time || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        return "the model reader took more than " + TimeInWords(limits.seconds);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == WORKER_OUT_OF_MEMORY) {
        return "the model reader needed more than " + MemoryInWords(limits.memory_bytes) + " of memory";
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        const std::string signal_name = name != nullptr ? std::string("SIG") + name : std::to_string(signal);
        if (signal == SIGKILL) return "the model reader was killed (" + signal_name + ")";
        if (signal == SIGSYS) return "the model reader stopped on " + signal_name + ": it tried what reading a model never needs";
        return "the model reader stopped on " + signal_name;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return "the model reader ended without an answer (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return "the model reader ended without an answer";
}

namespace {

// Reads the started worker's frames and, for a loaded file, its record into parts, and ends the worker.
bool TakeAnswer(Worker& worker, const std::string& path, const WorkerLimits& limits, ai_utils::ImportedParts& parts)
{

    PipeSource source(worker.ReadFd(),
                      std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds));
    Frame frame;
    std::string problem;
    bool answered = false;
    while (!answered && ReadFrame(source, frame, problem)) {
        if (frame.kind == FrameKind::Log) {
            ulog::Dispatch(frame.type, ulog::Category(frame.category), frame.message, frame.caller);
        } else if (frame.kind == FrameKind::Progress) {
            if (uprogress::IsEnabled()) uprogress::Set(frame.progress);
        } else {
            answered = true;
        }
    }
    bool loaded = false;
    if (answered) {
        loaded = frame.kind == FrameKind::Loaded;
        // The answer is whole when the record reads and nothing follows it; the worker then ends by itself.
        if (loaded && !(problem = ReadImportRecord(source, parts)).empty()) {
            answered = false;
        } else if (!source.AtEnd()) {
            answered = false;
            if (problem.empty()) problem = "the model reader's answer has bytes after its end";
        }
    }
    if (answered) {
        const bool ended_by_itself = worker.EndsSoon();
        const int status = worker.Stop();
        if (ended_by_itself && WIFEXITED(status) && WEXITSTATUS(status) == 0) return loaded;
        parts = ai_utils::ImportedParts();
        Fail(path, ended_by_itself ? DescribeWorkerEnd(status, false, limits) : "the model reader did not end after its answer");
        return false;
    }
    parts = ai_utils::ImportedParts();
    // A worker that closed its end tells how it ended; one still running is stopped, and then what it sent
    // is what failed.
    const bool stopped_for_time = source.TimedOut();
    const bool ended_by_itself = source.Ended() && worker.EndsSoon();
    const int status = worker.Stop();
    const bool exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (stopped_for_time || (ended_by_itself && !exited_cleanly)) {
        Fail(path, DescribeWorkerEnd(status, stopped_for_time, limits));
    } else if (problem == "no answer") {
        Fail(path, "the model reader ended without an answer");
    } else {
        Fail(path, problem);
    }
    return false;
}

}  // namespace

void StopSpareWorker() { Spare().Stop(); }

bool ImportInWorker(const std::string& path, ai_utils::ImportedParts& parts)
{
    parts = ai_utils::ImportedParts();
    const WorkerLimits limits = CurrentWorkerLimits();
    const std::string program =
        WorkerProgramOverride().empty() ? InstalledWorkerProgram() : WorkerProgramOverride();
    if (program.empty()) {
        Fail(path, "the model reader cannot be started: it is not found");
        return false;
    }
    bool loaded = false;
    {
        // A spare that ended while it waited is replaced by a worker started now.
        std::unique_ptr<Worker> worker = Spare().Take(program, limits);
        if (worker == nullptr || !worker->Hand(path)) {
            worker = std::make_unique<Worker>();
            std::string not_started = worker->Start(program, limits);
            if (not_started.empty() && !worker->Hand(path)) not_started = "it ended before it was given the file";
            if (!not_started.empty()) {
                Fail(path, "the model reader " + program + " cannot be started: " + not_started);
                return false;
            }
        }
        loaded = TakeAnswer(*worker, path, limits, parts);
    }
    // The next import's worker starts once this one is gone, so that the two never hold memory together.
    Spare().Start(program, limits);
    return loaded;
}

}  // namespace zolt::worker
