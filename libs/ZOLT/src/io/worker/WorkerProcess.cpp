#include "ZOLT/src/io/worker/WorkerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/io/worker/Frame.h"
#include "ZOLT/src/io/worker/WorkerImport.h"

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
    ends[0] = WorkerProcess::AboveStandardStreams(ends[0]);
    ends[1] = WorkerProcess::AboveStandardStreams(ends[1]);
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
        (sockets[0] = WorkerProcess::AboveStandardStreams(sockets[0])) < 0 || (sockets[1] = WorkerProcess::AboveStandardStreams(sockets[1])) < 0) {
        const int error = errno;
        CloseAll({output[0], output[1], errors[0], errors[1]});
        return std::strerror(error);
    }
    output_ = output[0];
    errors_ = errors[0];
    socket_ = sockets[0];
    // A larger pipe lets a mesh's arrays cross in fewer turns; a refusal leaves the default.
    ::fcntl(output_, F_SETPIPE_SZ, 1 << 20);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // Nothing else of the host's crosses, whether it was opened close-on-exec or not.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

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

    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    CloseAll({output[1], errors[1], sockets[1]});
    if (started != 0) return std::strerror(started);
    host_ = ::getpid();
    pid_ = pid;
    user_ = ::geteuid();
    group_ = ::getegid();
    groups_ = CurrentGroups();
    process_fd_ = WorkerProcess::AboveStandardStreams(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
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
        const ssize_t got = ::read(errors_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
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
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_fd_), &state,
                 WSTOPPED | WNOHANG | WNOWAIT) != 0 || state.si_pid == 0 || state.si_code != CLD_STOPPED) {
        return 0;
    }
    return state.si_status;
}

bool WorkerProcess::EndsWithin(int milliseconds)
{
    if (!Ours()) return false;
    pollfd ending{process_fd_, POLLIN, 0};
    while (::poll(&ending, 1, milliseconds) < 0 && errno == EINTR) {
    }
    return Reap(WNOHANG);
}

int WorkerProcess::AboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

int WorkerProcess::Stop()
{
    if (Ours()) {
        // A worker still waiting for its request ends on an empty one: so one this process may no longer
        // signal (it changed its user since) ends too.
        EndRequests();
        if (::syscall(SYS_pidfd_send_signal, process_fd_, SIGKILL, nullptr, 0) == 0) Reap(0);
        else EndsWithin(2000);  // otherwise it ends with this process
    }
    pid_ = -1;
    return status_;
}

bool WorkerProcess::Reap(int options)
{
    siginfo_t ended{};
    while (true) {
        if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_fd_), &ended, WEXITED | options) == 0) {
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

}  // namespace zolt::worker
