// The viewer as a user starts it: on a display server that resets whenever its last client leaves (as
// xvfb-run's does), started again and again, it opens every time on one connection and says what it
// does in a quiet console: no debugging lines in a release build, the driver it runs on in one line.
// And through scripts/run.sh without a display, with names after "--" as the README gives them.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "../../libs/NEVO/gl_tests/ResettingDisplay.h"
#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;
using display_testing::Occurrences;

TEST(ViewerOnAResettingServer, EveryStartSucceedsWithOneConnectionAndAQuietConsole) {
    Folder folder("viewer-display");
    ASSERT_FALSE(folder.Path().empty());
    display_testing::ResettingDisplay display(folder.Path() / "server.log");
    ASSERT_FALSE(display.Name().empty()) << ReadBytes(folder.Path() / "server.log");
    const fs::path file = folder.Path() / "cubes.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    // The first start finds no settings (the driver check would show a box), the later ones find them
    // (it would log a warning).
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const int before = display.ConnectionsOnceAllLeft();
        const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "DISPLAY=" + display.Name() + " timeout 120");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(display.ConnectionsOnceAllLeft() - before, 1) << ReadBytes(folder.Path() / "server.log");
        EXPECT_EQ(Occurrences(run.log, "The viewer runs on "), 1) << run.log;
        for (const char* noise : {"[Warning]", "[Error]", "GPU Warning", "Detected:"}) {
            EXPECT_EQ(run.log.find(noise), std::string::npos) << noise << "\n" << run.log;
        }
#ifdef NDEBUG
        EXPECT_EQ(run.log.find("[Debug]"), std::string::npos) << run.log;
#endif
    }
}

// Without a display the window system's reason is said once, and the viewer ends as for any start that fails.
TEST(ViewerWithoutADisplay, SaysTheReasonOnce) {
    Folder folder("viewer-no-display");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cubes.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "env -u DISPLAY -u WAYLAND_DISPLAY timeout 120");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_EQ(Occurrences(run.log, "GLFW error"), 1) << run.log;
    EXPECT_NE(run.log.find("could not start"), std::string::npos) << run.log;
}

// scripts/run.sh with an existing viewer (NEVO_VIEWER) and no display: its own options go before the
// user's, so a name after "--" is the only file, and it is made absolute before the script changes folder.
TEST(ViewerRunScript, NamesAfterTheEndOfOptionsAreShownFromAnyFolder) {
    const fs::path script = fs::path(VIEWER_ASSET_DIR).parent_path() / "scripts" / "run.sh";
    struct Case {
        const char* name;
        const char* folder;  // where the script is run from, below the test's folder
        bool absolute;       // the name given as an absolute path
    };
    const Case cases[] = {
        {"absolute name", ".", true},
        {"name relative to another folder", "elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder("viewer-run-script");
        ASSERT_FALSE(folder.Path().empty());
        const fs::path from = (folder.Path() / c.folder).lexically_normal();
        const fs::path file = from / "-x.obj";
        WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
        const std::string name = c.absolute ? file.string() : file.filename().string();
        const fs::path log = folder.Path() / "run.log";
        const std::string command = "cd '" + from.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY NEVO_VIEWER='" +
                                    VIEWER_BINARY + "' timeout 180 '" + script.string() + "' -- '" + name + "' > '" +
                                    log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string said = ReadBytes(log);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << said;
        EXPECT_NE(said.find("Reading " + file.string()), std::string::npos) << said;
        const auto saved = said.find("Screenshot saved: ");
        ASSERT_NE(saved, std::string::npos) << said;
        const fs::path screenshot = said.substr(saved + 18, said.find('\n', saved) - saved - 18);
        EXPECT_GT(ReadPng(screenshot).width, 0) << screenshot;
        // What the run left beside the viewer's build and in the source tree.
        std::error_code ignored;
        fs::remove(screenshot, ignored);
        fs::remove_all(SettingsFolder(fs::path(VIEWER_BINARY).parent_path().parent_path(), file), ignored);
    }
}

}  // namespace
