// The viewer's exit status for a file it cannot show, as a script running it sees it: 1 for a picture
// as for a model file, whether the file is damaged or missing.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

struct Unreadable {
    const char* name;
    const char* file;
    const char* content;  // nullptr: no such file
};

void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

class ViewerUnreadableFile : public ::testing::TestWithParam<Unreadable> {};

TEST_P(ViewerUnreadableFile, ExitsWithOne) {
    const Unreadable& c = GetParam();
    Folder folder("viewer-exit");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / c.file;
    if (c.content) std::ofstream(file, std::ios::binary) << c.content;

    const ViewerExit run = StartViewer(folder.Path(), file, "shot.png", "timeout 120");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("Could not read"), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerUnreadableFile,
    ::testing::Values(Unreadable{"damaged_png", "picture.png", "\x89PNG\r\n\x1a\n but nothing of a picture"},
                      Unreadable{"text_as_jpeg", "picture.jpg", "not a picture at all"},
                      Unreadable{"missing_bmp", "picture.bmp", nullptr},
                      Unreadable{"damaged_ply", "model.ply", "ply\nformat nonsense\nend_header\n"},
                      Unreadable{"missing_obj", "model.obj", nullptr}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

}  // namespace
