// The example host on a file of its command line: it saves what a block file keeps and says so, and a
// file holding nothing of that (a motion's skeleton alone) is refused in one line, with no file written.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
