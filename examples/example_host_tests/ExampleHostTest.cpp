// The example host on a file of its command line: it saves what a block file keeps and says so, and a
// file holding nothing of that (a motion's skeleton alone) is refused in one line, with no file written.
// Its arguments as command-line tools take them, and a save that fails says the system's reason and
// claims nothing was written.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// One bone that turns once: a skeleton and its action, nothing a block file stores.
const char* const MOTION_BVH =
    "HIERARCHY\nROOT hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
    "Yrotation\n  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 2\nFrame Time: 0.04\n"
    "0 0 0 0 0 0\n0 0 0 90 0 0\n";

// One triangle: a mesh.
const char* const TRIANGLE_OBJ = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ExampleHost, SavesWhatABlockFileKeepsAndRefusesAFileOfNothingElse) {
    struct Case {
        const char* file;
        const char* contents;
        int status;
        std::string said;
        bool written;
    };
    const Case cases[] = {
        {"motion.bvh", MOTION_BVH, 1, "motion.bvh holds nothing a block file keeps (skeletons are not stored)\n",
         false},
        {"triangle.obj", TRIANGLE_OBJ, 0, "saved as triangle.obj.zolt\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string pattern = (fs::temp_directory_path() / "example-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = pattern;
        std::ofstream(folder / c.file) << c.contents;
        const fs::path log = folder / "host.log";
        const std::string command =
            "cd '" + folder.string() + "' && timeout 60 '" EXAMPLE_HOST "' '" + c.file + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string said = ReadBytes(log);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(fs::exists(folder / (std::string(c.file) + ".zolt")), c.written) << said;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

struct Arguments {
    const char* name;
    const char* arguments;  // after the host's path, as a shell reads them
    bool readOnly;          // the working folder may not be written (even by root)
    int status;
    const char* said;       // what the output holds
    const char* unsaid;     // what it must not hold
    const char* written;    // the file that must be there afterwards, or nullptr for none besides the input
};

TEST(ExampleHost, StatusAndOutputFollowTheArguments) {
    const Arguments cases[] = {
        {"help", "--help", false, 0, "usage: example_host", "does not exist", nullptr},
        {"short help", "-h", false, 0, "usage: example_host", "does not exist", nullptr},
        {"file named like an option", "-- -triangle.obj", false, 0, "saved as -triangle.obj.zolt", "usage",
         "-triangle.obj.zolt"},
        {"same file without the end of options", "-triangle.obj", false, 2, "Unknown option '-triangle.obj'",
         "saved as", nullptr},
        {"second file", "triangle.obj other.obj", false, 2, "'other.obj' is a second one", "saved as",
         nullptr},
        {"second file after the end of options", "-- triangle.obj --help", false, 2, "'--help' is a second one",
         "saved as", nullptr},
        {"refusal comes with the usage", "--colour", false, 2, "usage: example_host", "saved as", nullptr},
        {"save into a read-only folder", "triangle.obj", true, 1, "Permission denied", "saved as", nullptr},
        {"demonstration in a read-only folder", "", true, 1, "Permission denied", "survive", nullptr},
        {"demonstration", "", false, 0, "read back from the block file", "survive", "example_cloud.zolt"},
    };
    for (const Arguments& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pattern = (fs::temp_directory_path() / "example-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = pattern;
        const fs::path work = folder / "work";
        fs::create_directories(work);
        std::ofstream(work / "triangle.obj") << TRIANGLE_OBJ;
        std::ofstream(work / "-triangle.obj") << TRIANGLE_OBJ;
        const auto before = std::distance(fs::directory_iterator(work), fs::directory_iterator());
        // Root writes in any folder unless it gives up the capability that lets it.
        std::string prefix;
        if (c.readOnly) {
            fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
            if (geteuid() == 0) prefix = "setpriv --bounding-set=-dac_override,-dac_read_search ";
        }
        const fs::path log = folder / "host.log";
        const std::string command = "cd '" + work.string() + "' && " + prefix + "timeout 60 '" EXAMPLE_HOST "' " +
                                    c.arguments + " > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string said = ReadBytes(log);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find(c.unsaid), std::string::npos) << said;
        const auto after = std::distance(fs::directory_iterator(work), fs::directory_iterator());
        if (c.written) {
            EXPECT_TRUE(fs::exists(work / c.written)) << said;
        } else {
            EXPECT_EQ(after, before) << said;
        }
        std::error_code ignored;
        fs::permissions(work, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
}

}  // namespace
