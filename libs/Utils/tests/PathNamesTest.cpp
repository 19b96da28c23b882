// A path's folder and file name, split at its last '/' or '\\': model names, texture names and listings
// written on Windows keep their folders apart the same way.

#include <gtest/gtest.h>

#include <string_view>

#include "Utils/PathNames.h"

namespace {

using utils::PathSeparators;

// Each row is split by its separators; a backslash is part of a name wherever '/' alone separates.
TEST(PathNamesTest, SplitsAtTheLastSeparator) {
    struct Case {
        std::string_view path;
        PathSeparators separators;
        std::string_view folder;
        std::string_view name;
    };
    const Case cases[] = {
        {"", PathSeparators::SlashOrBackslash, "", ""},
        {"model.obj", PathSeparators::SlashOrBackslash, "", "model.obj"},
        {"/model.obj", PathSeparators::SlashOrBackslash, "", "model.obj"},
        {"scans/model.obj", PathSeparators::SlashOrBackslash, "scans", "model.obj"},
        {"/data/scans/model.obj", PathSeparators::SlashOrBackslash, "/data/scans", "model.obj"},
        {"C:\\scans\\model.obj", PathSeparators::SlashOrBackslash, "C:\\scans", "model.obj"},
        {"scans\\day/model.obj", PathSeparators::SlashOrBackslash, "scans\\day", "model.obj"},
        {"scans/day\\model.obj", PathSeparators::SlashOrBackslash, "scans/day", "model.obj"},
        {"scans//model.obj", PathSeparators::SlashOrBackslash, "scans/", "model.obj"},
        {"scans/", PathSeparators::SlashOrBackslash, "scans", ""},
        {"scans\\", PathSeparators::SlashOrBackslash, "scans", ""},
        {"scans/..", PathSeparators::SlashOrBackslash, "scans", ".."},
        {"model.obj", PathSeparators::Slash, "", "model.obj"},
        {"/model.obj", PathSeparators::Slash, "", "model.obj"},
        {"/data/scans/model.obj", PathSeparators::Slash, "/data/scans", "model.obj"},
        {"scans/day\\model.obj", PathSeparators::Slash, "scans", "day\\model.obj"},
        {"C:\\scans\\model.obj", PathSeparators::Slash, "", "C:\\scans\\model.obj"},
        {"scans/", PathSeparators::Slash, "scans", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::FolderOf(c.path, c.separators), c.folder) << c.path;
        EXPECT_EQ(utils::FileNameOf(c.path, c.separators), c.name) << c.path;
    }
}

}  // namespace
