// The worker program's command line: the host's process id and the limits, digits only and each within
// its type; any other command line is refused with one line on the error output before anything is read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/host/WorkerSetup.h"

namespace {

using zolt::system_calls::RetryOnInterrupt;

struct Ended {
    int status = -1;
    std::string error_output;
};

// Runs the worker program with these arguments, its standard input and output on /dev/null: no request
// ever comes.
Ended RunWorker(const std::vector<std::string>& arguments)
{
    const std::string program = zolt::worker::InstalledWorkerProgram();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // As the host starts it: the sanitizers' leak check at its end would make calls its filter kills it for.
    const char* const options = std::getenv("ASAN_OPTIONS");
    std::string no_leak_check = "ASAN_OPTIONS=" + std::string(options != nullptr ? options : "") + ":detect_leaks=0";
    std::vector<char*> environment{no_leak_check.data()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) != 0) environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    int error_pipe[2];
    if (::pipe2(error_pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(error_pipe[1], STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), environment.data());
        ::_exit(127);
    }
    ::close(error_pipe[1]);
    Ended ended;
    char buffer[512];
    for (;;) {
        const ssize_t got = RetryOnInterrupt([&] { return ::read(error_pipe[0], buffer, sizeof buffer); });
        if (got <= 0) break;
        ended.error_output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(error_pipe[0]);
    RetryOnInterrupt([&] { return ::waitpid(child, &ended.status, 0); });
    return ended;
}

TEST(WorkerProgramTest, OnlyTheHostsCommandLineIsTaken)
{
    const std::string host = std::to_string(::getpid());
    const std::string refusal = "zolt_import_worker is started by the zolt library to read one model file.\n";
    struct Case {
        std::vector<std::string> arguments;  // host, memory bytes, seconds, open files
        bool taken;
    };
    const Case cases[] = {
        {{host, "268435456", "60", "64"}, true},
        {{host, "18446744073709551615", "4294967295", "4294967295"}, true},
        {{host, "268435456", "60"}, false},
        {{host, "268435456", "60", "64", "1"}, false},
        {{"+" + host, "268435456", "60", "64"}, false},
        {{" " + host, "268435456", "60", "64"}, false},
        {{host + " ", "268435456", "60", "64"}, false},
        {{"", "268435456", "60", "64"}, false},
        {{host, "-1", "60", "64"}, false},
        {{host, "0x10000000", "60", "64"}, false},
        {{host, "18446744073709551616", "60", "64"}, false},
        {{host, "268435456", "0", "64"}, false},
        // 2^32 + 1, which a number cut to 32 bits would take as 1.
        {{host, "268435456", "4294967297", "64"}, false},
        {{host, "268435456", "60", "0"}, false},
        {{host, "268435456", "60", "4294967297"}, false},
        {{host, "268435456", "60", "64abc"}, false},
    };
    for (const Case& test : cases) {
        std::string line;
        for (const std::string& argument : test.arguments) line += "[" + argument + "] ";
        SCOPED_TRACE(line);
        const Ended ended = RunWorker(test.arguments);
        // Taken or not, the worker ends with status 2: a command line it takes leaves it waiting for a
        // request that never comes, which it says to the host on its standard output alone.
        ASSERT_TRUE(WIFEXITED(ended.status));
        EXPECT_EQ(WEXITSTATUS(ended.status), 2);
        EXPECT_EQ(ended.error_output, test.taken ? "" : refusal);
    }
}

}  // namespace
