// The viewer's settings per file, as a user meets them under the test display: two different files never
// share settings (and so never a camera), and a file is shown even where its settings cannot be kept,
// with one warning that says so, nothing left behind and the thing in the settings' place untouched.
// The look the viewer writes for a file is read back whatever bytes the file's name holds and replaces
// a link in its place; the temporary settings of a run are removed also when it is ended by a signal,
// and those of a killed run at the next start.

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

#include <csignal>

#include <sys/file.h>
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
    int width = 0, height = 0;  // the window's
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
    const Image image = ReadPng(exit.screenshot);
    run.share = ModelShare(image);
    run.width = image.width;
    run.height = image.height;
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

constexpr const char* LOOK_FILE = "viewer.look.json";

struct ForeignName {
    const char* name;
    const char* file;      // relative to the test's folder
    const char* readable;  // how the look spells the file's name
};

void PrintTo(const ForeignName& c, std::ostream* out) { *out << c.name; }

class ViewerForeignNames : public ::testing::TestWithParam<ForeignName> {};

// The look is read before the window opens: a look its reader refuses gives the default window, with
// nothing in it. The look asks for a window of 1280 x 800.
TEST_P(ViewerForeignNames, OpenInTheLooksWindowWithTheModelShown) {
    const ForeignName& c = GetParam();
    Folder folder("viewer-names");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / c.file;
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);

    const ViewerRun run = RunViewer(folder.Path(), file, "shot.png");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.width, 1280) << run.log;
    EXPECT_EQ(run.height, 800) << run.log;
    EXPECT_GT(run.share, SHOWN) << "the file's model is not in sight\n" << run.log;
    const std::string look = ReadBytes(SettingsFolder(folder.Path(), file) / LOOK_FILE);
    EXPECT_NE(look.find(c.readable), std::string::npos) << look;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ViewerForeignNames,
    ::testing::Values(ForeignName{"latin1_name", "caf\xe9.obj", "caf\xc3\xa9.obj"},
                      ForeignName{"latin1_folder", "d\xe9j\xe0/cube.obj", "d\xc3\xa9j\xc3\xa0/cube.obj"},
                      ForeignName{"stray_and_overlong_bytes", "a\x80\xc0\xaf\xed\xa0\x80.obj",
                                  "a\xc2\x80\xc3\x80\xc2\xaf\xc3\xad\xc2\xa0\xc2\x80.obj"}),
    [](const ::testing::TestParamInfo<ForeignName>& info) { return std::string(info.param.name); });

// A link at the look's path is replaced by the look; the file it named is not the viewer's and stays.
TEST(ViewerLook, ALinkInTheLooksPlaceIsReplacedAndItsTargetKept) {
    Folder folder("viewer-look");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const ViewerRun first = RunViewer(folder.Path(), file, "first.png");
    ASSERT_EQ(first.status, 0) << first.log;

    const fs::path look = SettingsFolder(folder.Path(), file) / LOOK_FILE;
    const fs::path target = folder.Path() / "someone_elses.json";
    std::ofstream(target) << "{\"not\": \"the viewer's\"}\n";
    const std::string kept = ReadBytes(target);
    fs::remove(look);
    fs::create_symlink(target, look);

    const ViewerRun run = RunViewer(folder.Path(), file, "shot.png");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_GT(run.share, SHOWN) << run.log;
    EXPECT_EQ(ReadBytes(target), kept) << "the link's target was written";
    EXPECT_FALSE(fs::is_symlink(look));
    EXPECT_NE(ReadBytes(look).find("cube.obj"), std::string::npos) << Describe(look.parent_path());
}

// A file whose settings folder cannot be made (a file stands in its place), so that its runs keep their
// settings in a temporary folder under temp.
struct TemporarySettings {
    Folder folder{"viewer-temporary"};
    fs::path file, temp;
    TemporarySettings() {
        file = folder.Path() / "cube.obj";
        WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
        const fs::path settings = SettingsFolder(folder.Path(), file);
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << "not a folder\n";
        temp = folder.Path() / "tmp";
        fs::create_directories(temp);
    }
    std::vector<fs::path> TemporaryFolders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp)) {
            if (viewer_settings::IsTemporaryFolderName(entry.path().filename().string())) found.push_back(entry.path());
        }
        return found;
    }
};

struct EndingSignal {
    const char* name;
    int signal;
};

void PrintTo(const EndingSignal& c, std::ostream* out) { *out << c.name; }

class ViewerEndedBySignal : public ::testing::TestWithParam<EndingSignal> {};

// Ending the viewer from the terminal closes it as the window would: its temporary settings are removed.
TEST_P(ViewerEndedBySignal, ClosesAndRemovesItsTemporarySettings) {
    TemporarySettings place;
    ASSERT_FALSE(place.folder.Path().empty());
    RunningViewer viewer(place.folder.Path(), place.file, place.folder.Path() / "viewer.log", place.temp);
    ASSERT_TRUE(viewer.WaitUntilShown()) << viewer.Log();
    ASSERT_EQ(place.TemporaryFolders().size(), 1u) << Describe(place.temp);

    viewer.Signal(GetParam().signal);
    ASSERT_TRUE(viewer.WaitForExit()) << "the viewer did not end\n" << viewer.Log();
    EXPECT_EQ(viewer.Status(), 0) << viewer.Log();
    EXPECT_TRUE(fs::is_empty(place.temp)) << "left behind: " << Describe(place.temp);
}

INSTANTIATE_TEST_SUITE_P(Signals, ViewerEndedBySignal,
                         ::testing::Values(EndingSignal{"terminate", SIGTERM}, EndingSignal{"interrupt", SIGINT},
                                           EndingSignal{"hang_up", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) {
                             return std::string(info.param.name);
                         });

// A folder with a lock file as a run makes it; the lock is free.
void MakeRunFolder(const fs::path& path) {
    fs::create_directories(path);
    std::ofstream(path / viewer_settings::RUN_LOCK);
    std::ofstream(path / "options.bin") << "settings";
}

// The next start removes the folder a killed run left, and only that: not a folder whose lock another
// process holds (a run still going, whatever its process), nor anything whose name or kind differs from
// a run's folder, nor what a link named like one leads to.
TEST(ViewerTemporarySettings, AKilledRunsFolderIsRemovedAtTheNextStart) {
    TemporarySettings place;
    ASSERT_FALSE(place.folder.Path().empty());
    {
        RunningViewer killed(place.folder.Path(), place.file, place.folder.Path() / "killed.log", place.temp);
        ASSERT_TRUE(killed.WaitUntilShown()) << killed.Log();
        killed.Signal(SIGKILL);
        ASSERT_TRUE(killed.WaitForExit());
    }
    const std::vector<fs::path> left = place.TemporaryFolders();
    ASSERT_EQ(left.size(), 1u) << Describe(place.temp);

    const fs::path outside = place.folder.Path() / "outside";
    MakeRunFolder(outside);
    const fs::path held = place.temp / "nevo-viewer-Held01";
    MakeRunFolder(held);
    const int lock = open((held / viewer_settings::RUN_LOCK).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> kept = {
        {"nevo-viewer-Short", MakeRunFolder},
        {"nevo-viewer-TooLong", MakeRunFolder},
        {"nevo-viewer-Ab_123", MakeRunFolder},
        {"nevo-viewerXAb1234", MakeRunFolder},
        {"nevo-viewer-NoLock", [](const fs::path& path) { fs::create_directories(path / "inner"); }},
        {"nevo-viewer-AFile1", [](const fs::path& path) { std::ofstream(path) << "a file\n"; }},
        {"nevo-viewer-Linked", [&outside](const fs::path& path) { fs::create_directory_symlink(outside, path); }},
        {"nevo-viewer-LockLn",
         [&outside](const fs::path& path) {
             fs::create_directories(path);
             fs::create_symlink(outside / viewer_settings::RUN_LOCK, path / viewer_settings::RUN_LOCK);
         }},
    };
    for (const auto& entry : kept) entry.second(place.temp / entry.first);
    const std::string outsideBefore = Describe(outside);
    const std::string leftEntry = " " + left.front().filename().string() + ": " + Describe(left.front()) + ";";
    std::string expected = Describe(place.temp);
    ASSERT_NE(expected.find(leftEntry), std::string::npos) << expected;
    expected.erase(expected.find(leftEntry), leftEntry.size());

    const ViewerRun next =
        RunViewer(place.folder.Path(), place.file, "next.png", "TMPDIR='" + place.temp.string() + "'");
    EXPECT_EQ(next.status, 0) << next.log;
    EXPECT_FALSE(fs::exists(fs::symlink_status(left.front()))) << "the killed run's folder is left";
    EXPECT_EQ(Describe(place.temp), expected);
    EXPECT_EQ(Describe(outside), outsideBefore);
    close(lock);
}

}  // namespace
