// The model reader worker: every way it can fail ends the import with one logged error naming the file,
// what it logged before reaches the host's log, nothing of it is used or left running, and the host goes
// on. Real files where Assimp fails on them, a test stand-in for the rest.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <set>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/worker/WorkerImport.h"
#include "ZOLT/src/io/worker/WorkerLimits.h"
#include "ScratchFolderTestSupport.h"
#include "WorkerTestSupport.h"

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
};

const char* const REFUSED_CALL = "the model reader stopped on SIGSYS: it tried what reading a model never needs";

const StandInCase STAND_IN_CASES[] = {
    {"crash", "the model reader stopped on SIGSEGV"},
    {"abort", "the model reader stopped on SIGABRT"},
    {"loop", "the model reader took more than 2 seconds", 2},
    {"block", "the model reader took more than 2 seconds", 2},
    {"socket", REFUSED_CALL},
    {"write-file", REFUSED_CALL},
    {"open-read-write", REFUSED_CALL},
    {"executable-memory", REFUSED_CALL},
    {"signal-host", REFUSED_CALL},
    {"exec", REFUSED_CALL},
    // The worker may start threads, never a process.
    {"fork", REFUSED_CALL},
    // Stopped, it is not waited for until its time is up.
    {"stop", "the model reader was stopped (SIGSTOP)"},
    {"silent", "the model reader ended without an answer"},
    {"unknown-frame", "the model reader's answer holds a frame of unknown kind 99"},
    {"long-frame", "the model reader's answer holds a frame of a wrong length"},
    {"cut-frame", "the model reader's answer is cut short"},
    {"after-answer", "the model reader's answer has bytes after its end"},
    {"cut-record", "the model reader's answer is cut short"},
    {"lying-record", "the model reader's answer is cut short"},
    {"endless-record", "the model reader's answer is larger than its memory limit of 256 MB"},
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
            const WorkerSetup setup(StandIn(), failure.seconds);
            zolt::AssimpImporter importer;
            ScopedLogCapture capture;
            EXPECT_FALSE(importer.LoadFile(path));
            EXPECT_FALSE(importer.IsLoaded());
            EXPECT_EQ(importer.GetMeshCount(), 0u);
            const std::vector<LoggedMessage> expected = {
                {ulog::Type::Error, Failure(path, failure.what), "AssimpImporter::AiImport"}};
            EXPECT_EQ(Errors(capture), expected);
            // What the worker logged before it failed reached the log, before the error.
            ASSERT_FALSE(capture.Messages().empty());
            EXPECT_EQ(capture.Messages().front(),
                      (LoggedMessage{ulog::Type::Warning, "The stand-in behaves as \"" + std::string(failure.mode) + "\".",
                                     "zolt_import_worker_standin"}));
            EXPECT_TRUE(NoChildLeft());
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".written"));
    }
    ExpectHostGoesOn(folder);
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

// The worker started ahead of the next import: that import takes it, and a spare that ended meanwhile, one
// started by a thread that has ended, or one of the parent of a forked process is never handed a file.
TEST_F(ImportWorkerTest, TheNextImportTakesTheWorkerStartedAheadOfIt)
{
    const zolt_test::ScratchFolder folder("import_worker_spare");
    zolt::worker::StopSpareWorker();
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

    // Started by a thread that ended, with which it died.
    std::thread([&] { ExpectHostGoesOn(folder); }).join();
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
        {ulog::Type::Warning, "The stand-in behaves as \"refuse\".", "zolt_import_worker_standin"},
        {ulog::Type::Error, "The stand-in refuses the file.", "zolt_import_worker_standin"}};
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
        const WorkerSetup setup(StandIn());
        zolt::AssimpImporter importer;
        ScopedLogCapture capture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(importer.LoadFile(path));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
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

bool LandlockAvailable() { return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u) >= 1; }

TEST_F(ImportWorkerTest, TheWorkerReadsNothingOutsideTheModelsFolder)
{
    if (!LandlockAvailable()) GTEST_SKIP() << "the kernel offers no Landlock";
    const std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning, "The stand-in behaves as \"read-outside\".", "zolt_import_worker_standin"},
        {ulog::Type::Warning, "/etc/passwd: refused", "zolt_import_worker_standin"},
        {ulog::Type::Warning, "/proc/" + std::to_string(::getpid()) + "/environ: refused", "zolt_import_worker_standin"}};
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
    const pid_t worker = FindWorker(::getpid());
    ASSERT_NE(worker, 0);
    ::close(host_file);
    // Waiting for its request, once it confined itself.
    for (int tries = 0; tries < 5000 && ProcLines(worker, "status", {"Seccomp:"}) != std::vector<std::string>{"Seccomp: 2"};
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(DescriptorsOf(worker), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(::getpgid(worker), worker);
    EXPECT_EQ(ProcLines(worker, "status", {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb", "NoNewPrivs", "Seccomp:"}),
              (std::vector<std::string>{"CapInh: 0000000000000000", "CapPrm: 0000000000000000",
                                        "CapEff: 0000000000000000",
                                        ::geteuid() == 0 ? "CapBnd: 0000000000000000"
                                                         : ProcLines(worker, "status", {"CapBnd"}).at(0),
                                        "CapAmb: 0000000000000000", "NoNewPrivs: 1", "Seccomp: 2"}));
    std::vector<std::string> limits = {"Max cpu time 599 600 seconds ", "Max open files 64 64 files ",
                                       "Max core file size 0 0 bytes "};
    std::vector<std::string> kinds = {"Max cpu time", "Max open files", "Max core file size"};
#ifndef ZOLT_ADDRESS_SANITIZER
    // Sanitizer builds leave the address space unlimited.
    limits.push_back("Max address space 17179869184 17179869184 bytes ");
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
    ExpectHostGoesOn(folder);
    const std::size_t before = DescriptorsOf(::getpid()).size();
    for (int i = 0; i < 50; ++i) ExpectHostGoesOn(folder);
    EXPECT_EQ(DescriptorsOf(::getpid()).size(), before);
}

bool LoadsCube(const std::string& path)
{
    zolt::AssimpImporter importer;
    zolt::Mesh mesh;
    return importer.LoadFile(path) && importer.GetMeshCount() == 1 && importer.GetMesh(mesh, 0) &&
           mesh.points->GetSize() == 8;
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

// A child forked without exec holds a copy of the waiting worker's socket: the request ends all the same.
TEST_F(ImportWorkerTest, AForkedChildHoldsNoImportBack)
{
    const zolt_test::ScratchFolder folder("import_worker_forked_child");
    const WorkerSetup setup("", 20, std::uint64_t(4) << 30);
    ExpectHostGoesOn(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    ExpectHostGoesOn(folder);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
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
        // A worker started as root waits for the next import.
        if (!LoadsCube(open_cube)) return false;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        zolt::Mesh mesh;
        const bool secret_refused = !importer.LoadFile(secret_cube);
        const bool beside_loaded = importer.LoadFile(beside_secret) && importer.GetMesh(mesh, 0);
        // The material library the new user may not read is missing: the mesh keeps the default colour.
        const zolt::Color4b diffuse = mesh.material->GetMaterialColor(zolt::MaterialColors::Diffuse);
        return secret_refused && beside_loaded && !(diffuse.r == 255 && diffuse.g == 0 && diffuse.b == 0) &&
               LoadsCube(open_cube);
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

}  // namespace
