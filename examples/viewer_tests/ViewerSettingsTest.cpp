// The viewer's settings per file, as a user meets them under the test display: two different files never
// share settings (and so never a camera), and a file is shown even where its settings cannot be kept,
// with one warning that says so, nothing left behind and the thing in the settings' place untouched.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

struct ViewerRun {
    int status = -1;
    std::string log;
    double share = 0.0;  // share of the view's middle that the model covers
};

// The models are grey under slightly tinted lights. Only the left part of the window is looked at: the
// sidebar on the right is grey too. The view's background is its top-left pixel.
double ModelShare(const Image& image) {
    if (image.rgb.empty()) return 0.0;
    const glm::ivec3 background = image.At(3, 3);
    int covered = 0, total = 0;
    for (int y = 3; y < image.height - 3; ++y) {
        for (int x = 3; x < image.width * 6 / 10; ++x, ++total) {
            const glm::ivec3 c = image.At(x, y);
            const glm::ivec3 d = glm::abs(c - background);
            const int spread = std::max({c.x, c.y, c.z}) - std::min({c.x, c.y, c.z});
            covered += (std::max({d.x, d.y, d.z}) > 6 && spread < 60) ? 1 : 0;
        }
    }
    return total ? static_cast<double>(covered) / total : 0.0;
}

// Runs the viewer from folder on file for a few frames; prefix goes before the command (environment,
// a wrapper). A viewer that blocks is ended after two minutes and the run fails.
ViewerRun RunViewer(const fs::path& folder, const fs::path& file, const std::string& shot, const std::string& prefix = {}) {
    const ViewerExit exit = StartViewer(folder, file, shot, prefix + " timeout 120");
    ViewerRun run;
    run.status = exit.status;
    run.log = exit.log;
    run.share = ModelShare(ReadPng(exit.screenshot));
    return run;
}

constexpr double SHOWN = 0.03;

struct NamePair {
    const char* name;
    const char* first;
    const char* second;
};

void PrintTo(const NamePair& c, std::ostream* out) { *out << c.name; }

class ViewerSettingsPerFile : public ::testing::TestWithParam<NamePair> {};

// Two files far apart in space, opened in turn from one working folder: each opens framed on its own
// model every time. Shared settings would give the second the first one's camera, looking at nothing.
TEST_P(ViewerSettingsPerFile, TwoFilesKeepTheirOwnCameras) {
    const NamePair& c = GetParam();
    Folder folder("viewer-settings");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path first = folder.Path() / c.first, second = folder.Path() / c.second;
    WriteCubes(first, {glm::vec3(0.0f)}, 1.0f);
    WriteCubes(second, {glm::vec3(100.0f, 40.0f, -60.0f)}, 3.0f);

    const ViewerRun runs[] = {RunViewer(folder.Path(), first, "first.png"), RunViewer(folder.Path(), second, "second.png"),
                        RunViewer(folder.Path(), first, "first_again.png")};
    for (const ViewerRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_GT(run.share, SHOWN) << "the file's model is not in sight\n" << run.log;
    }
    const fs::path firstFolder = SettingsFolder(folder.Path(), first);
    const fs::path secondFolder = SettingsFolder(folder.Path(), second);
    EXPECT_NE(firstFolder, secondFolder);
    EXPECT_TRUE(fs::is_regular_file(firstFolder / "viewareas.bin")) << firstFolder;
    EXPECT_TRUE(fs::is_regular_file(secondFolder / "viewareas.bin")) << secondFolder;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ViewerSettingsPerFile,
    ::testing::Values(NamePair{"same_name_in_two_folders", "one/scan.obj", "two/scan.obj"},
                      NamePair{"names_alike_once_made_safe", "a b.obj", "a_b.obj"},
                      NamePair{"utf8_names_of_equal_length", "\xc3\xa9t\xc3\xa9.obj", "\xc3\xa0t\xc3\xa0.obj"}),
    [](const ::testing::TestParamInfo<NamePair>& info) { return std::string(info.param.name); });

// A file reached through symbolic links (to it, or to a folder above it) keeps the settings of the file
// itself: the folder is named after the resolved path, its stem as well as its hash.
TEST(ViewerSettingsFolderName, LinksShareTheFolderOfTheFileTheyName) {
    Folder folder("viewer-settings-links");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path target = folder.Path() / "real" / "c.ply";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "ply\n";
    fs::create_directories(folder.Path() / "elsewhere");
    fs::create_symlink(target, folder.Path() / "real" / "l.ply");
    fs::create_symlink(folder.Path() / "real" / "l.ply", folder.Path() / "elsewhere" / "chain.obj");
    fs::create_directory_symlink(folder.Path() / "real", folder.Path() / "linked");
    const std::string own = viewer_settings::SettingsFolderName(target);
    const struct {
        const char* what;
        fs::path path;
    } cases[] = {
        {"a link beside it", folder.Path() / "real" / "l.ply"},
        {"a link to a link, elsewhere", folder.Path() / "elsewhere" / "chain.obj"},
        {"a linked folder", folder.Path() / "linked" / "c.ply"},
        {"a roundabout spelling", folder.Path() / "elsewhere" / ".." / "real" / "." / "c.ply"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewer_settings::SettingsFolderName(c.path), own) << c.what;
    }
    EXPECT_NE(viewer_settings::SettingsFolderName(folder.Path() / "real" / "other.ply"), own);
}

// Users' folders are found again only while the name is made the same way: the file's name with
// everything but letters, digits, ".", "-" and "_" replaced, and the FNV-1a hash of the path.
TEST(ViewerSettingsFolderName, KeepsTheNameOfExistingFolders) {
    EXPECT_EQ(viewer_settings::SettingsFolderName("/nevo-viewer-test-absent/scan b.obj"),
              "scan_b.obj-c4ae7a82f375b8e3");
}

// What is at a path, described so that two moments can be compared: kind, and for a folder its entries
// with their sizes.
std::string Describe(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, error).string();
    if (fs::is_fifo(status)) return "fifo";
    if (fs::is_regular_file(status)) return "file of " + std::to_string(fs::file_size(path, error)) + " bytes";
    if (!fs::is_directory(status)) return "nothing";
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(path, error)) {
        entries.push_back(entry.path().filename().string() + ": " + Describe(entry.path()));
    }
    std::sort(entries.begin(), entries.end());
    std::string text = "folder {";
    for (const std::string& entry : entries) text += " " + entry + ";";
    return text + " }";
}

struct Obstacle {
    const char* name;
    // Puts the obstacle in place, given the file's settings folder (which a first run made).
    std::function<void(const fs::path&)> place;
    // Root writes into a read-only folder; the viewer then runs without that privilege.
    bool unprivileged;
};

void PrintTo(const Obstacle& c, std::ostream* out) { *out << c.name; }

class ViewerSettingsNotKept : public ::testing::TestWithParam<Obstacle> {};

TEST_P(ViewerSettingsNotKept, TheFileIsShownWithOneWarning) {
    const Obstacle& c = GetParam();
    Folder folder("viewer-settings");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const ViewerRun reference = RunViewer(folder.Path(), file, "reference.png");
    ASSERT_EQ(reference.status, 0) << reference.log;
    ASSERT_GT(reference.share, SHOWN) << reference.log;

    const fs::path settings = SettingsFolder(folder.Path(), file);
    ASSERT_TRUE(fs::is_directory(settings)) << settings;
    c.place(settings);
    const std::string before = Describe(settings);
    // The temporary settings go to a folder of the test's own, to see that they are removed.
    const fs::path temporary = folder.Path() / "tmp";
    fs::create_directories(temporary);
    std::string prefix = "TMPDIR='" + temporary.string() + "'";
    if (c.unprivileged && geteuid() == 0) prefix += " setpriv --bounding-set=-dac_override,-dac_read_search";

    const ViewerRun run = RunViewer(folder.Path(), file, "shot.png", prefix);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_GT(run.share, 0.5 * reference.share) << "the file is not shown\n" << run.log;
    const std::string warning = "cannot be kept";
    const std::size_t first = run.log.find(warning);
    ASSERT_NE(first, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(warning, first + 1), std::string::npos) << "more than one warning\n" << run.log;
    EXPECT_EQ(run.log.find("Can not write"), std::string::npos) << run.log;
    EXPECT_EQ(Describe(settings), before) << "the settings' place was changed";
    EXPECT_TRUE(fs::is_empty(temporary)) << "the temporary settings were left behind: " << Describe(temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, ViewerSettingsNotKept,
    ::testing::Values(
        Obstacle{"read_only_folder",
                 [](const fs::path& settings) {
                     fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::group_read | fs::perms::group_exec);
                 },
                 true},
        Obstacle{"file_in_its_place",
                 [](const fs::path& settings) {
                     fs::remove_all(settings);
                     std::ofstream(settings) << "not a folder\n";
                 },
                 false},
        Obstacle{"dangling_link",
                 [](const fs::path& settings) {
                     fs::remove_all(settings);
                     fs::create_symlink(settings.parent_path() / "gone", settings);
                 },
                 false},
        Obstacle{"fifo_at_the_look_path",
                 [](const fs::path& settings) {
                     const fs::path look = settings / "viewer.look.json";
                     fs::remove(look);
                     ASSERT_EQ(mkfifo(look.c_str(), 0600), 0);
                 },
                 false}),
    [](const ::testing::TestParamInfo<Obstacle>& info) { return std::string(info.param.name); });

}  // namespace
