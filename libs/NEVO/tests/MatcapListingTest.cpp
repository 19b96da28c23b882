// The matcap selector's listing: which files of the directory count, their order and their item texts.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/internal/SettingsFile.h"
#include "NEVO/modules/internal/MatcapListing.h"
#include "Recorders.h"

namespace nevo::modules::internal {
namespace {

// The content is no image, as the listing goes by file names. The parent directory must exist,
// since a failed open goes unnoticed here.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(MatcapListingTest, TakesPngFilesInByteOrderAndSkipsDirectoriesAndOtherExtensions)
{
    test::FreshDirectory directory;
    // Byte order puts capitals first, so "B.png" leads, and "a.b.png" comes before "a.png" because
    // "b" is less than "p". The extension is matched by case, which leaves out "upper.PNG".
    for (const char* name : {"b.png", "a.png", "c.jpg", "B.png", "upper.PNG", "x.png.bak", "a.b.png"}) {
        Touch(directory.Path() + name);
    }
    // A directory whose name ends in ".png" is no matcap, and the listing does not descend to the
    // file inside it.
    std::filesystem::create_directory(directory.Path() + "d.png");
    Touch(directory.Path() + "d.png/inner.png");

    EXPECT_EQ(ListMatcapFiles(directory.Path()), (std::vector<std::string>{"B.png", "a.b.png", "a.png", "b.png"}));
    // Two files may share an item text, here "a", so only the position tells them apart.
    EXPECT_EQ(MatcapItems(ListMatcapFiles(directory.Path())), (std::vector<std::string>{"B", "a", "a", "b"}));
}

TEST(MatcapListingTest, MissingOrEmptyDirectoryGivesNoItems)
{
    test::FreshDirectory directory;
    EXPECT_TRUE(ListMatcapFiles(directory.Path()).empty());
    EXPECT_TRUE(ListMatcapFiles(directory.Path() + "missing/").empty());
    Touch(directory.Path() + "file.png");
    // A path that leads to a file gives an empty list instead of throwing.
    EXPECT_TRUE(ListMatcapFiles(directory.Path() + "file.png").empty());
}

// Changes are seen from the next disk tick, which the engine starts at every update.
TEST(MatcapListingTest, SharedListingIsReadAgainOnlyWhenTheDirectoryChanged)
{
    test::FreshDirectory directory;
    Touch(directory.Path() + "b.png");
    const auto first = SharedMatcapFiles(directory.Path());
    EXPECT_EQ(*first, (std::vector<std::string>{"b.png"}));
    nevo::internal::StartDiskTick();
    // Compares the pointers, not the lists: the same object must be handed out again.
    EXPECT_EQ(SharedMatcapFiles(directory.Path()), first) << "an unchanged directory is not listed again";

    // The directory's time is set apart explicitly: file systems with coarse times might not tell.
    const auto before = std::filesystem::last_write_time(directory.Path());
    Touch(directory.Path() + "a.png");
    // Has to come after Touch, because adding the file changes the directory's time itself.
    std::filesystem::last_write_time(directory.Path(), before + std::chrono::seconds(2));
    nevo::internal::StartDiskTick();
    EXPECT_EQ(*SharedMatcapFiles(directory.Path()), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(*first, (std::vector<std::string>{"b.png"})) << "a listing handed out stays as it was";

    std::filesystem::remove(directory.Path() + "b.png");
    // Counted from the first time, so it differs from the 2 seconds set before and the removal is
    // noticed.
    std::filesystem::last_write_time(directory.Path(), before + std::chrono::seconds(4));
    nevo::internal::StartDiskTick();
    EXPECT_EQ(*SharedMatcapFiles(directory.Path()), (std::vector<std::string>{"a.png"}));

    // Asking for the missing directory first matters: its empty result must not stick once the
    // directory exists.
    EXPECT_TRUE(SharedMatcapFiles(directory.Path() + "missing/")->empty());
    std::filesystem::create_directory(directory.Path() + "missing/");
    Touch(directory.Path() + "missing/late.png");
    nevo::internal::StartDiskTick();
    EXPECT_EQ(*SharedMatcapFiles(directory.Path() + "missing/"), (std::vector<std::string>{"late.png"}))
        << "a directory made after a failed listing is read";
}

TEST(MatcapListingTest, ItemTextIsTheBaseNameCutBeforeItsFirstDot)
{
    struct Case {
        std::string fileName;
        std::string text;
    };
    // Both slash and backslash end the directory part, and a dot in a directory name does not
    // count: "a.dir/plain" stays "plain". A name that starts with its dot gives an empty text.
    const Case cases[] = {
        {"clay.png", "clay"},         {"a.b.png", "a"},         {"dir/gold.png", "gold"},
        {"dir\\sub/red.x.png", "red"}, {"a.dir/plain", "plain"}, {".png", ""},
        {"noext", "noext"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatcapItemText(c.fileName), c.text) << c.fileName;
    }
}

// Compares the whole list because a matcap is chosen by index. A new file sorted ahead of the
// others, say "amber.png", would move index 5 from "porcelain" to "gold".
TEST(MatcapListingTest, ShippedMatcapsListInTheirFixedOrder)
{
    // The default matcap index 5 picks the sixth of these.
    EXPECT_EQ(MatcapItems(ListMatcapFiles(std::string(NEVO_ASSET_DIR) + "matcaps/")),
              (std::vector<std::string>{"basalt", "bronze", "chrome", "clay", "gold", "porcelain", "red_wax"}));
}

}  // namespace
}  // namespace nevo::modules::internal
