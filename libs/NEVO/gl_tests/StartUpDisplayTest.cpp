// A host starts the framework on a display server that resets whenever its last client leaves, as
// xvfb-run's does: the monitors are read on the connection that opens the window, so every start
// succeeds and makes one connection.

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "ResettingDisplay.h"

namespace nevo {
namespace {

TEST(StartUpDisplayTest, EveryStartOnAResettingServerSucceedsWithOneConnection) {
    test::FreshDirectory folder;
    display_testing::ResettingDisplay display(folder.Path() + "server.log");
    ASSERT_FALSE(display.Name().empty()) << test::ReadFileBytes(folder.Path() + "server.log");
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const int before = display.ConnectionsOnceAllLeft();
        const std::string log = folder.Path() + "host.log";
        const std::string command = "DISPLAY=" + display.Name() + " timeout 60 '" START_UP_HOST "' '" NEVO_ASSET_DIR
                                    "' '" + folder.Path() + "' > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << test::ReadFileBytes(log);
        EXPECT_EQ(display.ConnectionsOnceAllLeft() - before, 1) << test::ReadFileBytes(folder.Path() + "server.log");
    }
}

}  // namespace
}  // namespace nevo
