#include "ZOLT/src/io/worker/WorkerConfinement.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zolt::worker {

namespace {

std::string Failed(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool SetLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// A condition on one argument of a call, every field set (libseccomp's SCMP_A* macros leave the second
// datum to the compiler, which warns).
scmp_arg_cmp Argument(unsigned int index, scmp_compare compare, scmp_datum_t value, scmp_datum_t masked = 0)
{
    return scmp_arg_cmp{index, compare, value, masked};
}

// The filter: what the checks, Assimp and the conversion call while they read a model (found by tracing
// the readers on the sample models) and what the C library does when the process dies. Files open for
// reading only, memory never becomes executable, and output goes to the pipe and the error output only.
std::string LoadFilter()
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr) return "seccomp cannot be set up";
    int result = 0;
    const auto allow = [&](int call) {
        if (result == 0) result = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    };
    const auto allow_if = [&](int call, scmp_arg_cmp condition) {
        if (result == 0) result = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, condition);
    };
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat),
                     SCMP_SYS(lseek), SCMP_SYS(getcwd), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(munmap),
                     SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(exit),
                     SCMP_SYS(exit_group), SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday), SCMP_SYS(getrandom),
                     SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(getpid), SCMP_SYS(gettid)}) {
        allow(call);
    }
    // Output: the pipe to the host and the error output; the answer's arrays are lent to the pipe.
    for (int call : {SCMP_SYS(write), SCMP_SYS(writev)}) {
        allow_if(call, Argument(0, SCMP_CMP_EQ, STDOUT_FILENO));
        allow_if(call, Argument(0, SCMP_CMP_EQ, STDERR_FILENO));
    }
    allow_if(SCMP_SYS(vmsplice), Argument(0, SCMP_CMP_EQ, STDOUT_FILENO));
    const scmp_datum_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    allow_if(SCMP_SYS(openat), Argument(2, SCMP_CMP_MASKED_EQ, writing, 0));
    allow_if(SCMP_SYS(mmap), Argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    allow_if(SCMP_SYS(mprotect), Argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // abort() signals the process itself.
    allow_if(SCMP_SYS(tgkill), Argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid())));
#ifdef ZOLT_ADDRESS_SANITIZER
    // The sanitizer runtime: it tests whether memory is readable by writing it to a pipe of its own, and
    // its reports look at the process and its signal handling. (Its leak check is off in the worker.)
    for (int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(prctl), SCMP_SYS(sigaltstack), SCMP_SYS(sched_yield),
                     SCMP_SYS(getppid), SCMP_SYS(kill), SCMP_SYS(rt_sigaction), SCMP_SYS(getdents64)}) {
        allow(call);
    }
    allow_if(SCMP_SYS(write), Argument(0, SCMP_CMP_GT, STDERR_FILENO));
#endif
    if (result == 0) result = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return result == 0 ? std::string() : Failed("the seccomp filter cannot be loaded", -result);
}

}  // namespace

std::string Confine(pid_t host, const zolt::worker::WorkerLimits& limits)
{
    // Dies with its host, and never runs on when the host ended before this was set.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return Failed("the end with the host cannot be set", errno);
    if (::getppid() != host) return "the host has ended";

    const rlim_t seconds = limits.seconds;
    if (!SetLimit(RLIMIT_CPU, seconds, seconds + 1)) return Failed("the time limit cannot be set", errno);
#ifndef ZOLT_ADDRESS_SANITIZER
    if (!SetLimit(RLIMIT_AS, limits.memory_bytes, limits.memory_bytes)) {
        return Failed("the memory limit cannot be set", errno);
    }
#endif
    if (!SetLimit(RLIMIT_NOFILE, limits.open_files, limits.open_files) || !SetLimit(RLIMIT_CORE, 0, 0)) {
        return Failed("the file limits cannot be set", errno);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("new privileges cannot be refused", errno);
    return LoadFilter();
}

}  // namespace zolt::worker
