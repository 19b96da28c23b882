#include "ZOLT/src/io/worker/host/WorkerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/ImportInWorker.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"

extern char** environ;

namespace zolt::worker {

namespace {

// What the worker's error output may bring to the log in one import; the rest is dropped.
constexpr std::size_t MAX_FORWARDED_ERRORS = 64 * 1024;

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

bool MakePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    ends[0] = zolt::system_calls::AboveStandardStreams(ends[0]);
    ends[1] = zolt::system_calls::AboveStandardStreams(ends[1]);
    if (ends[0] >= 0 && ends[1] >= 0) return ::fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0;
    for (int end : {ends[0], ends[1]}) {
        if (end >= 0) ::close(end);
    }
    return false;
}

void CloseAll(std::initializer_list<int> fds)
{
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}

// The wait status of an ended process, from what waitid tells of it.
int WaitStatus(const siginfo_t& ended)
{
    if (ended.si_code == CLD_EXITED) return W_EXITCODE(ended.si_status, 0);
    return W_EXITCODE(0, ended.si_status) | (ended.si_code == CLD_DUMPED ? WCOREFLAG : 0);
}

// What the new process needs to become the worker, prepared before it exists: between its start and
// the program's it shares this process's memory, so it may only make system calls.
struct ProgramStart {
    const char* program;
    char* const* argv;
    char* const* envp;
    int input;
    int output;
    int errors;
    // Where descriptors end when the system cannot close a range of them at once.
    int descriptors;
    // Why the program did not start, set by the new process.
    int error = 0;
};

// The signal action the system takes: SIG_DFL with no flags and an empty mask on every architecture.
struct DefaultAction {
    void* handler = nullptr;
    unsigned long flags = 0;
    void* restorer = nullptr;
    std::uint64_t mask = 0;
};

// The new process, until the program replaces it: default actions for every signal, none blocked, a
// process group of its own, its three streams and nothing else of the host's.
__attribute__((no_sanitize("address", "undefined"))) int StartProgram(void* data)
{
    auto* start = static_cast<ProgramStart*>(data);
    const DefaultAction action;
    for (long signal = 1; signal < 65; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) ::syscall(SYS_rt_sigaction, signal, &action, nullptr, 8);
    }
    const long streams[] = {start->input, start->output, start->errors};
    bool failed = ::syscall(SYS_setpgid, 0, 0) != 0;
    for (long stream = 0; stream < 3 && !failed; ++stream) failed = ::syscall(SYS_dup3, streams[stream], stream, 0) < 0;
    if (!failed && ::syscall(SYS_close_range, STDERR_FILENO + 1, ~0u, 0) != 0) {
        for (long fd = STDERR_FILENO + 1; fd < start->descriptors; ++fd) ::syscall(SYS_close, fd);
    }
    const std::uint64_t none = 0;
    if (!failed) failed = ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, 8) != 0;
    if (!failed) ::syscall(SYS_execve, start->program, start->argv, start->envp);
    start->error = errno;
    ::syscall(SYS_exit, 127);
    return 127;
}

// Starts the program as a child known by a process descriptor from its first moment, set in `process_fd`
// (-1 where the system offers none): a host that ignores SIGCHLD has it reaped as soon as it ends, and its
// number could name another process before a descriptor opened after the start. Its process id, or -1
// with errno set.
pid_t StartChild(ProgramStart& start, int& process_fd)
{
    constexpr std::size_t STACK_SIZE = 64 * 1024;
    void* stack = ::mmap(nullptr, STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return -1;
    // No handler of this process may run in the child while it shares this memory.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    process_fd = -1;
    char* const top = static_cast<char*>(stack) + STACK_SIZE;
    // The child runs first and alone, until it started the program or failed to.
    pid_t pid = ::clone(StartProgram, top, CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &start, &process_fd);
    if (pid < 0 && errno == EINVAL) pid = ::clone(StartProgram, top, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::munmap(stack, STACK_SIZE);
    errno = error;
    return pid;
}

// What the system tells of a process through its descriptor (the first fields, which every version has).
struct ProcessInfo {
    std::uint64_t mask = 0;
    std::uint64_t cgroup = 0;
    std::uint32_t ids[11] = {};
    std::int32_t exit_code = 0;
};
static_assert(sizeof(ProcessInfo) == 64, "the first version of the process descriptor's information");
constexpr unsigned long GET_PROCESS_INFO = _IOWR(0xFF, 11, ProcessInfo);
constexpr std::uint64_t PROCESS_INFO_EXIT = 1u << 3;

// The wait status of a process reaped by someone else, as its descriptor keeps it (Linux 6.15 and later);
// 0, an end not known, where the system does not tell.
int EndAfterReaped(int process_fd)
{
    for (int tries = 0; process_fd >= 0 && tries < 100; ++tries) {
        ProcessInfo info;
        info.mask = PROCESS_INFO_EXIT;
        if (::ioctl(process_fd, GET_PROCESS_INFO, &info) != 0) return 0;
        if ((info.mask & PROCESS_INFO_EXIT) != 0) return info.exit_code;
        // Reaped, and its end about to be kept.
        ::usleep(1000);
    }
    return 0;
}

std::vector<gid_t> CurrentGroups()
{
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace

WorkerProcess::~WorkerProcess()
{
    Stop();
    CloseAll({output_, errors_, socket_, process_fd_});
}

std::string WorkerProcess::Start(const std::string& program, const WorkerLimits& limits)
{
    int output[2];
    int errors[2];
    int sockets[2];
    if (!MakePipe(output)) return std::strerror(errno);
    if (!MakePipe(errors)) {
        const int error = errno;
        CloseAll({output[0], output[1]});
        return std::strerror(error);
    }
    // A socket rather than a pipe for the request: it carries the model's descriptors, and writing to a
    // worker that ended fails instead of raising SIGPIPE in the host.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0 ||
        (sockets[0] = zolt::system_calls::AboveStandardStreams(sockets[0])) < 0 || (sockets[1] = zolt::system_calls::AboveStandardStreams(sockets[1])) < 0) {
        const int error = errno;
        CloseAll({output[0], output[1], errors[0], errors[1]});
        return std::strerror(error);
    }
    output_ = output[0];
    errors_ = errors[0];
    socket_ = sockets[0];
    // A larger pipe lets a mesh's arrays cross in fewer turns; a refusal leaves the default.
    ::fcntl(output_, F_SETPIPE_SZ, 1 << 20);

    const std::vector<std::string> arguments = {program, std::to_string(::getpid()),
                                                std::to_string(limits.memory_bytes),
                                                std::to_string(limits.seconds), std::to_string(limits.open_files)};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = WorkerEnvironment();
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    rlimit descriptors{};
    ::getrlimit(RLIMIT_NOFILE, &descriptors);
    ProgramStart start{program.c_str(), argv.data(), envp.data(), sockets[1], output[1], errors[1],
                       static_cast<int>(std::min<rlim_t>(descriptors.rlim_cur, 1 << 20))};
    int process_fd = -1;
    const pid_t pid = StartChild(start, process_fd);
    const int error = pid < 0 ? errno : start.error;
    CloseAll({output[1], errors[1], sockets[1]});
    if (pid < 0) return std::strerror(error);
    host_ = ::getpid();
    pid_ = pid;
    process_fd_ = zolt::system_calls::AboveStandardStreams(process_fd);
    if (error != 0) {
        Reap(0);
        return std::strerror(error);
    }
    user_ = ::geteuid();
    group_ = ::getegid();
    groups_ = CurrentGroups();
    return {};
}

bool WorkerProcess::Hand(const WorkerRequest& request, bool more)
{
    if (socket_ < 0) return false;
    const bool sent = request.Send(socket_);
    if (!sent || !more) EndRequests();
    return sent;
}

void WorkerProcess::EndRequests()
{
    if (socket_ < 0) return;
    // Shut down, not only closed: a child forked without exec may hold a copy of the socket.
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    socket_ = -1;
}

bool WorkerProcess::Ours() const { return pid_ > 0 && host_ == ::getpid(); }

bool WorkerProcess::HasCallersCredentials() const
{
    return user_ == ::geteuid() && group_ == ::getegid() && groups_ == CurrentGroups();
}

bool WorkerProcess::ForwardErrors(bool last)
{
    bool open = errors_ >= 0;
    while (open) {
        char chunk[4096];
        const ssize_t got = zolt::system_calls::RetryOnInterrupt([&] { return ::read(errors_, chunk, sizeof chunk); });
        if (got <= 0) {
            open = got < 0 && errno == EAGAIN;
            break;
        }
        const std::size_t room = MAX_FORWARDED_ERRORS - std::min(errors_forwarded_, MAX_FORWARDED_ERRORS);
        error_line_.append(chunk, std::min(room, static_cast<std::size_t>(got)));
        errors_forwarded_ += static_cast<std::size_t>(got);
    }
    for (std::size_t end; (end = error_line_.find('\n')) != std::string::npos; error_line_.erase(0, end + 1)) {
        if (end > 0) ulog::Warn(error_line_.substr(0, end), "zolt_import_worker");
    }
    if (last && !error_line_.empty()) {
        ulog::Warn(error_line_, "zolt_import_worker");
        error_line_.clear();
    }
    return open;
}

int WorkerProcess::StoppedBy() const
{
    if (!Ours()) return 0;
    siginfo_t state{};
    if (WaitFor(state, WSTOPPED | WNOHANG | WNOWAIT) != 0 || state.si_pid == 0 || state.si_code != CLD_STOPPED) {
        return 0;
    }
    return state.si_status;
}

bool WorkerProcess::EndsWithin(int milliseconds)
{
    if (!Ours()) return false;
    if (process_fd_ < 0) {
        // Without a process descriptor to wait on, it is looked at every few milliseconds.
        for (int waited = 0; waited < milliseconds; waited += 5) {
            if (Reap(WNOHANG)) return true;
            ::usleep(5000);
        }
        return Reap(WNOHANG);
    }
    pollfd ending{process_fd_, POLLIN, 0};
    zolt::system_calls::RetryOnInterrupt([&] { return ::poll(&ending, 1, milliseconds); });
    return Reap(WNOHANG);
}

int WorkerProcess::Stop()
{
    if (Ours()) {
        // A worker still waiting for its request ends on an empty one: so one this process may no longer
        // signal (it changed its user since) ends too.
        EndRequests();
        // Until it is reaped, here only, its process id names no other process.
        const long killed = process_fd_ >= 0 ? ::syscall(SYS_pidfd_send_signal, process_fd_, SIGKILL, nullptr, 0)
                                             : ::kill(pid_, SIGKILL);
        if (killed == 0) Reap(0);
        else EndsWithin(2000);  // otherwise it ends with this process
    }
    pid_ = -1;
    return status_;
}

int WorkerProcess::WaitFor(siginfo_t& state, int options) const
{
    if (process_fd_ >= 0) return ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_fd_), &state, options);
    return ::waitid(P_PID, static_cast<id_t>(pid_), &state, options);
}

bool WorkerProcess::Reap(int options)
{
    siginfo_t ended{};
    if (zolt::system_calls::RetryOnInterrupt([&] { return WaitFor(ended, WEXITED | options); }) == 0) {
        if (ended.si_pid == 0) return false;  // still running
        status_ = WaitStatus(ended);
    } else {
        // Reaped elsewhere: by the system for a host that ignores SIGCHLD, or by a host that waits for any
        // child. Its process descriptor still tells how it ended, where the system keeps that.
        status_ = EndAfterReaped(process_fd_);
    }
    pid_ = -1;
    return true;
}

}  // namespace zolt::worker
