#include "ZOLT/src/io/assimp/internal/WorkerImport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/assimp/internal/WorkerFrames.h"

extern char** environ;

namespace ai_utils {

namespace {

#ifndef ZOLT_WORKER_FROM_LIBRARY
#error "ZOLT_WORKER_FROM_LIBRARY gives the worker's path relative to the library's folder"
#endif

// Options of the sanitizer runtimes are all a worker takes from the host's environment.
std::vector<std::string> WorkerEnvironment()
{
    // A fresh process touches every page of the model's memory for the first time; large pages, where
    // the system offers them on request, spare it most of those faults.
    std::vector<std::string> environment = {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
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

// A started worker, killed and reaped however the import ends.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker()
    {
        Stop();
        if (read_fd_ >= 0) ::close(read_fd_);
    }

    // An empty text when the worker runs, otherwise why it does not.
    std::string Start(const std::string& program, const std::string& path, const WorkerLimits& limits)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return std::strerror(errno);
        read_fd_ = fds[0];
        // A larger pipe lets a mesh's arrays cross in fewer turns; a refusal leaves the default.
        ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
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

        const std::vector<std::string> arguments = {program,
                                                    std::to_string(::getpid()),
                                                    std::to_string(limits.memory_bytes),
                                                    std::to_string(limits.seconds),
                                                    std::to_string(limits.open_files),
                                                    path};
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::vector<std::string> environment = WorkerEnvironment();
        std::vector<char*> envp;
        for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);

        const int started = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (started != 0) {
            pid_ = -1;
            return std::strerror(started);
        }
        return {};
    }

    int ReadFd() const { return read_fd_; }

    // Kills the worker unless it ended, and reaps it; its wait status.
    int Stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        return status_;
    }

    // Whether the worker ends within a moment: it closed its output, so it is most likely on its way out.
    bool EndsSoon()
    {
        for (int tries = 0; pid_ > 0 && tries < 2000; ++tries) {
            const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return true;
            }
            if (ended < 0 && errno == ECHILD) {
                // A host that ignores SIGCHLD has its children reaped unseen: how it ended is not known.
                pid_ = -1;
                status_ = 0;
                return true;
            }
            if (ended < 0 && errno != EINTR) return false;
            ::usleep(1000);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int read_fd_ = -1;
    int status_ = 0;
};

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

bool ImportInWorker(const std::string& path, ImportedParts& parts)
{
    parts = ImportedParts();
    const WorkerLimits limits = CurrentWorkerLimits();
    const std::string program =
        WorkerProgramOverride().empty() ? InstalledWorkerProgram() : WorkerProgramOverride();
    Worker worker;
    const std::string not_started = program.empty() ? "it is not found" : worker.Start(program, path, limits);
    if (!not_started.empty()) {
        Fail(path, "the model reader " + program + " cannot be started: " + not_started);
        return false;
    }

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
        parts = ImportedParts();
        Fail(path, ended_by_itself ? DescribeWorkerEnd(status, false, limits) : "the model reader did not end after its answer");
        return false;
    }
    parts = ImportedParts();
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

}  // namespace ai_utils
