/*
 * Checks how paths are matched to file types and how folders are inspected and created. HasType,
 * HasAnyType and EndsWith compare the end of the text with letter case kept, while NamesAnyType,
 * GetTypeFromPath and IsOfType ignore case. The last test works on real files under one temporary
 * folder, each step building on what the earlier ones created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/io/FileTypes.h"

namespace {

using file_types::Type;

TEST(FileTypesTest, ExtensionsAndLists) {
    EXPECT_EQ(file_types::GetExtension(Type::ZOLT), "zolt");
    EXPECT_EQ(file_types::GetExtension(Type::EXR), "exr");
    // Type values run from 0 to 12, so 13 is the first that names no type; it yields an empty
    // text.
    EXPECT_EQ(file_types::GetExtension(static_cast<Type>(13)), "");
    ASSERT_EQ(file_types::ALL_TYPES.size(), 13u);
    // Each type sits at the index equal to its value, so a type added or moved in the enum must
    // take the same place in the list.
    for (std::size_t i = 0; i < file_types::ALL_TYPES.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(file_types::ALL_TYPES[i]), i);
    }
}

TEST(FileTypesTest, EndsWithFamilyIsCaseSensitive) {
    // The dot is no part of the comparison, so scanzolt counts as a match. The value 200 names no
    // type and still matches its path, in line with EndsWith, which finds an empty ending in any
    // text.
    const struct {
        const char* path;
        Type type;
        bool expected;
    } cases[] = {
        {"scan.zolt", Type::ZOLT, true},      {"scanzolt", Type::ZOLT, true},
        {"scan.ZOLT", Type::ZOLT, false},     {"scan.zolt.bak", Type::ZOLT, false},
        {"x.PLY", Type::PLY, false},          {"x.PlY", Type::OBJ, false},
        {"anything", static_cast<Type>(200), true},
    };
    for (const auto& c : cases) EXPECT_EQ(file_types::HasType(c.path, c.type), c.expected) << c.path;
    EXPECT_TRUE(file_types::HasAnyType("a.exr", file_types::SCAN_EXPORT_TYPES));
    EXPECT_FALSE(file_types::HasAnyType("a.exr", file_types::MESH_EXPORT_TYPES));
    EXPECT_FALSE(file_types::HasAnyType("a.zolt", {}));
    EXPECT_FALSE(file_types::HasAnyType("A.EXR", file_types::SCAN_EXPORT_TYPES));
    EXPECT_TRUE(file_types::EndsWith("abc", ""));
    EXPECT_FALSE(file_types::EndsWith("ABC", "bc"));
}

// Readers and writers are picked from a name by one rule, letter case ignored: BOX.ZOLT is a block file as
// box.zolt is.
TEST(FileTypesTest, ReadersAndWritersArePickedWhateverTheLetterCase) {
    const struct {
        const char* path;
        const std::vector<Type>& types;
        bool expected;
    } cases[] = {
        {"BOX.ZOLT", file_types::ZOLT_TYPES, true},         {"box.Zolt", file_types::ZOLT_TYPES, true},
        {"boxZOLT", file_types::ZOLT_TYPES, true},          {"box.ZOLT.bak", file_types::ZOLT_TYPES, false},
        {"A.EXR", file_types::SCAN_EXPORT_TYPES, true},     {"A.EXR", file_types::MESH_EXPORT_TYPES, false},
        {"wave.PLY", file_types::MESH_EXPORT_TYPES, true},  {"wave.PLY", file_types::ZOLT_TYPES, false},
    };
    for (const auto& c : cases) EXPECT_EQ(file_types::NamesAnyType(c.path, c.types), c.expected) << c.path;
}

TEST(FileTypesTest, LookupFamilyIgnoresCase) {
    // The text after the last dot decides, so archive.tar.ply is PLY. Without a dot the whole name
    // is looked up, as for ply, and a dot in a folder name gives no type.
    const struct {
        const char* path;
        std::optional<Type> expected;
    } cases[] = {
        {"Model.OBJ", Type::OBJ}, {"archive.tar.ply", Type::PLY}, {"ends.", std::nullopt},
        {"ply", Type::PLY},       {"C:/dir.zolt/file", std::nullopt}, {"photo.JpG", Type::JPG},
    };
    for (const auto& c : cases) EXPECT_EQ(file_types::GetTypeFromPath(c.path), c.expected) << c.path;
    EXPECT_TRUE(file_types::IsOfType("x.PLY", Type::PLY));
    EXPECT_FALSE(file_types::IsOfType("x.PLY", Type::OBJ));
}

TEST(FileTypesTest, PathHelpers) {
    // The cut falls at the last separator, and the backslash before it stays as written. A bare
    // name and a file in the root both give an empty parent.
    EXPECT_EQ(file_types::GetParentDirectory("out\\sub/file.zolt"), "out\\sub");
    EXPECT_EQ(file_types::GetParentDirectory("file.zolt"), "");
    EXPECT_EQ(file_types::GetParentDirectory("/file.zolt"), "");
    EXPECT_TRUE(file_types::IsDirectory(""));

    const auto root = std::filesystem::path(::testing::TempDir()) / ("file_types_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const std::string nested = (root / "a" / "b").string();
    EXPECT_FALSE(file_types::IsDirectory(nested));
    EXPECT_TRUE(file_types::CreateDirectories(nested));
    EXPECT_TRUE(file_types::IsDirectory(nested));
    EXPECT_FALSE(file_types::FileExists(nested));

    const std::string file = (root / "a" / "file.txt").string();
    std::ofstream(file) << "x";
    EXPECT_TRUE(file_types::FileExists(file));
    EXPECT_FALSE(file_types::IsDirectory(file));
    // A file in the way makes CreateDirectories throw, whereas PrepareParentDirectory below
    // answers the same obstacle by returning false and logging one message.
    EXPECT_THROW(file_types::CreateDirectories(file + "/below"), std::filesystem::filesystem_error);
    EXPECT_FALSE(file_types::FileExists((root / "missing").string()));

    EXPECT_TRUE(file_types::PrepareParentDirectory((root / "c" / "d" / "out.zolt").string()));
    EXPECT_TRUE(file_types::IsDirectory((root / "c" / "d").string()));
    {
        utils::testing::ScopedLogCapture capture;
        EXPECT_FALSE(file_types::PrepareParentDirectory(file + "/below/out.zolt"));  // a file is in the way
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].caller, "file_types::PrepareParentDirectory");
    }
    std::filesystem::remove_all(root);
}

}  // namespace
