// The viewer's settings per file, as a user meets them under the test display: two different files never
// share settings (and so never a camera), and a file is shown even where its settings cannot be kept
// (or where others control the folder), with one warning that says so, nothing left behind and the
// thing in the settings' place untouched. The look the viewer writes for a file is read back whatever
// bytes the file's name holds and replaces a link in its place; the temporary settings of a run are
// removed also when it is ended by a signal, even one that comes while its start waits for good, and
// those of a killed run at the next start, never those of a run still going.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The user and group that own nothing.
constexpr uid_t NOBODY = 65534;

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

// What is at a path, described so that two moments can be compared: kind, for a file its size and a hash
// of its bytes, and for a folder its entries so described.
std::string Describe(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, error).string();
    if (fs::is_fifo(status)) return "fifo";
    if (fs::is_regular_file(status)) {
        return "file of " + std::to_string(fs::file_size(path, error)) + " bytes #" +
               std::to_string(std::hash<std::string>()(ReadBytes(path)));
    }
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
    const char* reason;  // what the warning gives as the reason
    // Root writes into a read-only folder; the viewer then runs without that privilege.
    bool unprivileged = false;
    bool needsRoot = false;  // to give a folder away to another user or group
};

void PrintTo(const Obstacle& c, std::ostream* out) { *out << c.name; }

class ViewerSettingsNotKept : public ::testing::TestWithParam<Obstacle> {};

TEST_P(ViewerSettingsNotKept, TheFileIsShownWithOneWarning) {
    const Obstacle& c = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "only root gives a folder away";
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
    // Nothing is written anywhere below the working folder's "nevo", whichever folder is the obstacle.
    const fs::path kept = folder.Path() / "nevo";
    const std::string before = Describe(kept);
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
    EXPECT_NE(run.log.find(c.reason), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Can not write"), std::string::npos) << run.log;
    EXPECT_EQ(Describe(kept), before) << "the settings' place was changed";
    EXPECT_TRUE(fs::is_empty(temporary)) << "the temporary settings were left behind: " << Describe(temporary);
}

// Makes the folder writable by others of a group the user is not in.
void GiveToAnotherGroup(const fs::path& path) {
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), NOBODY), 0);
    fs::permissions(path, fs::perms::group_write, fs::perm_options::add);
}

void WritableByAll(const fs::path& path) { fs::permissions(path, fs::perms::others_write, fs::perm_options::add); }

INSTANTIATE_TEST_SUITE_P(
    Obstacles, ViewerSettingsNotKept,
    ::testing::Values(
        Obstacle{"read_only_folder",
                 [](const fs::path& settings) {
                     fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::group_read | fs::perms::group_exec);
                 },
                 "it cannot be written", true},
        Obstacle{"file_in_its_place",
                 [](const fs::path& settings) {
                     fs::remove_all(settings);
                     std::ofstream(settings) << "not a folder\n";
                 },
                 "it is not a folder"},
        Obstacle{"dangling_link",
                 [](const fs::path& settings) {
                     fs::remove_all(settings);
                     fs::create_symlink(settings.parent_path() / "gone", settings);
                 },
                 "it is a link to nothing"},
        Obstacle{"fifo_at_the_look_path",
                 [](const fs::path& settings) {
                     const fs::path look = settings / "viewer.look.json";
                     fs::remove(look);
                     ASSERT_EQ(mkfifo(look.c_str(), 0600), 0);
                 },
                 "is not a regular file"},
        // Whoever may write in the settings folder or a folder above it may swap a settings file, or the
        // folder itself, for a link to any file of the user.
        Obstacle{"folder_writable_by_all", WritableByAll, "others may write in it"},
        Obstacle{"nevo_folder_writable_by_all",
                 [](const fs::path& settings) { WritableByAll(settings.parent_path().parent_path()); },
                 "others may write in 'nevo/'"},
        Obstacle{"viewer_folder_writable_by_another_group",
                 [](const fs::path& settings) { GiveToAnotherGroup(settings.parent_path()); },
                 "others may write in 'nevo/viewer/'", false, true},
        Obstacle{"folder_of_another_user",
                 [](const fs::path& settings) { ASSERT_EQ(chown(settings.c_str(), NOBODY, NOBODY), 0); },
                 "it belongs to another user", false, true}),
    [](const ::testing::TestParamInfo<Obstacle>& info) { return std::string(info.param.name); });

struct SoundPlace {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // given the file's settings folder, after a first run
};

void PrintTo(const SoundPlace& c, std::ostream* out) { *out << c.name; }

class ViewerSettingsKept : public ::testing::TestWithParam<SoundPlace> {};

// A folder of the user's own is used without a word, also when the user's own group may write in it.
TEST_P(ViewerSettingsKept, TheFileKeepsItsSettingsInItsFolder) {
    const SoundPlace& c = GetParam();
    Folder folder("viewer-settings");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const fs::path temporary = folder.Path() / "tmp";
    fs::create_directories(temporary);
    const std::string prefix = "TMPDIR='" + temporary.string() + "'";
    const ViewerRun first = RunViewer(folder.Path(), file, "first.png", prefix);
    ASSERT_EQ(first.status, 0) << first.log;
    const fs::path settings = SettingsFolder(folder.Path(), file);
    c.prepare(settings);
    fs::remove(settings / "viewareas.bin");

    const ViewerRun run = RunViewer(folder.Path(), file, "shot.png", prefix);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_GT(run.share, SHOWN) << run.log;
    EXPECT_EQ((first.log + run.log).find("cannot be kept"), std::string::npos) << first.log << run.log;
    EXPECT_TRUE(fs::is_regular_file(settings / "viewareas.bin")) << "the run kept no settings: " << Describe(settings);
}

void WritableByOwnGroup(const fs::path& settings) {
    for (const fs::path& path : {settings, settings.parent_path(), settings.parent_path().parent_path()}) {
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), getegid()), 0);
        fs::permissions(path, fs::perms::group_write, fs::perm_options::add);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ViewerSettingsKept,
                         ::testing::Values(SoundPlace{"as_the_viewer_made_it", [](const fs::path&) {}},
                                           SoundPlace{"writable_by_the_users_own_group", WritableByOwnGroup}),
                         [](const ::testing::TestParamInfo<SoundPlace>& info) { return std::string(info.param.name); });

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

// A copy of the viewer's assets whose first font description is a FIFO that nobody writes: the skin's
// reader opens it and waits for good. The other entries are links to the real ones.
fs::path AssetsWithAFontThatBlocks(const fs::path& where) {
    // Not from __FILE__: a compiler cache may hand the compiler a path relative to the build folder.
    const fs::path real = VIEWER_ASSET_DIR;
    const fs::path copy = where / "assets";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() != "resources") fs::create_symlink(entry.path(), copy / entry.path().filename());
    }
    fs::create_directories(copy / "resources");
    for (const auto& entry : fs::directory_iterator(real / "resources")) {
        fs::create_symlink(entry.path(), copy / "resources" / entry.path().filename());
    }
    const fs::path font = copy / "resources" / "InriaSans-9-Normal.font";
    fs::remove(font);
    if (mkfifo(font.c_str(), 0600) != 0) return {};
    return copy;
}

// Whether the process waits in the open of a FIFO that has no writer (as far as the system tells).
bool WaitsForAFifoWriter(pid_t pid) {
    return ReadBytes("/proc/" + std::to_string(pid) + "/wchan") == "wait_for_partner";
}

// A viewer that cannot finish its start (a FIFO where a font description should be) ends at the first TERM, by that
// signal as a program without a handler would, and removes its temporary settings: nothing else would
// close it, and a TERM that only asked it to close would leave it waiting.
TEST(ViewerBlockedAtStart, OneTerminateEndsItAndRemovesItsTemporarySettings) {
    TemporarySettings place;
    ASSERT_FALSE(place.folder.Path().empty());
    const fs::path assets = AssetsWithAFontThatBlocks(place.folder.Path());
    ASSERT_FALSE(assets.empty());
    const std::string log = (place.folder.Path() / "viewer.log").string();

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || chdir(place.folder.Path().c_str()) != 0) _exit(127);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        setenv("TMPDIR", place.temp.c_str(), 1);
        setenv("NEVO_ASSETS", (assets.string() + "/").c_str(), 1);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(VIEWER_BINARY, VIEWER_BINARY, place.file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Blocked once its temporary folder is there and it waits in the font's open; where the system does
    // not tell what a process waits in, the signal may come a little before the open, which must end
    // the start as well.
    const auto waited = [](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        bool reached = done();
        for (; !reached && std::chrono::steady_clock::now() < end; reached = done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return reached;
    };
    const bool madeItsFolder =
        waited([&place] { return place.TemporaryFolders().size() == 1; }, std::chrono::seconds(60));
    const bool blocked = waited([pid] { return WaitsForAFifoWriter(pid); }, std::chrono::seconds(30));

    kill(pid, SIGTERM);
    int status = 0;
    const bool ended =
        waited([pid, &status] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(madeItsFolder) << ReadBytes(log);
    ASSERT_TRUE(ended) << "one TERM did not end the viewer " << (blocked ? "waiting for the font" : "starting") << "\n"
                       << ReadBytes(log);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status << "\n" << ReadBytes(log);
    EXPECT_TRUE(fs::is_empty(place.temp)) << "left behind: " << Describe(place.temp);
}

// A folder with a lock file as a run makes it; the lock is free.
void MakeRunFolder(const fs::path& path) {
    fs::create_directories(path);
    std::ofstream(path / viewer_settings::RUN_LOCK);
    std::ofstream(path / "options.bin") << "settings";
}

// Where neither the file's settings folder nor a temporary folder can hold the settings (TMPDIR names
// a folder that is not there, or a file), the file is shown all the same with the settings in memory:
// one warning, no error, and nothing written anywhere.
TEST(ViewerSettingsInMemory, TheFileIsShownWithOneWarningAndNothingWritten) {
    const std::pair<const char*, std::function<void(const fs::path&)>> temporaries[] = {
        {"missing", [](const fs::path&) {}},
        {"a file", [](const fs::path& path) { std::ofstream(path) << "not a folder\n"; }},
    };
    for (const auto& [name, make] : temporaries) {
        SCOPED_TRACE(name);
        TemporarySettings place;
        ASSERT_FALSE(place.folder.Path().empty());
        const fs::path temp = place.temp / "named";
        make(temp);
        const std::string before = Describe(place.folder.Path() / "nevo") + Describe(place.temp);

        const ViewerRun run = RunViewer(place.folder.Path(), place.file, "shot.png", "TMPDIR='" + temp.string() + "'");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_GT(run.share, SHOWN) << "the file is not shown\n" << run.log;
        const std::string warning = "cannot be kept";
        const std::size_t first = run.log.find(warning);
        ASSERT_NE(first, std::string::npos) << run.log;
        EXPECT_EQ(run.log.find(warning, first + 1), std::string::npos) << "more than one warning\n" << run.log;
        EXPECT_NE(run.log.find("kept in memory"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(temp.string()), std::string::npos) << "the temporary folder is not named\n" << run.log;
        EXPECT_EQ(run.log.find("[Error]"), std::string::npos) << run.log;
        EXPECT_EQ(Describe(place.folder.Path() / "nevo") + Describe(place.temp), before) << "something was written";
    }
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

// A second start, which removes the folders of killed runs from the same temporary folder, leaves the
// folder of a run still going and its files: the run holds its lock. (The run itself may add settings
// files meanwhile.)
TEST(ViewerTemporarySettings, ARunningViewersFolderSurvivesASecondStart) {
    TemporarySettings place;
    ASSERT_FALSE(place.folder.Path().empty());
    RunningViewer first(place.folder.Path(), place.file, place.folder.Path() / "first.log", place.temp);
    ASSERT_TRUE(first.WaitUntilShown()) << first.Log();
    const std::vector<fs::path> folders = place.TemporaryFolders();
    ASSERT_EQ(folders.size(), 1u) << Describe(place.temp);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folders.front())) files.push_back(entry.path());
    ASSERT_FALSE(files.empty());

    const ViewerRun second =
        RunViewer(place.folder.Path(), place.file, "second.png", "TMPDIR='" + place.temp.string() + "'");
    EXPECT_EQ(second.status, 0) << second.log;
    for (const fs::path& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file << " was removed";

    first.Signal(SIGTERM);
    EXPECT_TRUE(first.WaitForExit()) << first.Log();
}

// Stands in for flock while a start removes leftover folders: just before the lock is taken, another
// start removes the folder and a new run makes it again under the same name, with a lock file of its
// own that it holds. The lock then taken is that of a file no longer in the folder.
class LockFileReplacedWhileLocking {
public:
    explicit LockFileReplacedWhileLocking(fs::path folder) : folder_(std::move(folder)) {}
    LockFileReplacedWhileLocking(const LockFileReplacedWhileLocking&) = delete;
    LockFileReplacedWhileLocking& operator=(const LockFileReplacedWhileLocking&) = delete;
    ~LockFileReplacedWhileLocking() {
        if (held_ >= 0) close(held_);
    }

    int operator()(int descriptor, int operation) {
        if (held_ < 0) {
            const fs::path fresh = folder_ / (std::string(viewer_settings::RUN_LOCK) + ".new");
            held_ = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (held_ >= 0 && flock(held_, LOCK_EX | LOCK_NB) == 0) {
                fs::rename(fresh, folder_ / viewer_settings::RUN_LOCK);
            }
        }
        return flock(descriptor, operation);
    }
    bool Replaced() const { return held_ >= 0; }

private:
    fs::path folder_;
    int held_ = -1;
};

TEST(ViewerTemporarySettings, AFolderWhoseLockFileWasReplacedWhileLockingIsKept) {
    Folder temp("viewer-leftovers");
    ASSERT_FALSE(temp.Path().empty());
    const fs::path remade = temp.Path() / "nevo-viewer-Remade";
    MakeRunFolder(remade);
    LockFileReplacedWhileLocking otherRun(remade);

    viewer_settings::RemoveLeftoverFolders(temp.Path().string(), std::ref(otherRun));
    ASSERT_TRUE(otherRun.Replaced());
    EXPECT_TRUE(fs::is_regular_file(remade / viewer_settings::RUN_LOCK)) << "the new run's folder was removed";
    EXPECT_TRUE(fs::is_regular_file(remade / "options.bin"));
}

}  // namespace
