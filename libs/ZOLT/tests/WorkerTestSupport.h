#pragma once
// The worker program and limits a worker test runs with, and the test stand-in for the worker.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ScratchFolderTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/WorkerSetup.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt_test {

// The worker setup the host side of this test program starts its workers with: the installed one until a
// test chooses another (WorkerSetup). Defined in WorkerSetupForTests.cpp.
zolt::worker::WorkerSetup& ChosenWorkerSetup();

// Sets the worker program (the installed one when empty) and its limits for one test, and restores them.
class WorkerSetup {
public:
    explicit WorkerSetup(const std::string& program, std::uint32_t seconds = 60,
                         std::uint64_t memory = std::uint64_t(256) << 20,
                         std::uint32_t open_files = zolt::worker::WorkerLimits().open_files)
        : before_(ChosenWorkerSetup())
    {
        ChosenWorkerSetup().program = program;
        ChosenWorkerSetup().limits.seconds = seconds;
        ChosenWorkerSetup().limits.memory_bytes = memory;
        ChosenWorkerSetup().limits.open_files = open_files;
    }
    ~WorkerSetup() { ChosenWorkerSetup() = before_; }
    WorkerSetup(const WorkerSetup&) = delete;
    WorkerSetup& operator=(const WorkerSetup&) = delete;

private:
    zolt::worker::WorkerSetup before_;
};

// A test program built beside the worker.
inline std::string BesideTheWorker(const char* program)
{
    const std::filesystem::path worker = zolt::worker::InstalledWorkerProgram();
    return (worker.parent_path() / program).string();
}

// The stand-in that fails as its file says (zolt_import_worker_standin).
inline std::string StandIn() { return BesideTheWorker("zolt_import_worker_standin"); }

// Why a reader stopped on SIGSYS, as the host words it: where this test process runs under a seccomp
// filter of its own (a container's), that filter may be the one that stopped the reader, and the error
// says so instead of blaming the file.
inline std::string RefusedCallReason(const std::string& reader, const std::string& task)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    bool filtered = false;
    while (std::getline(status, line)) filtered = filtered || line == "Seccomp:\t2";
    const std::string stopped = "the " + reader + " stopped on SIGSYS: ";
    return filtered ? stopped + "a system-call filter refused one of its calls, this process's own or the reader's"
                    : stopped + "it tried what " + task + " never needs";
}

// Runs the host's part in a forked child: true when it returned true there.
inline bool InChild(const std::function<bool()>& host)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(host() ? 0 : 1);
    int status = 0;
    zolt::system_calls::RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The text `work` gives in a forked child, or why none came: a child that has not ended within `seconds`
// (blocked, say) is ended by SIGALRM, so that the test goes on.
inline std::string TextFromChild(const std::function<std::string()>& work, unsigned int seconds = 10)
{
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) return "no pipe for the child";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        const std::string text = work();
        const bool written = ::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(answer[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = zolt::system_calls::RetryOnInterrupt([&] { return ::read(answer[0], buffer, sizeof buffer); });
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(answer[0]);
    int status = 0;
    zolt::system_calls::RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
    if (WIFSIGNALED(status)) return "the child ended on signal " + std::to_string(WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child could not answer";
}

// Counts the openings of one file (a FIFO, say) by anyone from now on: a file opened only as a path
// (O_PATH) is not counted, since nothing of it was opened.
class FileOpenings {
public:
    explicit FileOpenings(const std::string& path) : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(descriptor_, path.c_str(), IN_OPEN), 0) << path;
    }
    ~FileOpenings() { ::close(descriptor_); }
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    int Count() const
    {
        int openings = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(descriptor_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t offset = 0; offset < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                openings += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return openings;
    }

private:
    int descriptor_;
};

// Leaves this process (a child) without the kernel's process files under /proc, as a host in a sandbox
// without them runs: false where it may not unmount them.
inline bool WithoutProcessFiles()
{
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && ::umount2("/proc", MNT_DETACH) == 0 &&
           ::access("/proc/self", F_OK) != 0;
}

// Leaves this process (a forked child) no thread to start, as a host at its process limit has none: true
// once starting one fails. Process limits bind users other than root only, so root becomes nobody.
inline bool WithoutThreads()
{
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return false;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
    try {
        std::thread([] {}).join();
        return false;  // the limit did not hold: nothing would be shown
    } catch (const std::system_error&) {
        return true;
    }
}

// A 2 x 1 picture file in the folder whose left pixel is the colour: what a worker test hands over.
inline std::string WritePicture(const ScratchFolder& folder, const std::string& name, const zolt::Color3b& color)
{
    zolt::Image picture(2, 1);
    picture.SetPixel(0, 0, color);
    const std::string path = (folder.Folder() / name).string();
    EXPECT_TRUE(picture.SaveToFile(path));
    return path;
}

// This process's standard input taken from a file for one scope, so that /dev/stdin leads to a file.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& path) : saved_(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1))
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
        ::close(fd);
    }
    ~StandardInputFrom()
    {
        if (saved_ < 0) {
            ::close(STDIN_FILENO);
            return;
        }
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int saved_;
};

}  // namespace zolt_test
