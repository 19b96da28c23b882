// GLFW as the process meets it: started once, on one display connection that every window and monitor
// query shares before and after a window's end, even on a server that resets when its last client leaves; a start that fails says why
// in the caller's one message, and a later one may succeed. Each scenario runs in a fresh process (this
// program started again), since GLFW's state is the process's.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "NEVO/gl_tests/ResettingDisplay.h"
#include "QOR/Window.h"
#include "QOR/tests/GlTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

namespace qor::testing {
namespace {

// The scenario a fresh process runs, and the display it may use once its start without one failed.
const char* const SCENARIO = "QOR_GLFW_SESSION_SCENARIO";
const char* const LATER_DISPLAY = "QOR_GLFW_SESSION_LATER_DISPLAY";

// A query, a window that then ends, a query again: each one works.
std::string WindowAndQueriesInTurn()
{
    utils::testing::ScopedLogCapture log;
    std::string failures;
    if (Window::GetMonitorWorkAreas().empty()) failures += "no monitor before the window; ";
    try {
        Window window(SmallHiddenWindow());
    } catch (const std::exception& error) {
        failures += std::string("no window: ") + error.what() + "; ";
    }
    if (Window::GetMonitorWorkAreas().empty()) failures += "no monitor after the window; ";
    return failures;
}

// No display at first: the query finds nothing and the window refuses with GLFW's reason, with nothing
// logged beside it; with a display later, the query finds monitors, GLFW's errors are logged again and
// a window opens.
std::string StartsWithoutADisplayThenWithOne()
{
    utils::testing::ScopedLogCapture log;
    std::string failures;
    if (!Window::GetMonitorWorkAreas().empty()) failures += "monitors without a display; ";
    const std::string refusal = "GLFW could not be initialised: ";
    try {
        Window window(SmallHiddenWindow());
        failures += "a window without a display; ";
    } catch (const std::exception& error) {
        const std::string said = error.what();
        if (said.compare(0, refusal.size(), refusal) != 0 || said.find("GLFW error") == std::string::npos) {
            failures += "refused with '" + said + "'; ";
        }
    }
    for (const utils::testing::LoggedMessage& message : log.Messages()) {
        failures += "logged '" + message.message + "' by " + message.caller + "; ";
    }
    ::setenv("DISPLAY", std::getenv(LATER_DISPLAY), 1);
    // Started by the query, GLFW logs its errors again.
    if (Window::GetMonitorWorkAreas().empty()) failures += "no monitors once there is a display; ";
    glfwWindowHint(0, 0);  // names no hint
    bool logged = false;
    for (const utils::testing::LoggedMessage& message : log.Messages()) {
        logged = logged || (message.caller == "GLFW" && message.message.find("0x10003") != std::string::npos);
    }
    if (!logged) failures += "an error after the start was not logged; ";
    try {
        Window window(SmallHiddenWindow());
    } catch (const std::exception& error) {
        failures += std::string("no window once there is a display: ") + error.what() + "; ";
    }
    return failures;
}

// Runs the scenario named in the environment before the tests, in the process started for it, and ends
// it: what went wrong on standard output, nothing when all went well.
const bool ranScenario = [] {
    const char* scenario = std::getenv(SCENARIO);
    if (scenario == nullptr) return false;
    const std::string name = scenario;
    const std::string failures = name == "window and queries" ? WindowAndQueriesInTurn()
                                 : name == "no display first" ? StartsWithoutADisplayThenWithOne()
                                                              : "no scenario " + name;
    std::fputs(failures.c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(0);
}();

// This program started again for the scenario with the environment changed as given (a null value
// removes the variable): what it found wrong, or why it did not finish.
std::string RunFresh(const std::string& scenario, const std::vector<std::pair<const char*, const char*>>& environment)
{
    int output[2];
    if (::pipe(output) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::setenv(SCENARIO, scenario.c_str(), 1);
        for (const auto& [name, value] : environment) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
        ::execl("/proc/self/exe", "qor_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, std::size_t(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "the process ended with status " + std::to_string(status);
    return said;
}

TEST(GlfwSessionTest, WindowAndQueriesShareOneConnectionOnAResettingServer)
{
    char folder[] = "/tmp/glfw-session-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/server.log";
    {
        display_testing::ResettingDisplay display(log);
        ASSERT_FALSE(display.Name().empty());
        EXPECT_EQ(RunFresh("window and queries", {{"DISPLAY", display.Name().c_str()}}), "");
        EXPECT_EQ(display.ConnectionsOnceAllLeft(), 1);
    }
    std::remove(log.c_str());
    ::rmdir(folder);
}

TEST(GlfwSessionTest, StartWithoutADisplaySaysWhyAloneAndALaterStartSucceeds)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr) << "the test needs a display for the later start";
    EXPECT_EQ(RunFresh("no display first",
                       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {LATER_DISPLAY, display}}),
              "");
}

}  // namespace
}  // namespace qor::testing
