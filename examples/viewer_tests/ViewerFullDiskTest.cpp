// The viewer started on a disk that is already full: the file is shown from settings in a temporary
// folder, and the full disk is said in one line. The working folder is a tiny file system of its own,
// filled before the start, in a mount namespace of the test's; where none can be made the test is skipped.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

TEST(ViewerOnAFullDisk, SaysItOnceAndShowsTheFile) {
    if (std::system("unshare -Urm true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    Folder folder("viewer-full-disk");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path work = folder.Path() / "work";
    fs::create_directories(work);
    const fs::path shot = folder.Path() / "shot.png";
    const fs::path log = folder.Path() / "viewer.log";
    // What the filler cannot write is the point: the file system is full when the viewer starts.
    const std::string inside = "mount -t tmpfs -o size=64k tmpfs '" + work.string() + "' && { head -c 1000000 " +
                               "/dev/zero > '" + work.string() + "/filler' 2> /dev/null; cd '" + work.string() +
                               "' && '" VIEWER_BINARY "' --frames 5 --screenshot '" + shot.string() + "'; }";
    const std::string command = "timeout 120 unshare -Urm sh -c \"" + inside + "\" > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = ReadBytes(log);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << said;
    EXPECT_TRUE(fs::exists(shot)) << said;
    int fullDisk = 0;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("[Error]"), std::string::npos) << said;
        fullDisk += line.find("disk full") != std::string::npos;
    }
    EXPECT_EQ(fullDisk, 1) << said;
    EXPECT_NE(said.find("viewer.look.json could not be written"), std::string::npos) << said;
}

}  // namespace
