// The example host on a file it must refuse: it ends with 1, writes nothing, and its output says why, as
// the library logs it: the model reader's reason at error level after the refusal, the system's reason
// for a name that leads to no file the user may read.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../RefusedFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleHostRefusal, SaysTheReasonOfEveryRefusal) {
    std::string pattern = (fs::temp_directory_path() / "example-host-refusal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    // Others may enter: the permission cases run as another user when this is root.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const refused_files::RefusedFile& c : refused_files::MakeRefusedFiles(folder)) {
        SCOPED_TRACE(c.name);
        const fs::path log = folder / (c.name + ".log");
        const std::string command = "cd '" + folder.string() + "' && " +
                                    (c.as_other_user ? refused_files::OtherUserPrefix() : std::string()) +
                                    "timeout 60 '" EXAMPLE_HOST "' '" + c.path + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream said;
        said << in.rdbuf();
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << said.str();
        const std::size_t reason = said.str().find(c.reason);
        ASSERT_NE(reason, std::string::npos) << said.str();
        // An error line, not one a release host drops.
        const std::size_t line = said.str().rfind('\n', reason) + 1;
        EXPECT_EQ(said.str().compare(line, 7, "[Error]"), 0) << said.str();
        EXPECT_FALSE(fs::exists(c.path + ".zolt")) << said.str();
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
