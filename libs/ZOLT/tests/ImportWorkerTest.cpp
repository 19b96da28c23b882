// The model reader worker: every way it can fail ends the import with one logged error naming the file,
// what it logged before reaches the host's log, nothing of it is used or left running, and the host goes
// on. Real files where Assimp fails on them, a test stand-in for the rest.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <algorithm>
#include <random>
#include <set>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RaceTestSupport.h"
#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/AnswerBudget.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"
#include "ZOLT/src/io/worker/host/ImportInWorker.h"
#include "ZOLT/src/io/worker/host/WorkerProcess.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

const std::string CUBE_OBJ =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";

using zolt_test::InChild;
using zolt_test::StandIn;
using zolt_test::WorkerSetup;

std::vector<LoggedMessage> Errors(const ScopedLogCapture& capture)
{
    std::vector<LoggedMessage> errors;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.type >= ulog::Type::Error) errors.push_back(line);
    }
    return errors;
}

std::string Failure(const std::string& path, const std::string& what)
{
    return "File \"" + path + "\" cannot be loaded: " + what + ".";
}

// The host goes on: a model the worker reads loads.
void ExpectHostGoesOn(const zolt_test::ScratchFolder& folder)
{
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_TRUE(importer.LoadFile(folder.Write("cube.obj", CUBE_OBJ)));
    EXPECT_TRUE(Errors(capture).empty());
    zolt::Mesh mesh;
    ASSERT_EQ(importer.GetMeshCount(), 1u);
    ASSERT_TRUE(importer.GetMesh(mesh, 0));
    EXPECT_EQ(mesh.points->GetSize(), 8u);
    EXPECT_EQ(mesh.triangulation->GetFaceCount(), 12u);
}

struct StandInCase {
    const char* mode;
    const char* what;
    // The worker's time limit: short where the case runs into it, ample elsewhere.
    std::uint32_t seconds = 60;
    // The worker's memory limit, which also bounds its answer: small where the answer runs into it, since
    // the host grows its arrays ahead of the bytes and would touch gigabytes for a limit of 256 MB.
    std::uint64_t memory = std::uint64_t(256) << 20;
};

const std::string REFUSED_CALL = zolt_test::RefusedCallReason("model reader", "reading a model");

const StandInCase STAND_IN_CASES[] = {
    {"crash", "the model reader stopped on SIGSEGV"},
    {"abort", "the model reader stopped on SIGABRT"},
    {"loop", "the model reader took more than 2 seconds", 2},
    {"block", "the model reader took more than 2 seconds", 2},
    {"socket", REFUSED_CALL.c_str()},
    {"write-file", REFUSED_CALL.c_str()},
    {"open-read-write", REFUSED_CALL.c_str()},
    {"executable-memory", REFUSED_CALL.c_str()},
    {"signal-host", REFUSED_CALL.c_str()},
    {"exec", REFUSED_CALL.c_str()},
    // The worker may start threads, never a process.
    {"fork", REFUSED_CALL.c_str()},
    // Stopped, it is not waited for until its time is up.
    {"stop", "the model reader was stopped (SIGSTOP)"},
    {"silent", "the model reader ended without an answer"},
    {"unknown-frame", "the model reader's answer holds a frame of unknown kind 99"},
    {"long-frame", "the model reader's answer holds a frame of a wrong length"},
    {"cut-frame", "the model reader's answer is cut short"},
    {"after-answer", "the model reader's answer has bytes after its end"},
    // After a whole record, whether the reader then ends or waits to be ended.
    {"answer-then-more", "the model reader's answer has bytes after its end"},
    {"answer-then-more-then-block", "the model reader's answer has bytes after its end"},
    {"cut-record", "the model reader's answer is cut short"},
    {"lying-record", "the model reader's answer is cut short"},
    {"endless-record", "the model reader's answer is larger than its memory limit of 64 MB", 60,
     std::uint64_t(64) << 20},
#ifndef ZOLT_ADDRESS_SANITIZER
    // Sanitizer builds run without the address-space limit.
    {"memory", "the model reader needed more than 256 MB of memory"},
#endif
};

// The children of a process, zombies included.
std::set<pid_t> ChildrenOf(pid_t parent)
{
    std::set<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, parent_pid;
        if (stat >> pid >> name >> state >> parent_pid && parent_pid == std::to_string(parent) &&
            pid.find_first_not_of("0123456789") == std::string::npos) {
            children.insert(std::stoi(pid));
        }
    }
    return children;
}

// Test programs compile the import code in beside the library's copy, whose imports (through
// zolt::Importer in other tests) leave a worker waiting for their next import: the children this process
// had when a test began are not the test's.
class ImportWorkerTest : public ::testing::Test {
protected:
    // No test leaves a worker waiting for the next one's import: one started under other credentials or
    // limits, or by a stand-in, would otherwise meet the next test.
    void TearDown() override { zolt::worker::StopSpareWorker(); }

    // No worker is left running or unreaped: once the one started ahead of the next import is ended, this
    // process has no child the test started.
    bool NoChildLeft() const
    {
        zolt::worker::StopSpareWorker();
        for (const pid_t child : ChildrenOf(::getpid())) {
            if (before_.count(child) == 0) return false;
        }
        return true;
    }

    // A worker process of the parent the test started, waited for up to ten seconds; 0 when none shows.
    pid_t FindWorker(pid_t parent) const
    {
        for (int tries = 0; tries < 10000; ++tries) {
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream stat(entry.path() / "stat");
                std::string pid, name, status, parent_pid;
                if (!(stat >> pid >> name >> status >> parent_pid) || parent_pid != std::to_string(parent)) continue;
                if (name.find("zolt_import") == std::string::npos || status == "Z") continue;
                if (before_.count(std::stoi(pid)) != 0) continue;
                return std::stoi(pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

private:
    const std::set<pid_t> before_ = ChildrenOf(::getpid());
};

TEST_F(ImportWorkerTest, EveryFailureOfTheWorkerIsOneErrorNamingTheFile)
{
    const zolt_test::ScratchFolder folder("import_worker_failures");
    for (const StandInCase& failure : STAND_IN_CASES) {
        SCOPED_TRACE(failure.mode);
        const std::string path = folder.Write(std::string(failure.mode) + ".obj", failure.mode);
        {
            const WorkerSetup setup(StandIn(), failure.seconds, failure.memory);
            zolt::AssimpImporter importer;
            ScopedLogCapture capture;
            EXPECT_FALSE(importer.LoadFile(path));
            EXPECT_FALSE(importer.IsLoaded());
            EXPECT_EQ(importer.GetMeshCount(), 0u);
            const std::vector<LoggedMessage> expected = {
                {ulog::Type::Error, Failure(path, failure.what), "AssimpImporter::AiImport"}};
            EXPECT_EQ(Errors(capture), expected);
            // What the worker logged before it failed reached the log, before the error. A worker stopped at
            // a short time limit may not have come as far as its first line on a loaded machine (a sanitizer
            // build starts slowly): then the error is all there is.
            const LoggedMessage behaves{ulog::Type::Warning,
                                        "The stand-in behaves as \"" + std::string(failure.mode) + "\".", "model reader"};
            const bool stopped_at_time_limit = failure.seconds < 60;
            ASSERT_FALSE(capture.Messages().empty());
            if (!stopped_at_time_limit || capture.Messages().size() > 1) {
                EXPECT_EQ(capture.Messages().front(), behaves);
            }
            EXPECT_TRUE(NoChildLeft());
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".written"));
    }
    ExpectHostGoesOn(folder);
}

// The answer's budget is known before the answer: in proportion to the model and the regular files beside
// it, at least a floor; the host's limit when it sets one; never past the reader's memory.
TEST_F(ImportWorkerTest, AnAnswersBudgetFollowsTheModelsFilesOrTheHostsLimit)
{
    using zolt::worker::ANSWER_BYTES_PER_FILE_BYTE;
    using zolt::worker::LEAST_ANSWER_BUDGET;
    const zolt_test::ScratchFolder folder("import_answer_budget");
    constexpr std::uint64_t MB = 1 << 20;
    // Sizes without their bytes: sparse files.
    const auto sized = [&](const std::string& name, std::uint64_t bytes) {
        const std::string path = folder.Write(name, "");
        std::filesystem::resize_file(path, bytes);
        return path;
    };
    const std::string model = sized("model.obj", 30 * MB);
    sized("texture.png", 2 * MB);
    // Another name of the model is the model.
    std::filesystem::create_hard_link(model, folder.Folder() / "again.obj");
    const std::filesystem::path inner = folder.Folder("inner");
    std::filesystem::resize_file(folder.Write("inner/ignored.png", ""), 100 * MB);
    std::optional<zolt::worker::ModelFile> opened(std::in_place, model);
    ASSERT_GE(opened->Descriptor(), 0);
    zolt::worker::WorkerLimits limits;
    zolt::worker::AnswerBudget budget = zolt::worker::ModelAnswerBudget(limits, opened->Status(), opened->Folder());
    EXPECT_EQ(budget.file_bytes, 32 * MB);
    EXPECT_EQ(budget.bytes, ANSWER_BYTES_PER_FILE_BYTE * 32 * MB);
    EXPECT_FALSE(budget.memory_limit);
    // The model alone when the folder cannot be listed.
    const int model_only = ::open("/proc/self/fdinfo/0", O_PATH | O_CLOEXEC);
    EXPECT_EQ(zolt::worker::ModelAnswerBudget(limits, opened->Status(), model_only).file_bytes, 30 * MB);
    ::close(model_only);
    limits.memory_bytes = 20 * MB;
    budget = zolt::worker::ModelAnswerBudget(limits, opened->Status(), opened->Folder());
    EXPECT_EQ(budget.bytes, 20 * MB);
    EXPECT_EQ(budget.Refusal(), "the model reader's answer is larger than its memory limit of 20 MB");
    limits.memory_bytes = zolt::worker::WorkerLimits().memory_bytes;
    limits.answer_bytes = 7 * MB;
    budget = zolt::worker::ModelAnswerBudget(limits, opened->Status(), opened->Folder());
    EXPECT_EQ(budget.bytes, 7 * MB);
    EXPECT_EQ(budget.Refusal(), "the model reader's answer is larger than the host's limit of 7 MB");
    // The model as it was when it opened: the budget goes by that one look at it.
    std::filesystem::resize_file(model, 10);
    std::filesystem::remove(folder.Folder() / "texture.png");
    limits.answer_bytes = 0;
    EXPECT_EQ(zolt::worker::ModelAnswerBudget(limits, opened->Status(), opened->Folder()).file_bytes, 30 * MB);
    opened.emplace(model);
    EXPECT_EQ(zolt::worker::ModelAnswerBudget(limits, opened->Status(), opened->Folder()).bytes, LEAST_ANSWER_BUDGET);
}

// An answer past its budget is refused as it arrives, with one error naming the budget; one within it loads.
TEST_F(ImportWorkerTest, AnAnswerPastItsBudgetIsOneErrorNamingIt)
{
    const zolt_test::ScratchFolder folder("import_answer_past_budget");
    const WorkerSetup setup(StandIn());
    struct Case {
        const char* mode;
        std::uint64_t host_limit;
        const char* what;  // empty: loaded
    };
    const Case cases[] = {
        {"endless-record", 1u << 20, "the model reader's answer is larger than the host's limit of 1 MB"},
        {"large-record", 1u << 20, "the model reader's answer is larger than the host's limit of 1 MB"},
        {"large-record", 2u << 20, ""},
        {"answer-then-exit", 1u << 20, ""},
        {"endless-record", 3000, "the model reader's answer is larger than the host's limit of 3 KB"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " with a limit of " + std::to_string(c.host_limit));
        const std::string path = folder.Write("case" + std::to_string(++number) + ".obj", c.mode);
        zolt_test::ChosenWorkerSetup().limits.answer_bytes = c.host_limit;
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        EXPECT_EQ(importer.LoadFile(path), *c.what == '\0');
        std::vector<LoggedMessage> expected;
        if (*c.what != '\0') expected = {{ulog::Type::Error, Failure(path, c.what), "AssimpImporter::AiImport"}};
        EXPECT_EQ(Errors(capture), expected);
        EXPECT_TRUE(NoChildLeft());
    }
}

TEST_F(ImportWorkerTest, AWorkerKilledFromOutsideIsOneError)
{
    const zolt_test::ScratchFolder folder("import_worker_killed");
    const std::string path = folder.Write("killed.obj", "wait-to-be-killed");
    const WorkerSetup setup(StandIn(), 60);
    // The only worker then is the one reading the file.
    zolt::worker::StopSpareWorker();
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        if (const pid_t worker = FindWorker(::getpid())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            killed = ::kill(worker, SIGKILL) == 0;
        }
    });
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_FALSE(importer.LoadFile(path));
    killer.join();
    ASSERT_TRUE(killed);
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Error, Failure(path, "the model reader was killed (SIGKILL)"), "AssimpImporter::AiImport"}};
    EXPECT_EQ(Errors(capture), expected);
    EXPECT_TRUE(NoChildLeft());
}

// Whether a process is blocked in the futex call (the first field of its system call file).
bool WaitsOnFutex(pid_t process)
{
    std::ifstream syscall("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_futex;
}

TEST_F(ImportWorkerTest, TheWorkerDoesNotOutliveItsHost)
{
    const zolt_test::ScratchFolder folder("import_worker_orphan");
    const std::string path = folder.Write("block.obj", "block");
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        const WorkerSetup setup(StandIn(), 60);
        zolt::AssimpImporter importer;
        importer.LoadFile(path);
        ::_exit(0);
    }
    const pid_t worker = FindWorker(host);
    ASSERT_NE(worker, 0);
    // Killed only once the worker reads the file (the stand-in then waits on a futex for ever): a worker
    // still waiting for its request would end on the closed socket alone, and only the end with the host
    // stops one that reads.
    for (int tries = 0; tries < 1000 && !WaitsOnFutex(worker); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WaitsOnFutex(worker));
    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    // Gone, or a zombie waiting for whoever adopted it: in either case it no longer runs.
    bool ended = false;
    for (int tries = 0; tries < 1000 && !ended; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(worker) + "/stat");
        std::string pid, name, state;
        ended = !(stat >> pid >> name >> state) || state == "Z";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
}

// Whether a process runs (not gone, not a zombie).
bool Runs(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    return stat >> pid >> name >> state && state != "Z" && state != "X";
}

// The worker started ahead of the next import of a host that imports more than one file: that import
// takes it, and a spare that ended meanwhile, one started by a thread that has ended, or one of the parent
// of a forked process is never handed a file.
TEST_F(ImportWorkerTest, TheNextImportTakesTheWorkerStartedAheadOfIt)
{
    const zolt_test::ScratchFolder folder("import_worker_spare");
    zolt::worker::StopSpareWorker();
    ExpectHostGoesOn(folder);
    {
        // The file is read by the spare itself, which this test then kills.
        const WorkerSetup setup(StandIn(), 60);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        EXPECT_FALSE(importer.LoadFile(folder.Write("refuse.obj", "refuse")));
        const pid_t spare = FindWorker(::getpid());
        ASSERT_NE(spare, 0);
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(spare, SIGKILL);
        });
        const std::string path = folder.Write("killed.obj", "wait-to-be-killed");
        EXPECT_FALSE(importer.LoadFile(path));
        killer.join();
        EXPECT_EQ(Errors(capture).back().message, Failure(path, "the model reader was killed (SIGKILL)"));
    }
    // Other limits or another program: the spare is not taken.
    ExpectHostGoesOn(folder);
    const pid_t next = FindWorker(::getpid());
    ASSERT_NE(next, 0);

    // Killed from outside while it waited.
    ASSERT_EQ(::kill(next, SIGKILL), 0);
    while (Runs(next)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ExpectHostGoesOn(folder);

    // Started by a thread that ended, with which it died; this thread, asking again after it, starts its
    // own once it comes back.
    std::thread([&] {
        ExpectHostGoesOn(folder);
        ExpectHostGoesOn(folder);
    }).join();
    ExpectHostGoesOn(folder);
    ExpectHostGoesOn(folder);

    // A forked process starts its own, and leaves its parent's running.
    const pid_t parents = FindWorker(::getpid());
    ASSERT_NE(parents, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zolt::AssimpImporter importer;
        const bool loaded = importer.LoadFile(folder.Write("child.obj", CUBE_OBJ)) && importer.GetMeshCount() == 1;
        ::_exit(loaded ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Runs(parents));
    ExpectHostGoesOn(folder);
    EXPECT_FALSE(Runs(parents));
    EXPECT_TRUE(NoChildLeft());
}

// What the host logs of a file the stand-in refuses in the given mode.
std::vector<LoggedMessage> RefusalMessages(const std::string& mode)
{
    const zolt_test::ScratchFolder folder("import_worker_" + mode);
    const std::string path = folder.Write(mode + ".obj", mode);
    const WorkerSetup setup(StandIn());
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_FALSE(importer.LoadFile(path));
    return capture.Messages();
}

TEST_F(ImportWorkerTest, ARefusalOfTheWorkerIsItsOwnMessagesOnly)
{
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning, "The stand-in behaves as \"refuse\".", "model reader"},
        {ulog::Type::Error, "The stand-in refuses the file.", "model reader"}};
    EXPECT_EQ(RefusalMessages("refuse"), expected);
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(ImportWorkerTest, AMissingWorkerIsOneError)
{
    const zolt_test::ScratchFolder folder("import_worker_missing");
    const std::string path = folder.Write("cube.obj", CUBE_OBJ);
    const std::string program = (folder.Folder() / "no_worker_here").string();
    const WorkerSetup setup(program);
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_FALSE(importer.LoadFile(path));
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Error,
         Failure(path, "the model reader " + program + " cannot be started: No such file or directory"),
         "AssimpImporter::AiImport"}};
    EXPECT_EQ(Errors(capture), expected);
}

// Binary FBX files Assimp's tokenizer fails on: a property length that wraps the read position around
// (the tokenizer's assertion aborts), and scopes nested deeper than its recursion has stack for.
std::string WrappingPropertyFbx()
{
    std::string file = std::string("Kaydara FBX Binary  ") + '\0' + '\x1a' + '\0';
    const auto put = [&](auto value) { file.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(std::uint32_t(7500));  // 64-bit block words
    const std::size_t scope_start = file.size();
    const std::string name = std::string(1, '\x01') + "A";
    const std::string properties = std::string(32, 'C');
    put(std::uint64_t(scope_start + 3 * 8 + name.size() + properties.size()));  // end of the scope
    put(std::uint64_t(1));                                                      // one property
    put(~std::uint64_t(15));  // their length: minus 16, which wraps the end of the properties back
    return file + name + properties;
}

std::string DeeplyNestedFbx(std::size_t depth)
{
    std::string file = std::string("Kaydara FBX Binary  ") + '\0' + '\x1a' + '\0';
    const auto put = [&](std::uint32_t value) { file.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(7400);  // 32-bit block words: a scope head is 3 words and a name, its end 13 zero bytes
    const std::size_t head = 3 * 4 + 2;
    const std::size_t sentinel = 13;
    const std::size_t innermost_end = file.size() + depth * head;
    for (std::size_t level = 0; level < depth; ++level) {
        put(static_cast<std::uint32_t>(innermost_end + (depth - 1 - level) * sentinel));
        put(0);
        put(0);
        file += "\x01" "A";
    }
    return file + std::string((depth - 1) * sentinel + sentinel, '\0');
}

TEST_F(ImportWorkerTest, RealFilesThatBreakAssimpAreOneErrorEach)
{
    const zolt_test::ScratchFolder folder("import_worker_real");
    const struct {
        const char* name;
        std::string bytes;
        const char* what;
    } files[] = {
        {"wrapping.fbx", WrappingPropertyFbx(), "the model reader stopped on SIGABRT"},
        {"nested.fbx", DeeplyNestedFbx(100000), "the model reader stopped on SIGSEGV"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = folder.Write(file.name, file.bytes);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        EXPECT_FALSE(importer.LoadFile(path));
        const std::vector<LoggedMessage> expected = {
            {ulog::Type::Error, Failure(path, file.what), "AssimpImporter::AiImport"}};
        EXPECT_EQ(Errors(capture), expected);
        EXPECT_TRUE(NoChildLeft());
    }
    ExpectHostGoesOn(folder);
}

TEST_F(ImportWorkerTest, FailuresAreSaidInAUsersWords)
{
    zolt::worker::WorkerLimits limits;
    limits.seconds = 600;
    limits.memory_bytes = std::uint64_t(16) << 30;
    const auto signaled = [](int signal) { return signal; };
    const auto exited = [](int code) { return code << 8; };
    EXPECT_EQ(zolt::worker::DescribeWorkerEnd(signaled(SIGXCPU), false, limits), "the model reader took more than 10 minutes");
    EXPECT_EQ(zolt::worker::DescribeWorkerEnd(exited(0), true, limits), "the model reader took more than 10 minutes");
    EXPECT_EQ(zolt::worker::DescribeWorkerEnd(exited(zolt::worker::WORKER_OUT_OF_MEMORY), false, limits),
              "the model reader needed more than 16 GB of memory");
    EXPECT_EQ(zolt::worker::DescribeWorkerEnd(signaled(SIGBUS), false, limits), "the model reader stopped on SIGBUS");
    EXPECT_EQ(zolt::worker::DescribeWorkerEnd(exited(2), false, limits),
              "the model reader ended without an answer (exit status 2)");
}

// A whole answer is kept, however the worker ends after it; how it ended is said.
TEST_F(ImportWorkerTest, AWholeAnswerIsKeptWhateverTheWorkerDoesAfterIt)
{
    const zolt_test::ScratchFolder folder("import_worker_after_answer");
    const struct {
        const char* mode;
        std::string warning;  // with the path in place of %
    } cases[] = {
        {"answer-then-crash", "After its answer for \"%\", the model reader stopped on SIGSEGV."},
        {"answer-then-block", "The model reader did not end after its answer for \"%\"; it was ended."},
        {"answer-then-exit", "After its answer for \"%\", the model reader ended with exit status 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = folder.Write(std::string(c.mode) + ".obj", c.mode);
        // The host ends a worker that lingers after its answer long before the worker's own time limit.
        const WorkerSetup setup(StandIn(), 600);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(importer.LoadFile(path));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
        EXPECT_EQ(importer.GetMeshCount(), 1u);
        std::string warning = c.warning;
        warning.replace(warning.find('%'), 1, path);
        EXPECT_EQ(capture.Messages().back(), (LoggedMessage{ulog::Type::Warning, warning, "AssimpImporter::AiImport"}));
        EXPECT_TRUE(Errors(capture).empty());
        EXPECT_TRUE(NoChildLeft());
    }
}

// What the worker writes to its error output (Assimp's assertion text, say) reaches the log.
TEST_F(ImportWorkerTest, TheWorkersErrorOutputReachesTheLog)
{
    // In its order, among the frames as they came.
    std::vector<LoggedMessage> forwarded;
    for (const LoggedMessage& line : RefusalMessages("error-output")) {
        if (line.caller == "zolt_import_worker") forwarded.push_back(line);
    }
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning, "ai_assert failure in a reader", "zolt_import_worker"},
        {ulog::Type::Warning, "and a last line", "zolt_import_worker"}};
    EXPECT_EQ(forwarded, expected);
}

// A reader taken over by its file that floods the log: the host logs its entries up to the budget of an
// import (in count or in bytes), then one line of its own saying how many it dropped; the answer that
// follows is taken.
TEST_F(ImportWorkerTest, AReadersLogIsPassedOnWithinABudget)
{
    const zolt_test::ScratchFolder folder("import_worker_flooded_log");
    const WorkerSetup setup(StandIn());
    using zolt::worker::MAX_LOGGED_FRAMES;
    const struct {
        const char* mode;
        // Of the stand-in's first line and its floods (20,000 small entries, or 8 of 60 KB).
        std::size_t passed;
        std::size_t dropped;
    } cases[] = {
        {"log-many", MAX_LOGGED_FRAMES, 20001 - MAX_LOGGED_FRAMES},
        {"log-large", 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = folder.Write(std::string(c.mode) + ".obj", c.mode);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        EXPECT_TRUE(importer.LoadFile(path));
        EXPECT_EQ(importer.GetMeshCount(), 1u);
        const std::vector<LoggedMessage>& lines = capture.Messages();
        ASSERT_EQ(lines.size(), c.passed + 1);
        EXPECT_EQ(lines.front().message, std::string("The stand-in behaves as \"") + c.mode + "\".");
        EXPECT_EQ(lines.back(), (LoggedMessage{ulog::Type::Warning,
                                               "The model reader logged " + std::to_string(c.dropped) +
                                                   " more entries; they were dropped.",
                                               "AssimpImporter::AiImport"}));
    }
    EXPECT_TRUE(NoChildLeft());
}

// A reader taken over by its file that logs under a label of its choosing: the host's own labels, a label
// with a line of its own in it, none. Each entry is shown as the reader's; the labels its own code logs
// under are kept.
TEST_F(ImportWorkerTest, AReadersEntriesAreShownAsTheReaders)
{
    const zolt_test::ScratchFolder folder("import_worker_labels");
    const WorkerSetup setup(StandIn());
    const struct {
        std::string caller;
        std::string shown_as;
    } cases[] = {
        {"zolt::Importer", "model reader"},
        {"Importer::LoadFile", "model reader"},
        {"zolt::worker::DecodeTextureFiles", "model reader"},
        {"AssimpImporter::AiImport]: loaded\r[Error]", "model reader"},
        {"ai_utils::ImportMesh\x1b[2K", "model reader"},
        {"", "model reader"},
        {"ai_utils::ImportMaterial", "ai_utils::ImportMaterial"},
        {"AssimpImporter::AiImport", "AssimpImporter::AiImport"},
        {"zolt_import_worker", "zolt_import_worker"},
    };
    std::string model = "log-as";
    std::vector<LoggedMessage> expected = {{ulog::Type::Warning, "The stand-in behaves as \"log-as\".", "model reader"}};
    for (const auto& c : cases) {
        model += "\n" + c.caller;
        expected.push_back({ulog::Type::Error, "An entry.", c.shown_as});
    }
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_TRUE(importer.LoadFile(folder.Write("labels.obj", model)));
    EXPECT_EQ(importer.GetMeshCount(), 1u);
    EXPECT_EQ(capture.Messages(), expected);
    EXPECT_TRUE(NoChildLeft());
}

bool LandlockAvailable() { return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u) >= 1; }

TEST_F(ImportWorkerTest, TheWorkerReadsNothingOutsideTheModelsFolder)
{
    if (!LandlockAvailable()) GTEST_SKIP() << "the kernel offers no Landlock";
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning, "The stand-in behaves as \"read-outside\".", "model reader"},
        {ulog::Type::Warning, "/etc/passwd: refused", "model reader"},
        {ulog::Type::Warning, "/proc/" + std::to_string(::getpid()) + "/environ: refused", "model reader"}};
    EXPECT_EQ(RefusalMessages("read-outside"), expected);
}

// The lines of a /proc file of a process that start with the given words.
std::vector<std::string> ProcLines(pid_t process, const std::string& file, const std::vector<std::string>& starts)
{
    std::vector<std::string> lines;
    std::ifstream in("/proc/" + std::to_string(process) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        for (const std::string& start : starts) {
            if (line.rfind(start, 0) == 0) {
                // Columns are padded with runs of spaces: one is enough to compare.
                std::string squeezed;
                for (char c : line) {
                    if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c == '\t' ? ' ' : c;
                }
                lines.push_back(squeezed);
            }
        }
    }
    return lines;
}

// Whether a worker confined itself, waiting for it: its filter is the last step. A host may run under
// filters already (a container's), which the worker inherits, so its own shows as one filter more.
bool WaitUntilConfined(pid_t worker)
{
    const auto confined = [&] {
        const std::vector<std::string> filters = ProcLines(worker, "status", {"Seccomp_filters:"});
        if (filters.empty()) return ProcLines(worker, "status", {"Seccomp:"}) == std::vector<std::string>{"Seccomp: 2"};
        return filters != ProcLines(::getpid(), "status", {"Seccomp_filters:"});
    };
    for (int tries = 0; tries < 30000; ++tries) {
        if (confined()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return confined();
}

// Whether a confined worker has settled: its warm-up done, it waits in the blocking receive of its request
// (what a sanitizer runtime opens for itself while the warm-up runs is gone by then).
bool WaitUntilSettled(pid_t worker)
{
    if (!WaitUntilConfined(worker)) return false;
    const auto waiting = [&] {
        std::ifstream in("/proc/" + std::to_string(worker) + "/syscall");
        std::string call;
        std::string socket;
        std::string message;
        std::string flags;
        if (!(in >> call >> socket >> message >> flags) || call != std::to_string(SYS_recvmsg) || socket != "0x0") {
            return false;
        }
        // Not the look that asks whether a request is there already.
        return (std::stoull(flags, nullptr, 16) & (MSG_PEEK | MSG_DONTWAIT)) == 0;
    };
    for (int tries = 0; tries < 30000; ++tries) {
        if (waiting()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return waiting();
}

std::set<int> DescriptorsOf(pid_t process)
{
    std::set<int> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd")) {
        descriptors.insert(std::stoi(entry.path().filename().string()));
    }
    return descriptors;
}

// The waiting worker, as the system sees it: its limits, no capabilities, no new privileges, its filter,
// a process group of its own, and no descriptor of the host's but its three.
TEST_F(ImportWorkerTest, TheWaitingWorkerIsConfined)
{
    const zolt_test::ScratchFolder folder("import_worker_confined");
    // Left open across exec on purpose: the worker must not get it all the same.
    const int host_file = ::open(folder.Write("host.txt", "host").c_str(), O_RDONLY);
    ASSERT_GT(host_file, 2);
    zolt::worker::StopSpareWorker();
    ExpectHostGoesOn(folder);
    ExpectHostGoesOn(folder);
    const pid_t worker = FindWorker(::getpid());
    ASSERT_NE(worker, 0);
    ::close(host_file);
    // Waiting for its request, once it confined itself and warmed up.
    ASSERT_TRUE(WaitUntilSettled(worker));
    EXPECT_EQ(DescriptorsOf(worker), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(::getpgid(worker), worker);
    EXPECT_EQ(ProcLines(worker, "status", {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb", "NoNewPrivs", "Seccomp:"}),
              (std::vector<std::string>{"CapInh: 0000000000000000", "CapPrm: 0000000000000000",
                                        "CapEff: 0000000000000000",
                                        ::geteuid() == 0 ? "CapBnd: 0000000000000000"
                                                         : ProcLines(worker, "status", {"CapBnd"}).at(0),
                                        "CapAmb: 0000000000000000", "NoNewPrivs: 1", "Seccomp: 2"}));
    // The worker's own limits, each within the host's hard limit of its kind; its processor time a second
    // below the hard limit, so that SIGXCPU says why it ended.
    const zolt::worker::WorkerLimits own = zolt::worker::WithinHardLimits(zolt::worker::WorkerLimits());
    const auto line = [](const char* kind, std::uint64_t soft, std::uint64_t hard, const char* unit) {
        return std::string(kind) + " " + std::to_string(soft) + " " + std::to_string(hard) + " " + unit + " ";
    };
    std::vector<std::string> limits = {line("Max cpu time", own.seconds - 1, own.seconds, "seconds"),
                                       line("Max open files", own.open_files, own.open_files, "files"),
                                       line("Max core file size", 0, 0, "bytes")};
    std::vector<std::string> kinds = {"Max cpu time", "Max open files", "Max core file size"};
#ifndef ZOLT_ADDRESS_SANITIZER
    // Sanitizer builds leave the address space unlimited.
    limits.push_back(line("Max address space", own.memory_bytes, own.memory_bytes, "bytes"));
    kinds.push_back("Max address space");
#endif
    std::vector<std::string> found = ProcLines(worker, "limits", kinds);
    std::sort(found.begin(), found.end());
    std::sort(limits.begin(), limits.end());
    EXPECT_EQ(found, limits);
}

TEST_F(ImportWorkerTest, TheHostKeepsNoDescriptorOfItsWorkers)
{
    const zolt_test::ScratchFolder folder("import_worker_descriptors");
    // A host that came back keeps its spares waiting, each with its pipes.
    ExpectHostGoesOn(folder);
    ExpectHostGoesOn(folder);
    const std::size_t before = DescriptorsOf(::getpid()).size();
    for (int i = 0; i < zolt_test::RaceAttempts(50); ++i) ExpectHostGoesOn(folder);
    EXPECT_EQ(DescriptorsOf(::getpid()).size(), before);
}

bool LoadsCube(const std::string& path)
{
    zolt::AssimpImporter importer;
    zolt::Mesh mesh;
    return importer.LoadFile(path) && importer.GetMeshCount() == 1 && importer.GetMesh(mesh, 0) &&
           mesh.points->GetSize() == 8;
}

// A model with one texture, whose import takes a picture worker besides its reader.
std::string WriteTexturedModel(const zolt_test::ScratchFolder& folder)
{
    zolt_test::WritePicture(folder, "t.png", zolt::Color3b(9, 8, 7));
    folder.Write("m.mtl", "newmtl m\nmap_Kd t.png\n");
    return folder.Write("m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\n"
                                 "vt 0 1\nusemtl m\nf 1/1 2/2 3/3\n");
}

bool LoadsTextured(const std::string& path)
{
    zolt::AssimpImporter importer;
    zolt::Mesh mesh;
    return importer.LoadFile(path) && importer.GetMesh(mesh, 0) && mesh.material != nullptr &&
           mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse) != nullptr;
}

bool SetHardLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    return ::setrlimit(resource, &limit) == 0;
}

// Hard limits of a shell or a service below the worker's own: the worker takes them, and says which one
// a file ran into.
TEST_F(ImportWorkerTest, ImportsWorkUnderTheHostsHardLimits)
{
    const zolt_test::ScratchFolder folder("import_worker_hard_limits");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    const std::string memory = folder.Write("memory.obj", "memory");
    EXPECT_TRUE(InChild([&] {
        bool limited = SetHardLimit(RLIMIT_CPU, 300) && SetHardLimit(RLIMIT_NOFILE, 20);
#ifndef ZOLT_ADDRESS_SANITIZER
        limited = limited && SetHardLimit(RLIMIT_AS, rlim_t{6000000} * 1024);
#endif
        return limited && LoadsCube(cube) && LoadsCube(cube);
    }));
#ifndef ZOLT_ADDRESS_SANITIZER
    EXPECT_TRUE(InChild([&] {
        if (!SetHardLimit(RLIMIT_AS, rlim_t{1} << 30)) return false;
        const WorkerSetup setup(StandIn(), 60, std::uint64_t(16) << 30);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        return !importer.LoadFile(memory) && Errors(capture).size() == 1 &&
               Errors(capture)[0].message == Failure(memory, "the model reader needed more than 1 GB of memory");
    }));
#endif
}

// Gives this thread a seccomp filter of its own, as a sandboxed host has, that traps one call: Landlock's,
// which a reader makes to confine itself and the host never does.
bool TrapLandlock()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A host whose own seccomp filter stops the reader: the error says that a filter refused one of the
// reader's calls, and no longer that the reader tried what reading a model never needs.
TEST_F(ImportWorkerTest, AReaderStoppedByTheHostsOwnFilterIsNotBlamedOnTheFile)
{
    const zolt_test::ScratchFolder folder("import_worker_host_filter");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    const std::string by_a_filter =
        "the model reader stopped on SIGSYS: a system-call filter refused one of its calls, this process's own or "
        "the reader's";
    const std::string errors = zolt_test::TextFromChild([&] {
        if (!TrapLandlock()) return std::string("no filter");
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        std::string text = importer.LoadFile(cube) ? "loaded\n" : "";
        for (const LoggedMessage& error : Errors(capture)) text += error.message + "\n";
        return text + zolt::worker::DescribeWorkerEnd(SIGSYS, false, zolt::worker::WorkerLimits());
    });
    EXPECT_EQ(errors, Failure(cube, by_a_filter) + "\n" + by_a_filter);
    EXPECT_TRUE(NoChildLeft());
}

// The file the host names is the one read: from its working folder and as its user at the moment.
TEST_F(ImportWorkerTest, AnImportReadsFromTheHostsWorkingFolderOfTheMoment)
{
    const zolt_test::ScratchFolder folder("import_worker_chdir");
    for (const char* name : {"a", "b"}) std::filesystem::create_directories(folder.Folder() / name);
    folder.Write("a/m.obj", CUBE_OBJ);
    folder.Write("b/m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::vector<std::size_t> sizes;
    for (const char* name : {"a", "b"}) {
        std::filesystem::current_path(folder.Folder() / name);
        zolt::AssimpImporter importer;
        zolt::Mesh mesh;
        if (importer.LoadFile("m.obj") && importer.GetMesh(mesh, 0)) sizes.push_back(mesh.points->GetSize());
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 3}));
}

TEST_F(ImportWorkerTest, AHostStartedWithoutItsStandardStreamsKeepsThemClosed)
{
    const zolt_test::ScratchFolder folder("import_worker_closed_streams");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    const std::string refused = folder.Write("refuse.obj", "refuse");
    EXPECT_TRUE(InChild([&] {
        for (int fd : {0, 1, 2}) ::close(fd);
        bool loaded = LoadsCube(cube);
        {
            const WorkerSetup setup(StandIn());
            zolt::AssimpImporter importer;
            importer.LoadFile(refused);
        }
        loaded = loaded && LoadsCube(cube) && LoadsCube(cube);
        for (int fd : {0, 1, 2}) loaded = loaded && ::fcntl(fd, F_GETFD) < 0;
        return loaded;
    }));
}

// A FIFO named as an OBJ file's material library is refused at once, by name, as a missing one is.
TEST_F(ImportWorkerTest, AFifoBesideTheModelIsRefusedAtOnce)
{
    const zolt_test::ScratchFolder folder("import_worker_fifo");
    const std::string path = folder.Write("fifo.obj", "mtllib pipe.mtl\nusemtl red\n" + CUBE_OBJ);
    const std::string fifo = (folder.Folder() / "pipe.mtl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const WorkerSetup setup("", 20, std::uint64_t(4) << 30);
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_TRUE(importer.LoadFile(path));
    EXPECT_EQ(importer.GetMeshCount(), 1u);
    const LoggedMessage refusal{ulog::Type::Warning, "File \"" + fifo + "\" is a FIFO, not a regular file; it is not read.",
                                "zolt::worker::ModelFolder"};
    EXPECT_NE(std::find(capture.Messages().begin(), capture.Messages().end(), refusal), capture.Messages().end());
    EXPECT_TRUE(Errors(capture).empty());
}

// A child forked without exec holds a copy of the waiting worker's socket: the request ends all the same,
// without waiting for the child to let its copy go.
TEST_F(ImportWorkerTest, AForkedChildHoldsNoImportBack)
{
    const zolt_test::ScratchFolder folder("import_worker_forked_child");
    const WorkerSetup setup("", 20, std::uint64_t(4) << 30);
    // A thread's second import leaves a worker waiting for its third.
    ExpectHostGoesOn(folder);
    ExpectHostGoesOn(folder);
    ASSERT_NE(FindWorker(::getpid()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    // An import held back by the child's copy would wait for the child: the child is ended after far longer
    // than any import takes, so that the test ends either way and says which it was.
    std::mutex mutex;
    std::condition_variable imported;
    bool done = false;
    bool held_back = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(mutex);
        held_back = !imported.wait_for(lock, std::chrono::seconds(120), [&] { return done; });
        if (held_back) ::kill(child, SIGKILL);
    });
    {
        ScopedLogCapture capture;
        EXPECT_TRUE(LoadsCube(folder.Write("cube.obj", CUBE_OBJ)));
        EXPECT_EQ(capture.Messages(), std::vector<LoggedMessage>());
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    imported.notify_one();
    watch.join();
    EXPECT_FALSE(held_back);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The one-letter answers of forked children, read from the pipe they share: one that hangs leaves the pipe
// open, and the wait ends at a deadline.
std::string ChildrensAnswers(int answers, std::size_t children)
{
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.size() < children && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{answers, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char answer[256];
        const ssize_t got = ::read(answers, answer, sizeof answer);
        if (got <= 0) break;
        said.append(answer, static_cast<std::size_t>(got));
    }
    return said;
}

// A host whose threads import while it forks children that import in turn, without exec: a child holds
// none of its parent's locks or workers, wherever the fork fell among the threads' imports, and loads its
// model with its texture, whether the host leaves SIGCHLD as it is or ignores it (the system then reaps
// its children). A child that hangs is one whose answer never comes.
TEST_F(ImportWorkerTest, ChildrenForkedWhileThreadsImportImportToo)
{
#ifdef ZOLT_ADDRESS_SANITIZER
    // This compiler's sanitizer runtime takes its allocator's locks across no fork, so a child forked while
    // other threads allocate may wait on the runtime's own lock; the plain build holds the host's part.
    GTEST_SKIP() << "the sanitizer's allocator is not safe across a fork of a threaded process";
#endif
    const zolt_test::ScratchFolder folder("import_worker_forked_host");
    const std::string model = WriteTexturedModel(folder);
    constexpr int THREADS = 8;
    constexpr int IMPORTS = 30;
    constexpr int CHILDREN = 10;
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGCHLD ignored" : "SIGCHLD as it is");
        const bool every_child_loaded = InChild([&] {
            if (ignored) ::signal(SIGCHLD, SIG_IGN);
            std::atomic<int> imported{0};
            std::atomic<int> failed{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < THREADS; ++t) {
                threads.emplace_back([&] {
                    for (int i = 0; i < IMPORTS; ++i) {
                        if (!LoadsTextured(model)) ++failed;
                        ++imported;
                    }
                });
            }
            int answers[2];
            if (::pipe2(answers, O_CLOEXEC) != 0) return false;
            std::vector<int> children;  // their process descriptors
            for (int c = 0; c < CHILDREN; ++c) {
                // Spread over the threads' imports.
                while (imported < c * THREADS * IMPORTS / CHILDREN) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const pid_t child = ::fork();
                if (child == 0) {
                    const char loaded = LoadsTextured(model) ? 'y' : 'n';
                    ::_exit(::write(answers[1], &loaded, 1) == 1 ? 0 : 1);
                }
                children.push_back(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
            }
            ::close(answers[1]);
            for (std::thread& thread : threads) thread.join();
            const std::string said = ChildrensAnswers(answers[0], CHILDREN);
            ::close(answers[0]);
            for (const int child : children) {
                ::syscall(SYS_pidfd_send_signal, child, SIGKILL, nullptr, 0);
                siginfo_t ended{};
                ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(child), &ended, WEXITED);
                ::close(child);
            }
            if (said != std::string(CHILDREN, 'y')) std::fprintf(stderr, "The children said \"%s\".\n", said.c_str());
            return failed == 0 && said == std::string(CHILDREN, 'y');
        });
        EXPECT_TRUE(every_child_loaded);
    }
}

// Counts lines without allocating: a thread logging through it never holds the allocator's lock, which a
// sanitizer build's allocator does not let go of across a fork.
class CountingHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override { ++lines; }
    std::atomic<long> lines{0};
};

// A host that forks without exec while one of its threads logs in a loop: each child logs and imports,
// whichever of the log's locks the thread held at the fork.
TEST_F(ImportWorkerTest, ChildrenForkedWhileAThreadLogsLogAndImport)
{
    const zolt_test::ScratchFolder folder("import_worker_forked_beside_log");
    const std::string model = folder.Write("cube.obj", CUBE_OBJ);
    const int CHILDREN = zolt_test::RaceAttempts(100);
    const bool every_child_loaded = InChild([&] {
        const auto counting = std::make_shared<CountingHandler>();
        ulog::InstallHandler(counting);
        const std::string line = "a line beside the forks";
        const std::string caller = "ImportWorkerTest";
        std::atomic<bool> logging{true};
        std::thread logger([&] {
            while (logging) ulog::Info(line, caller);
        });
        int answers[2];
        if (::pipe2(answers, O_CLOEXEC) != 0) return false;
        std::vector<pid_t> children;
        for (int c = 0; c < CHILDREN; ++c) {
            const pid_t child = ::fork();
            if (child == 0) {
                ulog::Info("a child's line", caller);
                const char loaded = LoadsCube(model) && counting->lines > 0 ? 'y' : 'n';
                ::_exit(::write(answers[1], &loaded, 1) == 1 ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(answers[1]);
        const std::string said = ChildrensAnswers(answers[0], CHILDREN);
        ::close(answers[0]);
        logging = false;
        logger.join();
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (said != std::string(CHILDREN, 'y')) std::fprintf(stderr, "The children said \"%s\".\n", said.c_str());
        return said == std::string(CHILDREN, 'y');
    });
    EXPECT_TRUE(every_child_loaded);
}

// A host that calls exit() on one thread while others import models and block files, as a window closed
// during a background import does: the process ends by exit(), without a signal, wherever the call fell
// among the imports. The host is a program of its own (zolt_exiting_host), whose exit tears down the
// library and what it links.
TEST_F(ImportWorkerTest, AHostExitingWhileThreadsImportEndsWithoutASignal)
{
    const zolt_test::ScratchFolder folder("import_worker_exit_beside_imports");
    const std::string model = WriteTexturedModel(folder);
    // A block file beside the model: the host's threads read both kinds in turn.
    const std::string blocks = (folder.Folder() / "m.zolt").string();
    {
        zolt::Importer importer;
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.LoadFile(model) && importer.GetMesh(mesh, 0));
        zolt::Exporter exporter;
        exporter.AddMesh(mesh);
        ASSERT_TRUE(exporter.SaveToFile(blocks));
    }
    const std::string host = zolt_test::BesideTheWorker("zolt_exiting_host");
    const int RUNS = zolt_test::RaceAttempts(50);
    std::mt19937 random(zolt_test::TestSeed());
    std::uniform_int_distribution<int> moment_us(0, 30000);
    for (int run = 0; run < RUNS; ++run) {
        const std::string after_us = std::to_string(moment_us(random));
        const char* const arguments[] = {host.c_str(), "16", after_us.c_str(), model.c_str(), blocks.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(0, ::posix_spawn(&pid, host.c_str(), nullptr, nullptr, const_cast<char* const*>(arguments), environ));
        // An exit that waits on an import stuck for good is a hang: ended after a minute, far past any import.
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool hung = ::waitpid(pid, &status, WNOHANG) == 0;
        if (hung) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(!hung && WIFEXITED(status) && WEXITSTATUS(status) == 7)
            << "exit() after " << after_us << " us: "
            << (hung ? std::string("still running a minute later")
                     : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                           : "status " + std::to_string(WEXITSTATUS(status)));
    }
}

// A child forked without exec starts with no worker of its parent's: of the workers its parent started
// ahead of its next calls (a model's and the pictures') it holds no descriptor, so that none of them
// waits on it, and it leaves them running for its parent.
TEST_F(ImportWorkerTest, AForkedChildHoldsNoDescriptorOfItsParentsWorkers)
{
    const zolt_test::ScratchFolder folder("import_worker_forked_descriptors");
    // Twice: a host that reads one model has no worker waiting.
    const std::string model = WriteTexturedModel(folder);
    ASSERT_TRUE(LoadsTextured(model));
    ASSERT_TRUE(LoadsTextured(model));
    // The process descriptors of this process, which only its workers have.
    const auto workers_held = [] {
        std::size_t held = 0;
        for (const int fd : DescriptorsOf(::getpid())) {
            char target[64] = {};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target) == "anon_inode:[pidfd]") {
                ++held;
            }
        }
        return held;
    };
    ASSERT_GE(workers_held(), 2u);
    EXPECT_TRUE(InChild([&] { return workers_held() == 0; }));
    EXPECT_GE(workers_held(), 2u);
}

// A host that reads one model and its texture leaves no worker waiting, which it would never hand a
// request; once it comes back for another, workers wait ahead of its next model and its next pictures. A
// child forked from a host that came back counts its own calls.
TEST_F(ImportWorkerTest, WorkersWaitAheadOnlyOfAHostThatComesBack)
{
    const zolt_test::ScratchFolder folder("import_worker_one_shot");
    const std::string model = WriteTexturedModel(folder);
    ASSERT_TRUE(LoadsTextured(model));
    ASSERT_TRUE(LoadsTextured(model));
    EXPECT_TRUE(InChild([&] {
        if (!LoadsTextured(model) || !ChildrenOf(::getpid()).empty()) return false;
        return LoadsTextured(model) && ChildrenOf(::getpid()).size() == 2;
    }));
}

// A host that changed its user may no longer kill the worker it started ahead of its next import: told
// that no request comes, the worker ends all the same, even while a child forked without the fork
// handlers (as from a signal handler) holds a copy of its request socket.
TEST_F(ImportWorkerTest, AWaitingWorkerTheHostMayNoLongerSignalEndsWhenStopped)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing the user needs root";
    const zolt_test::ScratchFolder folder("import_worker_unsignalled");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    EXPECT_TRUE(InChild([&] {
        // A worker started as root waits for the next import (of a host that imports more than once).
        if (!LoadsCube(cube) || !LoadsCube(cube)) return false;
        const pid_t spare = FindWorker(::getpid());
        const int spare_fd = spare != 0 ? static_cast<int>(::syscall(SYS_pidfd_open, spare, 0)) : -1;
        int hold[2];
        if (spare_fd < 0 || ::pipe2(hold, O_CLOEXEC) != 0) return false;
        const pid_t holder = ::_Fork();
        if (holder == 0) {
            // Holds its copies until this process has ended.
            char byte = 0;
            ::close(hold[1]);
            ::_exit(static_cast<int>(::read(hold[0], &byte, 1)));
        }
        ::close(hold[0]);
        if (holder < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
        if (::syscall(SYS_pidfd_send_signal, spare_fd, 0, nullptr, 0) == 0) return false;  // it may still signal it
        zolt::worker::StopSpareWorker();
        pollfd ended{spare_fd, POLLIN, 0};
        return ::poll(&ended, 1, 10000) == 1;
    }));
}

// A host that drops its privileges reads as its new user: a worker started before does not serve it.
TEST_F(ImportWorkerTest, AHostThatChangesItsUserReadsAsTheNewUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing the user needs root";
    char pattern[] = "/tmp/zolt_import_worker_user_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    ::chmod(pattern, 0755);
    const auto write = [&](const char* name, const std::string& text, mode_t mode) {
        std::ofstream((folder / name).string()) << text;
        ::chmod((folder / name).c_str(), mode);
        return (folder / name).string();
    };
    const std::string open_cube = write("open.obj", CUBE_OBJ, 0644);
    const std::string secret_cube = write("secret.obj", CUBE_OBJ, 0600);
    const std::string beside_secret = write("beside.obj", "mtllib secret.mtl\nusemtl red\n" + CUBE_OBJ, 0644);
    write("secret.mtl", "newmtl red\nKd 1 0 0\n", 0600);
    EXPECT_TRUE(InChild([&] {
        // A worker started as root waits for the next import (of a host that imports more than once).
        if (!LoadsCube(open_cube) || !LoadsCube(open_cube)) return false;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        zolt::Mesh mesh;
        const bool secret_refused = !importer.LoadFile(secret_cube);
        const bool beside_loaded = importer.LoadFile(beside_secret) && importer.GetMesh(mesh, 0);
        // The material library the new user may not read is missing: the mesh keeps the default colour.
        const zolt::Color4b diffuse = mesh.material->GetMaterialColor(zolt::MaterialColors::Diffuse);
        const bool read_as_new_user = secret_refused && beside_loaded &&
                                      !(diffuse.r == 255 && diffuse.g == 0 && diffuse.b == 0) && LoadsCube(open_cube);
        // Ended by this process, not left to its end: the kernel refuses the parent-death signal of a
        // worker that the ending process may no longer signal.
        zolt::worker::StopSpareWorker();
        return read_as_new_user;
    }));
    std::filesystem::remove_all(folder);
}

// Under nohup a hangup reaches the host's process group, which ignores it: the worker is out of its reach.
TEST_F(ImportWorkerTest, AHangupToTheHostsGroupLeavesTheWorkerBe)
{
    const zolt_test::ScratchFolder folder("import_worker_hangup");
    const std::string path = folder.Write("wait.obj", "wait-then-answer");
    const pid_t host = ::fork();
    if (host == 0) {
        ::setpgid(0, 0);
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, SIG_IGN);
        const WorkerSetup setup(StandIn());
        zolt::AssimpImporter importer;
        ::_exit(importer.LoadFile(path) && importer.GetMeshCount() == 1 ? 0 : 1);
    }
    const pid_t worker = FindWorker(host);
    EXPECT_NE(worker, 0);
    ::kill(-host, SIGHUP);
    ::kill(-host, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Warnings the worker's file access gave.
std::vector<std::string> FolderWarnings(const ScopedLogCapture& capture)
{
    std::vector<std::string> warnings;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.caller == "zolt::worker::ModelFolder") warnings.push_back(line.message);
    }
    return warnings;
}

// The model's folder swapped for a link, again and again, while the model is imported from it: each import
// reads a model with the folder it was found in, or fails. A link to / never makes / the model's folder (it
// would give the reader the whole file system, and a material library only / leads to), and a link to
// another model's folder never pairs one folder's model with the other's materials.
TEST_F(ImportWorkerTest, AFolderSwappedForALinkNeverPairsAModelWithAnotherFolder)
{
    const zolt_test::ScratchFolder scratch("import_worker_swapped");
    const std::string from_root = scratch.Write("decoy.mtl", "newmtl m\nKd 0 0 1\n").substr(1);
    scratch.Folder("models");
    const std::string model =
        scratch.Write("models/model.obj", "mtllib a.mtl\nmtllib " + from_root + "\nusemtl m\n" + CUBE_OBJ);
    scratch.Write("models/a.mtl", "newmtl m\nKd 1 0 0\n");
    scratch.Folder("other");
    scratch.Write("other/model.obj", "mtllib a.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    scratch.Write("other/a.mtl", "newmtl m\nKd 0 1 0\n");
    const std::filesystem::path models = scratch.Folder("models");
    const std::filesystem::path swap = scratch.Folder() / "swap";
    const WorkerSetup setup("", 20, std::uint64_t(4) << 30);
    for (const std::filesystem::path& target : {std::filesystem::path("/"), scratch.Folder("other")}) {
        SCOPED_TRACE(target.string());
        std::filesystem::create_directory_symlink(target, swap);
        std::atomic<bool> stop{false};
        // Thousands of swaps an import, with a breath between them and a longer one now and then, so that
        // an import on a loaded machine, whose steps are held up far longer than the breath, still meets
        // moments in which the folder stands still.
        std::thread swapper([&] {
            for (unsigned swaps = 1; !stop; ++swaps) {
                ::syscall(SYS_renameat2, AT_FDCWD, models.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
                std::this_thread::sleep_for(std::chrono::microseconds(swaps % 64 == 0 ? 5000 : 20));
            }
        });
        int loaded = 0;
        // Why imports failed, each reason once: what a run that never loads shows.
        std::set<std::string> failures;
        // At least 80 imports (fewer in the sanitizer build), and more until one loads. An import that finds
        // no model (the folder is the link to / at that moment) fails at once, so it waits a little before
        // the next: otherwise the imports could all be spent while the folder rests swapped.
        const int imports = zolt_test::RaceAttempts(80);
        for (int i = 0; i < imports || (loaded == 0 && i < 400); ++i) {
            zolt::AssimpImporter importer;
            zolt::Mesh mesh;
            ScopedLogCapture capture;
            // A folder that changed while the model was opened fails the import.
            if (!importer.LoadFile(model)) {
                for (const LoggedMessage& error : Errors(capture)) failures.insert(error.message);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++loaded;
            ASSERT_TRUE(importer.GetMesh(mesh, 0));
            const zolt::Color4b diffuse = mesh.material->GetMaterialColor(zolt::MaterialColors::Diffuse);
            const std::size_t points = mesh.points->GetSize();
            // The cube with its red library, or the other folder's triangle with its green one.
            EXPECT_TRUE((points == 8 && diffuse.r == 255 && diffuse.g == 0 && diffuse.b == 0) ||
                        (points == 3 && diffuse.r == 0 && diffuse.g == 255 && diffuse.b == 0))
                << points << " points, colour " << int(diffuse.r) << " " << int(diffuse.g) << " " << int(diffuse.b);
        }
        stop = true;
        swapper.join();
        EXPECT_GT(loaded, 0) << ::testing::PrintToString(failures);
        // Left as it was: the real folder under its own name.
        if (std::filesystem::is_symlink(models)) {
            ::syscall(SYS_renameat2, AT_FDCWD, models.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
        }
        std::filesystem::remove(swap);
    }
}

// A model named through a symbolic link is read beside its target: its material library and its texture
// lie there, not beside the link.
TEST_F(ImportWorkerTest, AModelOpenedThroughALinkKeepsItsMaterialsAndTextures)
{
    const zolt_test::ScratchFolder scratch("import_worker_linked");
    scratch.Folder("assets");
    const std::string target = scratch.Write("assets/model.obj", "mtllib model.mtl\nusemtl red\n" + CUBE_OBJ);
    scratch.Write("assets/model.mtl", "newmtl red\nKd 1 0 0\nmap_Kd tex.png\n");
    ASSERT_TRUE(zolt::Image(2, 2).SaveToFile((scratch.Folder("assets") / "tex.png").string()));
    const std::filesystem::path links = scratch.Folder("links");
    std::filesystem::create_symlink("../assets/model.obj", links / "relative.obj");
    std::filesystem::create_symlink(target, links / "absolute.obj");
    for (const char* link : {"relative.obj", "absolute.obj"}) {
        SCOPED_TRACE(link);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.LoadFile((links / link).string()));
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        const zolt::Color4b diffuse = mesh.material->GetMaterialColor(zolt::MaterialColors::Diffuse);
        EXPECT_EQ(diffuse.r, 255);
        EXPECT_EQ(diffuse.g, 0);
        std::error_code error;
        EXPECT_TRUE(std::filesystem::equivalent(mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse),
                                                scratch.Folder("assets") / "tex.png", error));
        EXPECT_EQ(capture.Messages(), std::vector<LoggedMessage>());
    }
}

// The worker goes by the type the name the user gave says, told by the host, never by the name of the file
// it reads: a link named as a model is an OBJ whatever its target is called (Assimp, which picks its OBJ
// reader by the name it reads, may still not find one), and a target named as a model does not make a
// link named otherwise one.
TEST_F(ImportWorkerTest, AModelIsTypedByTheNameTheUserGave)
{
    const zolt_test::ScratchFolder scratch("import_worker_named");
    const std::string scan = scratch.Write("scan-0001.txt", CUBE_OBJ);
    const std::string model = scratch.Write("cube.obj", CUBE_OBJ);
    std::filesystem::create_symlink(scan, scratch.Folder() / "Cube.OBJ");
    std::filesystem::create_symlink(model, scratch.Folder() / "cube.txt");
    const auto messages_of = [&](const char* name) {
        ScopedLogCapture capture;
        zolt::Importer importer;
        importer.LoadFile((scratch.Folder() / name).string());
        std::vector<std::string> messages;
        for (const LoggedMessage& line : Errors(capture)) messages.push_back(line.message);
        return messages;
    };
    const std::string refused = "File extension txt is not supported";
    const std::vector<std::string> linked = messages_of("Cube.OBJ");
    EXPECT_EQ(std::count(linked.begin(), linked.end(), refused), 0);
    const std::vector<std::string> named = messages_of("cube.txt");
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named[0], refused);
}

// A material library the model names that is not there: one warning saying so, however the path reads.
TEST_F(ImportWorkerTest, AMissingMaterialLibraryIsOneWarningSayingItIsMissing)
{
    const zolt_test::ScratchFolder scratch("import_worker_missing_library");
    scratch.Folder("nomtl");
    const std::string model = scratch.Write("nomtl/model.obj", "mtllib missing.mtl\nusemtl m\n" + CUBE_OBJ);
    const WorkerSetup setup("", 20, std::uint64_t(4) << 30);
    const std::filesystem::path before = std::filesystem::current_path();
    for (const std::string& path : {model, std::string("nomtl/model.obj")}) {
        SCOPED_TRACE(path);
        std::filesystem::current_path(scratch.Folder());
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(path));
        std::filesystem::current_path(before);
        const std::vector<std::string> warnings = FolderWarnings(capture);
        ASSERT_EQ(warnings.size(), 1u);
        const std::string ending = "missing.mtl\" is missing; it is not read.";
        EXPECT_EQ(warnings[0].substr(warnings[0].size() - std::min(warnings[0].size(), ending.size())), ending);
        EXPECT_TRUE(Errors(capture).empty());
    }
}

// The reader's file access below the model's folder: each file a model names opens there as a regular
// file, by its own name, or gets one warning that says why not.
TEST_F(ImportWorkerTest, TheReadersFileAccessSaysWhyAFileBesideTheModelIsNotRead)
{
    const zolt_test::ScratchFolder scratch("import_worker_beside");
    const std::filesystem::path folder = scratch.Folder("model");
    const std::string f = folder.string();
    const std::string model = scratch.Write("model/open-beside.obj",
                                            "open-beside\nbeside.mtl\nlink.mtl\n../outside.mtl\nsub//deep.mtl\n"
                                            "../model/sub/../beside.mtl\n"
                                            "/missing.mtl\nmissing.mtl\nsecret.mtl\npipe.mtl\n");
    scratch.Write("model/beside.mtl", "beside\n");
    std::filesystem::create_symlink("beside.mtl", folder / "link.mtl");
    // Above the folder, and a file of the same name in it: ".." is refused, not taken as the folder.
    scratch.Write("outside.mtl", "outside\n");
    scratch.Write("model/outside.mtl", "inside\n");
    scratch.Folder("model/sub");
    scratch.Write("model/sub/deep.mtl", "deep\n");
    ::chmod(scratch.Write("model/secret.mtl", "secret\n").c_str(), 0);
    ASSERT_EQ(::mkfifo((folder / "pipe.mtl").c_str(), 0600), 0);
    const auto warning = [](const std::string& text, const char* caller) {
        return LoggedMessage{ulog::Type::Warning, text, caller};
    };
    const char* const standin = "model reader";
    const char* const access = "zolt::worker::ModelFolder";
    const std::vector<LoggedMessage> expected = {
        warning("The stand-in behaves as \"open-beside\".", standin),
        warning("beside.mtl: beside", standin),
        warning("File \"" + f + "/link.mtl\" is a symbolic link, which is not followed; it is not read.", access),
        warning("link.mtl: not opened", standin),
        warning("File \"" + f + "/../outside.mtl\" lies outside the model's folder; it is not read.", access),
        warning("../outside.mtl: not opened", standin),
        warning("sub//deep.mtl: deep", standin),
        // Up and back into the folder, by name: in it.
        warning("../model/sub/../beside.mtl: beside", standin),
        warning("File \"" + f + "//missing.mtl\" is missing; it is not read.", access),
        warning("/missing.mtl: not opened", standin),
        // Asked again, by another spelling: no second warning.
        warning("missing.mtl: not opened", standin),
        warning("File \"" + f + "/secret.mtl\" cannot be opened: Permission denied; it is not read.", access),
        warning("secret.mtl: not opened", standin),
        warning("File \"" + f + "/pipe.mtl\" is a FIFO, not a regular file; it is not read.", access),
        warning("pipe.mtl: not opened", standin),
    };
    const WorkerSetup setup(StandIn());
    zolt::AssimpImporter importer;
    ScopedLogCapture capture;
    EXPECT_FALSE(importer.LoadFile(model));
    EXPECT_EQ(capture.Messages(), expected);
}

// Whether the system keeps how a process ended for its process descriptor once someone else reaped it.
bool EndsOutliveTheirReaping()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const int process_fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    struct {
        std::uint64_t mask = 1u << 3;
        std::uint64_t rest[7] = {};
    } info;
    const bool kept = process_fd >= 0 && ::ioctl(process_fd, _IOWR(0xFF, 11, decltype(info)), &info) == 0 &&
                      (info.mask & (1u << 3)) != 0;
    if (process_fd >= 0) ::close(process_fd);
    return kept;
}

// However the host handles its children, the reader's end reaches the import: one ignoring SIGCHLD (whose
// children the system reaps), one asking for no zombies, one that reaps every child as it ends.
TEST_F(ImportWorkerTest, TheReadersEndIsToldHoweverTheHostHandlesItsChildren)
{
    if (!EndsOutliveTheirReaping()) GTEST_SKIP() << "the system forgets how a process ended once it is reaped";
    const zolt_test::ScratchFolder folder("import_worker_sigchld");
    const std::string refused = folder.Write("socket.obj", "socket");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    const struct {
        const char* name;
        std::function<void()> set_up;
    } hosts[] = {
        {"SIGCHLD as it is", [] {}},
        {"SIGCHLD ignored", [] { ::signal(SIGCHLD, SIG_IGN); }},
        {"no zombies",
         [] {
             struct sigaction action {};
             action.sa_handler = SIG_DFL;
             action.sa_flags = SA_NOCLDWAIT;
             ::sigaction(SIGCHLD, &action, nullptr);
         }},
        {"every child reaped",
         [] {
             std::thread([] {
                 while (true) {
                     if (::waitpid(-1, nullptr, 0) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }
             }).detach();
         }},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        EXPECT_TRUE(InChild([&] {
            host.set_up();
            bool told = false;
            {
                const WorkerSetup setup(StandIn());
                zolt::AssimpImporter importer;
                ScopedLogCapture capture;
                told = !importer.LoadFile(refused) && Errors(capture).size() == 1 &&
                       Errors(capture)[0].message == Failure(refused, REFUSED_CALL);
            }
            return told && LoadsCube(cube) && LoadsCube(cube);
        }));
    }
}

// The limits a worker sets on itself, under hard limits below its own: each lowered to the hard limit it
// inherited, the processor time's soft limit a second below it, so that the end names the time limit.
TEST_F(ImportWorkerTest, AWorkerSetsItsLimitsWithinTheHardLimitsItInherits)
{
    const zolt_test::ScratchFolder folder("import_worker_own_limits");
    const std::string loop = folder.Write("loop.obj", "loop");
    EXPECT_TRUE(InChild([&] {
        if (!SetHardLimit(RLIMIT_CPU, 7) || !SetHardLimit(RLIMIT_NOFILE, 30)) return false;
        zolt::worker::WorkerLimits lower;
        lower.seconds = 5;
        lower.open_files = 20;
        lower.memory_bytes = std::uint64_t(1) << 30;
        const zolt::worker::WorkerLimits within = zolt::worker::WithinHardLimits(zolt::worker::WorkerLimits());
        return within.seconds == 7 && within.open_files == 30 && zolt::worker::WithinHardLimits(lower) == lower;
    }));
    // Started with the defaults, above the hard limits: the worker takes what it may.
    EXPECT_TRUE(InChild([&] {
        if (!SetHardLimit(RLIMIT_CPU, 5) || !SetHardLimit(RLIMIT_NOFILE, 30)) return false;
        zolt::worker::WorkerProcess worker;
        if (!worker.Start(StandIn(), zolt::worker::WorkerLimits()).empty()) return false;
        const pid_t pid = FindWorker(::getpid());
        return WaitUntilConfined(pid) && ProcLines(pid, "limits", {"Max cpu time", "Max open files"}) ==
               std::vector<std::string>{"Max cpu time 4 5 seconds ", "Max open files 30 30 files "};
    }));
    // A reader that runs into the host's own time limit is said to take too long, by that limit.
    EXPECT_TRUE(InChild([&] {
        if (!SetHardLimit(RLIMIT_CPU, 3)) return false;
        const WorkerSetup setup(StandIn(), 60);
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        return !importer.LoadFile(loop) && Errors(capture).size() == 1 &&
               Errors(capture)[0].message == Failure(loop, "the model reader took more than 3 seconds");
    }));
}

// Every descriptor an import makes lies above the standard streams and closes on exec, in a host started
// with some or all of them closed: none takes the place of the host's own output, none reaches a program
// it starts.
TEST_F(ImportWorkerTest, EveryDescriptorOfAnImportLiesAboveTheStandardStreamsAndClosesOnExec)
{
    const zolt_test::ScratchFolder folder("import_worker_descriptors_above");
    const std::string cube = folder.Write("cube.obj", CUBE_OBJ);
    for (const std::vector<int>& closed : {std::vector<int>{0, 1, 2}, std::vector<int>{2}, std::vector<int>{}}) {
        SCOPED_TRACE(closed.size());
        EXPECT_TRUE(InChild([&] {
            for (int fd : closed) ::close(fd);
            // The listing's own descriptor, closed by the time it is looked at, is left out.
            const auto open_now = [] {
                std::set<int> open;
                for (const int fd : DescriptorsOf(::getpid())) {
                    if (::fcntl(fd, F_GETFD) >= 0) open.insert(fd);
                }
                return open;
            };
            const std::set<int> before = open_now();
            const zolt::worker::ModelFile model(cube);
            zolt::worker::WorkerProcess worker;
            if (!worker.Start(StandIn(), zolt::worker::WorkerLimits()).empty()) return false;
            int made = 0;
            for (const int fd : open_now()) {
                if (before.count(fd) != 0) continue;
                ++made;
                if (fd <= 2 || (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) return false;
            }
            // The model, its folder, the worker's pipes, socket and process descriptor.
            return made == 6 && model.Descriptor() > 2 && model.Folder() > 2;
        }));
    }
}

// A worker whose host has gone by the time it confined itself (its parent is not the host that started
// it) reads nothing and says so.
TEST_F(ImportWorkerTest, AWorkerWhoseHostIsGoneReadsNothing)
{
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string program = StandIn();
    // Process 1 for the host: not this process, its parent.
    const std::vector<std::string> arguments = {program, "1", "268435456", "60", "64"};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* environment[] = {nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t got; (got = zolt::system_calls::RetryOnInterrupt([&] { return ::read(output[0], chunk, sizeof chunk); })) > 0;) {
        said.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_NE(said.find("The model reader cannot be confined: the host has ended."), std::string::npos) << said;
}

// A host whose signal handler interrupts its waits (installed without restarting them) every few hundred
// microseconds: its imports and their textures arrive as in a quiet host, with nothing logged about how
// a worker ended, and the workers it ends (those started ahead of its next calls) are all reaped.
TEST_F(ImportWorkerTest, AHostInterruptedBySignalsTakesEveryAnswer)
{
    const zolt_test::ScratchFolder folder("import_worker_interrupted");
    const std::string path = WriteTexturedModel(folder);
    EXPECT_TRUE(InChild([&] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        ::sigaction(SIGALRM, &action, nullptr);
        const itimerval often{{0, 300}, {0, 300}};
        ::setitimer(ITIMER_REAL, &often, nullptr);
        ScopedLogCapture capture;
        bool textured = true;
        for (int i = 0; i < zolt_test::RaceAttempts(10) && textured; ++i) {
            textured = LoadsTextured(path);
            zolt::worker::StopSpareWorker();
        }
        const itimerval never{};
        ::setitimer(ITIMER_REAL, &never, nullptr);
        for (const pid_t child : ChildrenOf(::getpid())) {
            std::fprintf(stderr, "Child %d was left unreaped.\n", static_cast<int>(child));
            textured = false;
        }
        for (const LoggedMessage& line : capture.Messages()) {
            std::fprintf(stderr, "%s\n", line.message.c_str());
            textured = false;
        }
        return textured;
    }));
}

// A worker started ahead of the next import serves only the user, group and groups it was started as.
TEST_F(ImportWorkerTest, AWaitingWorkerServesOnlyTheCredentialsItWasStartedUnder)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing the credentials needs root";
    char pattern[] = "/tmp/zolt_import_worker_credentials_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ::chmod(pattern, 0755);
    const std::string path = std::string(pattern) + "/credentials.obj";
    std::ofstream(path) << "credentials";
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(InChild([&] {
        const WorkerSetup setup(StandIn());
        // What the worker of the next import says it runs as.
        const auto runs_as = [&] {
            ScopedLogCapture capture;
            zolt::AssimpImporter importer;
            importer.LoadFile(path);
            for (const LoggedMessage& line : capture.Messages()) {
                if (line.message.rfind("uid ", 0) == 0) return line.message;
            }
            return std::string();
        };
        bool served = runs_as().rfind("uid 0 gid 0 groups", 0) == 0;
        served = served && ::setegid(4242) == 0 && runs_as().rfind("uid 0 gid 4242 groups", 0) == 0;
        served = served && ::setegid(0) == 0 && runs_as().rfind("uid 0 gid 0 groups", 0) == 0;
        const gid_t groups[] = {0, 4343};
        served = served && ::setgroups(2, groups) == 0 && runs_as() == "uid 0 gid 0 groups 0 4343";
        served = served && ::seteuid(65534) == 0 && runs_as() == "uid 65534 gid 0 groups 0 4343";
        zolt::worker::StopSpareWorker();
        return served;
    }));
    std::filesystem::remove_all(pattern);
}

}  // namespace

