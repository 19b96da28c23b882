/*
 * Exercises the log's free functions together with the handlers that can stand behind them:
 * console, file, filtering and pool. One handler is installed for the whole process at a time, so
 * a test that installs one must reset it before it ends, or later tests would log into it. The
 * pool stores entries until a consumer drains them, possibly while other threads add more. The
 * last test forks while a thread is busy logging, to show that a child process can still use the
 * log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "LogTestSupport.h"
#include "Utils/Log.h"
#include "Utils/Progress.h"

namespace {

using Type = utils::LogEntry::Type;

// With the handler reset, lines go to the console: the warning to stdout, the error and the
// critical message to stderr.
TEST(LogTest, ConsoleSplitsStreamsBySeverity) {
    ulog::ResetHandler();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ulog::Warn("careful", "");
    ulog::Fail("broken", "x::Y");
    ulog::Crash("fatal", "");  // returns normally
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[Warning]   ("), std::string::npos);
    EXPECT_NE(out.find(") : careful\n"), std::string::npos);
    EXPECT_EQ(out.find("broken"), std::string::npos);
    EXPECT_NE(err.find("[Error]     ("), std::string::npos);
    EXPECT_NE(err.find(" [x::Y]"), std::string::npos);
    EXPECT_NE(err.find("fatal"), std::string::npos);
    // No category suffix is written, since these calls use the default category.
    EXPECT_EQ(err.find('<'), std::string::npos);
}

TEST(LogTest, FunctionsPassTypeAndCategory) {
    utils::testing::ScopedLogCapture capture;
    ulog::Debug("d", "c");
    ulog::Info("i", "c");
    ulog::Warn("w", "c");
    ulog::Fail("f", "c");
    ulog::Crash("x", "c");
    ulog::DebugC(ulog::Category{"A"}, "d", "");
    ulog::InfoC(ulog::Category{"A"}, "i", "");
    ulog::WarnC(ulog::Category{"A"}, "w", "");
    ulog::FailC(ulog::Category{"A"}, "f", "");
    ulog::CrashC(ulog::Category{"A"}, "x", "");
    const auto& m = capture.Messages();
    ASSERT_EQ(m.size(), 10u);
    // The calls above follow the numeric order of the types, Debug as 0 up to Critical as 4, first
    // without and then with a category. Entry 7, for instance, is WarnC: 7 % 5 is 2, the value of
    // Warning. Reordering calls or types breaks this.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m[i].type, static_cast<Type>(i % 5));
        EXPECT_EQ(m[i].category, i < 5 ? "Default" : "A");
    }
}

// make is a plain function pointer, so the lambdas in the table can't capture anything and get the
// path as an argument.
struct FilterCase {
    const char* name;
    std::shared_ptr<ulog::LogHandler> (*make)(const std::string& path);
    std::vector<std::string> expected;  // messages that come through, in order
};

// A newline at the end adds no empty line: "a\nb\n" gives "a" and "b". For a last line without a
// newline, end is npos and the oversized length is cut by substr to what is left.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The same level means different things here. The file handler keeps its level and whatever is
// above, so Error lets "f" and "x" through; the ignorant handler keeps only what is above its
// level, so Error leaves just "x" and Critical nothing.
TEST(LogTest, HandlersFilterWithTheirOwnComparison) {
    // The process id keeps test processes that run at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + "log_filter_" + std::to_string(::getpid()) + ".txt";
    const FilterCase cases[] = {
        {"file at error", [](const std::string& p) -> std::shared_ptr<ulog::LogHandler> {
             return std::make_shared<ulog::FileLogHandler>(p, utils::LogEntry::Error); }, {"f", "x"}},
        {"ignorant above error", [](const std::string&) -> std::shared_ptr<ulog::LogHandler> {
             return std::make_shared<ulog::IgnorantHandler>(utils::LogEntry::Error); }, {"x"}},
        {"ignorant default", [](const std::string&) -> std::shared_ptr<ulog::LogHandler> {
             return std::make_shared<ulog::IgnorantHandler>(); }, {"w", "f", "x"}},
        {"ignorant above critical", [](const std::string&) -> std::shared_ptr<ulog::LogHandler> {
             return std::make_shared<ulog::IgnorantHandler>(utils::LogEntry::Critical); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The former content must be gone once the file handler opens the path. If it were
            // appended to, this line would turn up in the result as an extra message.
            std::ofstream(path) << "old content\n";
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ulog::InstallHandler(c.make(path));
        ulog::Debug("d", "");
        ulog::Info("i", "");
        ulog::Warn("w", "");
        ulog::Fail("f", "");
        ulog::Crash("x", "");
        // The log holds the last reference to the handler, so this must come before the file is
        // read, or buffered lines could be missing.
        ulog::ResetHandler();  // releases the handler, closing the file
        std::string text = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // Both console captures have been ended above in any case; for the file row their text is
        // replaced by the file's.
        if (std::string(c.name).rfind("file", 0) == 0) {
            std::ifstream in(path);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::vector<std::string> got;
        // The message follows the last ": " of a line. The colons within the time have no space
        // after them, and the one-letter messages contain none.
        for (const auto& line : LinesOf(text)) got.push_back(line.substr(line.rfind(": ") + 2));
        // Stdout and stderr are joined one after the other, which loses the order between them, so
        // both sides are sorted before comparing.
        std::sort(got.begin(), got.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
    std::remove(path.c_str());
}

TEST(LogTest, FileHandlerRefusesUnopenablePath) {
    try {
        ulog::FileLogHandler handler("/nonexistent-dir/log.txt", utils::LogEntry::Debug);
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can not open file \"/nonexistent-dir/log.txt\" for logging.");
    }
}

// After first.reset() the log is the only owner left, so the weak pointer tells exactly when the
// log lets go of the handler.
TEST(LogTest, InstallingReleasesThePreviousHandler) {
    auto first = std::make_shared<utils::testing::CapturingHandler>();
    std::weak_ptr<ulog::LogHandler> watch = first;
    ulog::InstallHandler(first);
    first.reset();
    EXPECT_FALSE(watch.expired());
    ulog::InstallHandler(std::make_shared<utils::testing::CapturingHandler>());
    EXPECT_TRUE(watch.expired());
    ulog::ResetHandler();
}

TEST(LogTest, PoolDrainsInOrderIncludingEntriesAddedWhileDraining) {
    auto pool = std::make_shared<ulog::PoolLogHandler>();
    ulog::InstallHandler(pool);
    ulog::Info("one", "");
    ulog::WarnC(ulog::Category{"K"}, "two", "c");
    EXPECT_EQ(pool->GetEntryCount(), 2u);
    std::vector<std::string> seen;
    pool->ProcessEntries([&](const ulog::Entry& entry) {
        seen.push_back(entry.GetMessage() + "/" + entry.GetCategory().Get());
        // Logging from within the consumer works because the pool accepts entries while it is
        // draining. The size check limits this to the first entry; adding one on every call would
        // keep the drain going without end.
        if (seen.size() == 1) ulog::Info("three", "");  // a producer appending during the drain
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"one/Default", "two/K", "three/Default"}));
    EXPECT_EQ(pool->GetEntryCount(), 0u);
    ulog::ResetHandler();
}

// An entry leaves the pool after its consumer has returned. When the consumer throws, the
// exception reaches the caller and the entry is still there for the next drain.
TEST(LogTest, PoolKeepsTheEntryWhoseConsumerThrew) {
    ulog::PoolLogHandler pool;
    pool.AddMessage(utils::LogEntry::Info, ulog::DEFAULT_CATEGORY, "stay", "");
    EXPECT_THROW(pool.ProcessEntries([](const ulog::Entry&) { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(pool.GetEntryCount(), 1u);
    testing::internal::CaptureStdout();
    pool.ProcessEntries(nullptr);  // empty consumer writes to the console
    EXPECT_NE(testing::internal::GetCapturedStdout().find(": stay"), std::string::npos);
    EXPECT_EQ(pool.GetEntryCount(), 0u);
}

// Four threads add 500 entries each, 2000 in all; an unguarded queue could lose some or break.
TEST(LogTest, ConcurrentProducersLoseNothing) {
    auto pool = std::make_shared<ulog::PoolLogHandler>();
    ulog::InstallHandler(pool);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) ulog::Info("m", "");
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(pool->GetEntryCount(), 2000u);
    ulog::ResetHandler();
}

// Counts lines without allocating: a thread logging through it never holds the allocator's lock, which a
// sanitizer build's allocator does not let go of across a fork.
class CountingHandler : public ulog::LogHandler {
public:
    void AddMessage(Type, ulog::Category, const std::string&, const std::string&) override { ++lines; }
    // A forked child increments its own copy of this counter, so the parent sees just the lines of
    // its own process.
    std::atomic<long> lines{0};
};

// A child forked while another thread holds the log's dispatch lock, the progress subscribers' lock or
// the pool's queue lock, again and again, logs and reports progress at once: the lock is free in the child, whoever held it in
// the parent at the fork.
TEST(LogTest, AChildForkedWhileAThreadLogsLogs) {
    // Built once here, so that the busy thread passes ready strings instead of making new ones for
    // each line.
    const std::string message = "beside the forks";
    const std::string caller = "LogTest";
    auto counting = std::make_shared<CountingHandler>();
    auto pool = std::make_shared<ulog::PoolLogHandler>();
    const auto log = [&] { ulog::Info(message, caller); };
    // Adding, draining and counting all use the pool's queue. The drain also keeps the pool from
    // growing for as long as the thread runs.
    const auto drain_pool = [&] {
        log();
        pool->ProcessEntries([](const ulog::Entry&) {});
        (void)pool->GetEntryCount();
    };
    // busy is repeated by the thread in the parent to keep the named lock in use; in_child runs
    // once in each forked child and needs that same lock.
    const struct {
        const char* lock;
        std::shared_ptr<ulog::LogHandler> handler;
        std::function<void()> busy;
        std::function<void()> in_child;
    } cases[] = {
        {"the dispatch lock", counting, log, log},
        {"the progress subscribers' lock", counting, [] { uprogress::Reset(false); }, [] { uprogress::Reset(false); }},
        {"the pool's queue lock", pool, drain_pool, log},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        ulog::InstallHandler(c.handler);
        std::atomic<bool> busy{true};
        std::thread thread([&] {
            while (busy) c.busy();
        });
        int hung = 0;
        // Whether the lock is held at the moment of a fork is chance, so one fork would prove
        // little.
        for (int child = 0; child < 100; ++child) {
            const pid_t forked = ::fork();
            // Only the forking thread exists in the child, so a lock copied while the busy thread
            // held it would have no owner left to release it. The alarm's default action then ends
            // the waiting child after ten seconds.
            if (forked == 0) {
                ::signal(SIGALRM, SIG_DFL);
                ::alarm(10);
                c.in_child();
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(forked, &status, 0);
            // A child that got through has left by _exit. One ended by the alarm, or by another
            // signal, has not exited normally and is counted.
            if (!WIFEXITED(status)) ++hung;
        }
        // The flag must be cleared before the join, or the thread would never leave its loop.
        busy = false;
        thread.join();
        EXPECT_EQ(hung, 0);
        ulog::ResetHandler();
    }
    // Guards against a run that passes because the busy thread never logged.
    EXPECT_GT(counting->lines.load(), 0);
}

}  // namespace
