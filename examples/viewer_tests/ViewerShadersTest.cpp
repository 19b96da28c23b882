// The viewer on assets whose shaders it cannot read: it stops before it shows anything, says why in one
// error line naming the shader file and the asset folder, saves no screenshot and exits with 1. A file
// its mode bars is tried as another user than root, whom no mode bars.

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "Utils/tests/ForkedChildTestSupport.h"
#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

struct Case {
    const char* name;
    const char* shader;  // below the assets' "shaders/"; empty: the folder is missing
    bool unreadable;     // the file is there, with no permissions at all
    const char* reason;  // what the error says of the file
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A copy of the viewer's assets in where that another user may read, without its shaders or with the
// case's file made unreadable.
fs::path DamagedAssets(const fs::path& where, const Case& c) {
    const fs::path copy = where / "assets";
    utils::testing::ReadableCopy(VIEWER_ASSET_DIR, copy);
    if (c.unreadable) {
        fs::permissions(copy / "shaders" / c.shader, fs::perms::none);
    } else {
        fs::remove_all(copy / "shaders");
    }
    return copy;
}

class ViewerWithoutShaders : public ::testing::TestWithParam<Case> {};

TEST_P(ViewerWithoutShaders, ExitsWithOneErrorAndNoScreenshot) {
    const Case& c = GetParam();
    Folder folder("viewer-shaders");
    ASSERT_FALSE(folder.Path().empty());
    const std::string assets = DamagedAssets(folder.Path(), c).string() + "/";
    const fs::path shot = folder.Path() / "shot.png";
    const fs::path log = folder.Path() / "viewer.log";
    const std::string command = "cd '" + folder.Path().string() + "' && NEVO_ASSETS='" + assets +
                                "' timeout 120 '" VIEWER_BINARY "' --frames 5 --screenshot '" + shot.string() +
                                "' > '" + log.string() + "' 2>&1";

    const std::string authority = utils::testing::DisplayAuthorityFor(folder.Path());
    const std::string status = utils::testing::RunAsOtherUser(folder.Path(), [&] {
        if (!authority.empty()) setenv("XAUTHORITY", authority.c_str(), 1);
        const int ended = std::system(command.c_str());
        return std::to_string(WIFEXITED(ended) ? WEXITSTATUS(ended) : -1);
    });
    const std::string said = ReadBytes(log);
    EXPECT_EQ(status, "1") << said;
    EXPECT_FALSE(fs::exists(shot)) << said;
    EXPECT_EQ(said.find("Screenshot saved"), std::string::npos) << said;
    EXPECT_NE(said.find("The viewer could not start"), std::string::npos) << said;
    std::vector<std::string> errors;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[Error]") != std::string::npos) errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u) << said;
    const std::string file = assets + "shaders/" + (*c.shader ? c.shader : "core/lines.vert");
    EXPECT_NE(errors[0].find("'" + file + "'"), std::string::npos) << said;
    EXPECT_NE(said.find("asset folder '" + assets + "'"), std::string::npos) << said;
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Assets, ViewerWithoutShaders,
    ::testing::Values(Case{"shader_folder_missing", "", false, "No such file or directory"},
                      Case{"lighting_pass_unreadable", "system/lighting_pass.frag", true, "Permission denied"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
