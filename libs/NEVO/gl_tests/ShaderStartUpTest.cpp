// A start whose shaders cannot be read or built stops: start-up gives false with one error naming the
// shader file and the asset folder, no window is left open, and a later start on sound assets works.
// Each case starts the framework in a forked child, as another user where a file's mode must bar it.

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "NEVO/Nevo.h"
#include "Utils/tests/ForkedChildTestSupport.h"

namespace nevo {
namespace {

namespace fs = std::filesystem;

enum class Damage { Removed, Unreadable, Broken, AFolder, FolderMissing, NothingThere };

struct Case {
    const char* name;
    const char* shader;  // below the asset folder's "shaders/"
    Damage damage;
    const char* reason;  // a part of the error that says why
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A copy of the project's assets in folder that another user may read, with the case's damage done.
std::string DamagedAssets(const std::string& folder, const Case& c) {
    const std::string assets = folder + "damaged/";
    utils::testing::ReadableCopy(NEVO_ASSET_DIR, assets);
    const std::string shader = assets + "shaders/" + c.shader;
    switch (c.damage) {
        case Damage::FolderMissing:
            fs::remove_all(assets + "shaders");
            break;
        case Damage::NothingThere:
            fs::remove_all(assets);
            fs::create_directories(assets);
            break;
        case Damage::Removed:
            fs::remove(shader);
            break;
        case Damage::Unreadable:
            fs::permissions(shader, fs::perms::none);
            break;
        case Damage::AFolder:
            fs::remove(shader);
            fs::create_directory(shader);
            break;
        case Damage::Broken:
            std::ofstream(shader, std::ios::trunc) << "#version 430 core\nvoid main() { undeclared = 1.0; }\n";
            break;
    }
    return assets;
}

// What the child saw: "started open retried" as 0 and 1, then each error, each ended by a zero byte.
std::string StartOn(const std::string& folder, const std::string& assets, const std::string& soundAssets) {
    const std::string authority = utils::testing::DisplayAuthorityFor(folder);
    return utils::testing::RunAsOtherUser(folder, [&] {
        if (!authority.empty()) {
            setenv("XAUTHORITY", authority.c_str(), 1);
        }
        test::Recorders recorders;
        SetIntermediateDirectory(folder + "state/");
        SetAssetDirectory(assets);
        const bool started = Initialize();
        const bool open = IsOpen();
        std::string errors;
        for (const auto& line : recorders.log->messages) {
            if (line.type == ulog::Type::Error || line.type == ulog::Type::Critical) errors += line.message + '\0';
        }
        // The failed start leaves nothing in the way of one on sound assets.
        SetAssetDirectory(soundAssets);
        const bool retried = Initialize();
        Terminate();
        return std::string(started ? "1" : "0") + (open ? "1" : "0") + (retried ? "1" : "0") + errors;
    });
}

class ShaderStartUp : public ::testing::TestWithParam<Case> {};

TEST_P(ShaderStartUp, StopsWithOneErrorNamingTheFileAndTheAssetFolder) {
    const Case& c = GetParam();
    test::FreshDirectory folder;
    const std::string assets = DamagedAssets(folder.Path(), c);
    const std::string soundAssets = folder.Path() + "sound/";
    utils::testing::ReadableCopy(NEVO_ASSET_DIR, soundAssets);

    const std::string outcome = StartOn(folder.Path(), assets, soundAssets);
    ASSERT_GE(outcome.size(), 3u) << outcome;
    EXPECT_EQ(outcome.substr(0, 3), "001") << "started, still open, retried: " << outcome;
    std::vector<std::string> errors;
    for (std::size_t at = 3; at < outcome.size();) {
        const std::size_t end = outcome.find('\0', at);
        errors.push_back(outcome.substr(at, end - at));
        at = end == std::string::npos ? outcome.size() : end + 1;
    }
    ASSERT_EQ(errors.size(), 1u) << outcome;
    EXPECT_NE(errors[0].find("'" + assets + "shaders/" + c.shader + "'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("asset folder '" + assets + "'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// The framework's own lines come first, then the GUI (which an empty asset folder would fail with
// messages of its own), then the render system's programs.
INSTANTIATE_TEST_SUITE_P(
    Assets, ShaderStartUp,
    ::testing::Values(Case{"no_shader_folder", "core/lines.vert", Damage::FolderMissing, "No such file or directory"},
                      Case{"line_program_removed", "core/lines.frag", Damage::Removed, "No such file or directory"},
                      Case{"lighting_pass_unreadable", "system/lighting_pass.frag", Damage::Unreadable,
                           "Permission denied"},
                      Case{"line_program_unreadable", "core/lines.vert", Damage::Unreadable, "Permission denied"},
                      Case{"anti_aliasing_pass_broken", "system/fxaa.frag", Damage::Broken, "failed"},
                      Case{"lighting_pass_a_folder", "system/lighting_pass.frag", Damage::AFolder, "it is a folder"},
                      Case{"nothing_in_the_asset_folder", "core/lines.vert", Damage::NothingThere,
                           "No such file or directory"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nevo
