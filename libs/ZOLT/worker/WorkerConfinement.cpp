#include "ZOLT/worker/WorkerConfinement.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zolt::worker {

namespace {

std::string Failed(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Never above the hard limit the host passed on, which no unprivileged process can raise; the soft limit
// lies `margin` below the hard one as it is then (never below 1).
bool SetLimit(int resource, rlim_t wanted, rlim_t margin = 0)
{
    rlimit inherited{};
    if (::getrlimit(resource, &inherited) != 0) return false;
    const rlim_t hard = inherited.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, inherited.rlim_max);
    const rlim_t soft = hard > margin ? hard - margin : hard;
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// Empties the bounding, ambient, permitted, effective and inheritable sets. A process without the right
// to shrink the bounding set (an unprivileged one) holds nothing it could gain from it: it never starts
// a program.
std::string DropCapabilities()
{
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability) {
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EPERM) {
            return Failed("the capability bounding set cannot be emptied", errno);
        }
    }
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
        return Failed("the ambient capabilities cannot be cleared", errno);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0) return Failed("the capabilities cannot be dropped", errno);
    return {};
}

// A condition on one argument of a call, every field set (libseccomp's SCMP_A* macros leave the second
// datum to the compiler, which warns).
scmp_arg_cmp Argument(unsigned int index, scmp_compare compare, scmp_datum_t value, scmp_datum_t masked = 0)
{
    return scmp_arg_cmp{index, compare, value, masked};
}

// The filter: what the checks, Assimp and the conversion call while they read a model (found by tracing
// the readers on the sample models), what taking the request and confining reading to the model's folder
// need, and what the C library does when the process dies. Files open for reading only, memory never
// becomes executable, and output goes to the pipe and the error output only.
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
                     SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(getpid), SCMP_SYS(gettid),
                     SCMP_SYS(dup), SCMP_SYS(fchdir), SCMP_SYS(landlock_create_ruleset),
                     SCMP_SYS(landlock_add_rule), SCMP_SYS(landlock_restrict_self)}) {
        allow(call);
    }
    // The request, with the model's files, on the standard input.
    allow_if(SCMP_SYS(recvmsg), Argument(0, SCMP_CMP_EQ, STDIN_FILENO));
    // Output: the pipe to the host and the error output; the answer's arrays are lent to the pipe.
    for (int call : {SCMP_SYS(write), SCMP_SYS(writev)}) {
        allow_if(call, Argument(0, SCMP_CMP_EQ, STDOUT_FILENO));
        allow_if(call, Argument(0, SCMP_CMP_EQ, STDERR_FILENO));
    }
    allow_if(SCMP_SYS(vmsplice), Argument(0, SCMP_CMP_EQ, STDOUT_FILENO));
    // Whether the host has read all the pipe holds, so that lent memory may be freed (PipeSink).
    if (result == 0) {
        result = ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 2,
                                    Argument(0, SCMP_CMP_EQ, STDOUT_FILENO), Argument(1, SCMP_CMP_EQ, FIONREAD));
    }
    const scmp_datum_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    allow_if(SCMP_SYS(openat), Argument(2, SCMP_CMP_MASKED_EQ, writing, 0));
    allow_if(SCMP_SYS(mmap), Argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    allow_if(SCMP_SYS(mprotect), Argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // abort() signals the process itself.
    allow_if(SCMP_SYS(tgkill), Argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid())));
    // Threads (a text PLY file's check runs on one beside Assimp's reading, a long BVH motion's second half
    // on another), and never another process: a clone must share the process
    // as a thread does. clone3 passes its flags in memory, which a filter cannot look at: it is refused
    // as unknown, and the C library falls back to clone.
    allow_if(SCMP_SYS(clone), Argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    if (result == 0) result = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    allow(SCMP_SYS(set_robust_list));
    allow(SCMP_SYS(rseq));
    // The C library sets its handlers of the two signals it keeps for its threads (cancelling, and setting
    // the ids of every thread) when the first thread starts.
    for (scmp_datum_t reserved : {__SIGRTMIN, __SIGRTMIN + 1}) {
        allow_if(SCMP_SYS(rt_sigaction), Argument(0, SCMP_CMP_EQ, reserved));
    }
    // Only a further filter, stricter than this one, may be added (ConfineToHandedFiles).
    allow_if(SCMP_SYS(seccomp), Argument(0, SCMP_CMP_EQ, SECCOMP_SET_MODE_FILTER));
    allow_if(SCMP_SYS(prctl), Argument(0, SCMP_CMP_EQ, PR_SET_SECCOMP));
#ifdef ZOLT_ADDRESS_SANITIZER
    // The sanitizer runtime: it tests whether memory is readable by writing it to a pipe of its own, and
    // its reports look at the process and its signal handling. (Its leak check is off in the worker.)
    for (int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(prctl), SCMP_SYS(sigaltstack), SCMP_SYS(sched_yield),
                     SCMP_SYS(getppid), SCMP_SYS(kill), SCMP_SYS(rt_sigaction), SCMP_SYS(getdents64)}) {
        allow(call);
    }
    allow_if(SCMP_SYS(write), Argument(0, SCMP_CMP_GT, STDERR_FILENO));
    // Where a new thread may run, which the runtime asks when it starts one.
    allow(SCMP_SYS(sched_getaffinity));
#endif
    if (result == 0) result = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return result == 0 ? std::string() : Failed("the seccomp filter cannot be loaded", -result);
}

// The filter of a worker that opens nothing: made before the first filter is loaded, so that loading it
// later calls nothing but the load itself. Every way to open a file by its name kills the process.
scmp_filter_ctx& HandedFilesFilter()
{
    static scmp_filter_ctx filter = nullptr;
    return filter;
}

std::string PrepareHandedFilesFilter()
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return "seccomp cannot be set up";
    // No new privileges is set already; setting it again would be a call the first filter refuses.
    int result = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 0);
    for (int call : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat), SCMP_SYS(open_by_handle_at)}) {
        if (result == 0) result = ::seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, call, 0);
    }
    if (result != 0) {
        ::seccomp_release(filter);
        return Failed("the picture filter cannot be made", -result);
    }
    HandedFilesFilter() = filter;
    return {};
}

// Landlock's file-system rights by the version of its interface that brought them: every one the kernel
// knows is handled, so that only what a rule grants is allowed.
std::uint64_t HandledFileRights(long abi)
{
    std::uint64_t rights = (std::uint64_t{1} << 13) - 1;  // version 1: execute to make symbolic links
    if (abi >= 2) rights |= std::uint64_t{1} << 13;        // refer
    if (abi >= 3) rights |= std::uint64_t{1} << 14;        // truncate
    if (abi >= 5) rights |= std::uint64_t{1} << 15;        // ioctl on devices
    return rights;
}

}  // namespace

std::string Confine(pid_t host, const WorkerLimits& limits)
{
    // Dies with its host, and never runs on when the host ended before this was set.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return Failed("the end with the host cannot be set", errno);
    if (::getppid() != host) return "the host has ended";

    // A second more of hard limit, so that the soft one ends the process with SIGXCPU, which says why.
    if (!SetLimit(RLIMIT_CPU, limits.seconds, 1)) return Failed("the time limit cannot be set", errno);
#ifndef ZOLT_ADDRESS_SANITIZER
    if (!SetLimit(RLIMIT_AS, limits.memory_bytes)) return Failed("the memory limit cannot be set", errno);
#endif
    if (!SetLimit(RLIMIT_NOFILE, limits.open_files)) return Failed("the open-file limit cannot be set", errno);
    if (!SetLimit(RLIMIT_CORE, 0)) return Failed("the core file limit cannot be set", errno);
    const std::string capabilities = DropCapabilities();
    if (!capabilities.empty()) return capabilities;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("new privileges cannot be refused", errno);
    const std::string prepared = PrepareHandedFilesFilter();
    if (!prepared.empty()) return prepared;
    return LoadFilter();
}

std::string ConfineToHandedFiles()
{
    bool landlocked = false;
    const std::string problem = ConfineReadingTo(-1, landlocked);
    if (!problem.empty()) return problem;
    scmp_filter_ctx& filter = HandedFilesFilter();
    if (filter == nullptr) return "the picture filter was not made";
    const int result = ::seccomp_load(filter);
    ::seccomp_release(filter);
    filter = nullptr;
    return result == 0 ? std::string() : Failed("the picture filter cannot be loaded", -result);
}

std::string ConfineReadingTo(int folder, bool& landlocked)
{
    landlocked = false;
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return {};
    // Only the first field: every version of the interface takes it.
    const std::uint64_t handled = HandledFileRights(abi);
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0));
    if (ruleset < 0) return Failed("the Landlock ruleset cannot be made", errno);
    landlock_path_beneath_attr below{};
    below.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    below.parent_fd = folder;
    std::string problem;
    // Without a folder the ruleset grants nothing.
    if (folder >= 0 && ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &below, 0) != 0) {
        problem = Failed("the model's folder cannot be given to Landlock", errno);
    } else if (::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        problem = Failed("Landlock cannot be applied", errno);
    }
    ::close(ruleset);
    landlocked = problem.empty();
    return problem;
}

}  // namespace zolt::worker
