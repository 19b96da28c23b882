// The viewer's exit status for a file it cannot show, as a script running it sees it: 1 for a picture
// as for a model file, whether the file is damaged, empty, missing or no file at all, found before any
// window opens, and no settings folder left behind by such a run; 1 with the missing font file named
// when the skin lacks one; a picture of a kind it does not show is refused by name, and a picture is
// known by its bytes whatever its name. Its arguments as command-line tools take them: "--" ends the
// options, --help prints the usage, a frame count is a positive whole number, an option without its
// value says so.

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
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

struct Unreadable {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> make;  // puts what stands at the file's path
    const char* said;                           // what the viewer's output holds
};

void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

std::function<void(const fs::path&)> Holding(const char* bytes) {
    return [bytes](const fs::path& path) { std::ofstream(path, std::ios::binary) << bytes; };
}

void Nothing(const fs::path&) {}

class ViewerUnreadableFile : public ::testing::TestWithParam<Unreadable> {};

TEST_P(ViewerUnreadableFile, ExitsWithOneAndLeavesNoSettings) {
    const Unreadable& c = GetParam();
    Folder folder("viewer-exit");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / c.file;
    c.make(file);

    // Without a display: a viewer that opened a window before judging the file could not start.
    const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "env -u DISPLAY -u WAYLAND_DISPLAY timeout 120");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("could not start"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Texture"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Path() / "nevo"))) << "a settings folder was left";
    // The refusal is said in one line or two, beside the line that says what is read.
    int refusal = 0;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);) {
        refusal += line.rfind("Reading ", 0) != 0 && line.rfind("[Info]", 0) != 0;
    }
    EXPECT_GE(refusal, 1) << run.log;
    EXPECT_LE(refusal, 2) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerUnreadableFile,
    ::testing::Values(
        Unreadable{"damaged_png", "picture.png", Holding("\x89PNG\r\n\x1a\n but nothing of a picture"),
                   "Picture file"},
        Unreadable{"text_as_jpeg", "picture.jpg", Holding("not a picture at all"),
                   "is not a PNG, JPEG, GIF or BMP picture"},
        Unreadable{"empty_png", "picture.png", Holding(""), "holds no bytes"},
        Unreadable{"missing_bmp", "picture.bmp", Nothing, "No such file or directory"},
        // Nobody writes into the FIFO: a reader that opened it as a file would wait for good.
        Unreadable{"fifo_as_png", "picture.png",
                   [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        // A model's name: the look at its first bytes for a picture's must not wait either.
        Unreadable{"fifo_as_obj", "model.obj",
                   [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "it is a FIFO"},
        Unreadable{"link_to_an_endless_device", "picture.png",
                   [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, "is not a regular file"},
        // Picture names go to the picture decoder, whose reason is said, in any letter case.
        Unreadable{"gif_cut_short", "picture.gif", Holding("GIF89a"), "picture.gif"},
        Unreadable{"tga_in_capitals", "PICTURE.TGA", Holding(""), "holds no bytes"},
        // A picture the decoder does not read, refused before the model reader sees it.
        Unreadable{"exr", "picture.exr", Holding("v/1\x01"),
                   "picture.exr is an EXR picture, which the viewer does not show (it shows PNG, JPEG, GIF, BMP and TGA"},
        Unreadable{"damaged_ply", "model.ply", Holding("ply\nformat nonsense\nend_header\n"), "cannot be loaded"},
        Unreadable{"missing_obj", "model.obj", Nothing, "model.obj' does not exist"},
        // Neither a picture by its bytes nor a type by its name: every type the viewer shows is named.
        Unreadable{"no_extension", "model", Holding("v 0 0 0\n"),
                   "model has no extension and is no picture: the viewer shows block files (.zolt), models (.bvh, "
                   ".dae, .fbx, .obj, .ply, .stl) and pictures (PNG, JPEG, GIF, BMP and TGA)."}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

// A run that shows nothing removes only the settings folder it made: another file's folder beside it
// (another viewer may be using it) and a folder an earlier run of the file made stay as they were.
TEST(ViewerUnreadableFile, SettingsFoldersThatWereThereStay) {
    Folder folder("viewer-exit");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "picture.png";
    std::ofstream(file) << "not a picture";
    const fs::path own = SettingsFolder(folder.Path(), file);
    const fs::path sibling = own.parent_path() / "other.obj-0123456789abcdef";
    fs::create_directories(sibling);
    std::ofstream(sibling / "options.bin") << "another file's settings";

    const ViewerExit first = StartViewer(folder.Path(), file, "first.png", "timeout 120");
    EXPECT_EQ(first.status, 1) << first.log;
    EXPECT_FALSE(fs::exists(fs::symlink_status(own))) << "this run's own settings folder was left";
    EXPECT_EQ(ReadBytes(sibling / "options.bin"), "another file's settings");

    fs::create_directories(own);
    std::ofstream(own / "options.bin") << "an earlier run's settings";
    const ViewerExit second = StartViewer(folder.Path(), file, "second.png", "timeout 120");
    EXPECT_EQ(second.status, 1) << second.log;
    EXPECT_EQ(ReadBytes(own / "options.bin"), "an earlier run's settings");
    EXPECT_EQ(ReadBytes(sibling / "options.bin"), "another file's settings");
}

// A picture that passes the checks before the window opens is shown once it has one.
TEST(ViewerPicture, OneThatPassesTheChecksIsShown) {
    Folder folder("viewer-picture");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "red.png";
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 32 * 32; ++i) red.insert(red.end(), {220, 32, 32});
    ASSERT_NE(stbi_write_png(file.c_str(), 32, 32, 3, red.data(), 32 * 3), 0);

    const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "timeout 120");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("a picture of 32 x 32 pixels"), std::string::npos) << run.log;
    const Image shot = ReadPng(run.screenshot);
    ASSERT_GT(shot.width, 0) << run.log;
    // The middle of the canvas, which lies left of the sidebar.
    const glm::ivec3 middle = shot.At(shot.width * 2 / 5, shot.height / 2);
    const glm::ivec3 off = glm::abs(middle - glm::ivec3(220, 32, 32));
    EXPECT_LE(std::max({off.x, off.y, off.z}), 3) << middle.x << " " << middle.y << " " << middle.z;
}

// A picture is known by its bytes: one GIF under a picture's name of another kind, in capitals or without
// an extension is shown as under its own.
TEST(ViewerPicture, OneIsShownWhateverItsName) {
    // One red pixel: a colour table of red and black, the pixel of colour 0.
    const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                       "\x00\x00\x02\x02\x44\x01\x00;";
    for (const char* name : {"red.gif", "red.png", "RED.GIF", "red"}) {
        SCOPED_TRACE(name);
        Folder folder("viewer-picture");
        ASSERT_FALSE(folder.Path().empty());
        const fs::path file = folder.Path() / name;
        std::ofstream(file, std::ios::binary).write(gif, sizeof gif - 1);

        const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "timeout 120");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_NE(run.log.find("a picture of 1 x 1 pixels"), std::string::npos) << run.log;
        const Image shot = ReadPng(run.screenshot);
        ASSERT_GT(shot.width, 0) << run.log;
        const glm::ivec3 middle = shot.At(shot.width * 2 / 5, shot.height / 2);
        const glm::ivec3 off = glm::abs(middle - glm::ivec3(255, 0, 0));
        EXPECT_LE(std::max({off.x, off.y, off.z}), 3) << middle.x << " " << middle.y << " " << middle.z;
    }
}

// A cube as an ASCII PLY file: eight corners, six square faces.
const char* const CUBE_PLY =
    "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 6\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

struct Arguments {
    const char* name;
    const char* arguments;  // after the viewer's path, as a shell reads them
    int status;
    const char* said;  // what the viewer's output holds
};

void PrintTo(const Arguments& c, std::ostream* out) { *out << c.name; }

class ViewerArguments : public ::testing::TestWithParam<Arguments> {};

TEST_P(ViewerArguments, StatusAndOutputFollowTheArguments) {
    const Arguments& c = GetParam();
    Folder folder("viewer-arguments");
    ASSERT_FALSE(folder.Path().empty());
    std::ofstream(folder.Path() / "-frames.ply") << CUBE_PLY;
    std::ofstream(folder.Path() / "cube.ply") << CUBE_PLY;

    const std::string log = (folder.Path() / "viewer.log").string();
    const std::string command = "cd '" + folder.Path().string() + "' && timeout 120 '" VIEWER_BINARY "' " +
                                c.arguments + " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = ReadBytes(log);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerArguments,
    ::testing::Values(
        Arguments{"file_named_like_an_option", "--frames 3 -- -frames.ply", 0, "1 mesh(es)"},
        Arguments{"same_file_without_the_end_of_options", "--frames 3 -frames.ply", 2,
                  "Unknown argument '-frames.ply'"},
        Arguments{"second_file_after_the_end_of_options", "--frames 3 -- -frames.ply cube.ply", 2, "a second one"},
        Arguments{"option_after_the_end_of_options", "-- --frames", 1, "--frames has no extension"},
        Arguments{"help", "--help", 0, "usage: viewer"},
        Arguments{"short_help", "-h", 0, "usage: viewer"},
        Arguments{"help_after_a_file", "cube.ply --help", 0, "usage: viewer"},
        Arguments{"unknown_option", "--colour red", 2, "Unknown argument '--colour'"},
        Arguments{"frames_not_a_number", "--frames abc cube.ply", 2, "positive whole number of frames, not 'abc'"},
        Arguments{"frames_zero", "--frames 0 cube.ply", 2, "positive whole number of frames, not '0'"},
        Arguments{"frames_negative", "--frames -3 cube.ply", 2, "positive whole number of frames, not '-3'"},
        Arguments{"frames_with_a_tail", "--frames 5x cube.ply", 2, "positive whole number of frames, not '5x'"},
        Arguments{"frames_beyond_int", "--frames 99999999999 cube.ply", 2, "not '99999999999'"},
        Arguments{"frames_without_a_value", "cube.ply --frames", 2, "--frames needs a number of frames."},
        Arguments{"screenshot_without_a_value", "cube.ply --screenshot", 2,
                  "--screenshot needs the path of a PNG file."},
        Arguments{"screenshot_without_frames", "--screenshot shot.png cube.ply", 0, "Screenshot saved: "}),
    [](const ::testing::TestParamInfo<Arguments>& info) { return std::string(info.param.name); });

// A copy of the viewer's assets without one of the skin's font files (a build made without fetching
// them): the other entries are links to the real ones.
fs::path AssetsWithoutFont(const fs::path& where, const char* font) {
    // Not from __FILE__: a compiler cache may hand the compiler a path relative to the build folder.
    const fs::path real = VIEWER_ASSET_DIR;
    const fs::path copy = where / "assets";
    fs::create_directories(copy / "resources");
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() != "resources") fs::create_symlink(entry.path(), copy / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(real / "resources")) {
        if (entry.path().filename() != font) {
            fs::create_symlink(entry.path(), copy / "resources" / entry.path().filename());
        }
    }
    return copy;
}

// The missing font is named in one error line, and the viewer ends as for any start that fails.
TEST(ViewerWithoutFont, NamesTheMissingFontFileInOneLineAndExitsWithOne) {
    for (const char* font : {"InriaSans-Regular.ttf", "InriaSans-Bold.ttf"}) {
        SCOPED_TRACE(font);
        Folder folder("viewer-font");
        ASSERT_FALSE(folder.Path().empty());
        const fs::path assets = AssetsWithoutFont(folder.Path(), font);
        std::ofstream(folder.Path() / "cube.ply") << CUBE_PLY;

        const ViewerExit run = StartViewer(folder.Path(), folder.Path() / "cube.ply", "shot.png",
                                           "NEVO_ASSETS='" + assets.string() + "/' timeout 120");
        EXPECT_EQ(run.status, 1) << run.log;
        std::vector<std::string> errors;
        std::istringstream lines(run.log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("[Error]") != std::string::npos) errors.push_back(line);
        }
        ASSERT_EQ(errors.size(), 1u) << run.log;
        EXPECT_NE(errors[0].find(std::string("font file ") + font + " is missing"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Scheme files"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("The viewer could not start"), std::string::npos) << run.log;
    }
}

}  // namespace
