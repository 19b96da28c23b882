// A path's folder and file name, split at its last '/' or '\\': model names, texture names and listings
// written on Windows keep their folders apart the same way.

#include <gtest/gtest.h>

#include <string_view>

#include "Utils/PathNames.h"

namespace {

TEST(PathNamesTest, SplitsAtTheLastSeparatorOfEitherKind) {
    struct Case {
        std::string_view path;
        std::string_view folder;
        std::string_view name;
    };
    const Case cases[] = {
        {"", "", ""},
        {"model.obj", "", "model.obj"},
        {"/model.obj", "", "model.obj"},
        {"scans/model.obj", "scans", "model.obj"},
        {"/data/scans/model.obj", "/data/scans", "model.obj"},
        {"C:\\scans\\model.obj", "C:\\scans", "model.obj"},
        {"scans\\day/model.obj", "scans\\day", "model.obj"},
        {"scans/day\\model.obj", "scans/day", "model.obj"},
        {"scans//model.obj", "scans/", "model.obj"},
        {"scans/", "scans", ""},
        {"scans\\", "scans", ""},
        {"..", "", ".."},
        {"scans/..", "scans", ".."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(utils::FileNameOf(c.path), c.name) << c.path;
    }
}

}  // namespace
