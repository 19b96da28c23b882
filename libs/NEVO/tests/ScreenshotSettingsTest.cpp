/*
 * Checks the screenshot settings without a GUI: defaults, the bytes written and read, the refusal
 * of corrupt files, the conversion of spinner values and the file names derived from the settings.
 * Fields assembles file bodies without Export(), so a mistake made alike in Export() and Import()
 * still shows. The bodies carry no version, because Import() starts at the name length. The naming
 * tests call static functions of ScreenshotManager on a fresh directory, with local time pinned to
 * UTC.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/ScreenshotManager.h"
#include "NEVO/ScreenshotSettings.h"
#include "NevoTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo::testing {
namespace {

// Handed to Import() as the caller and expected back in the logged message, so errors are reported
// under the name of the calling function.
const char* const CALLER = "nevo::ScreenshotManager::LoadSettings";

// The fields after the version, in file order; texts behind a 32-bit unsigned length.
struct Fields {
    // These values all differ from the defaults of ScreenshotSettings, so a field taken over from
    // such a file is noticeable.
    std::string name = "shot";
    std::int32_t background = 1;
    std::string directory = "/tmp/shots/";
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    // Whole bytes rather than bools, so that a test can write a flag value such as 2.
    std::uint8_t useTimestamp = 0;
    std::uint8_t overwrite = 1;

    // Returns the first cutAt bytes of the body, or all of it by default. The lengths are computed
    // from the texts, so changing a text keeps the body consistent. With the values above it has 4
    // + 4 + 4 + 4 + 11 + 4 + 4 + 1 + 1 = 37 bytes.
    std::string Bytes(std::size_t cutAt = std::string::npos) const
    {
        // The qualifier is needed because inside this struct the plain name Bytes means the member
        // function.
        testing::Bytes bytes;
        bytes.Add(static_cast<std::uint32_t>(name.size()));
        std::string out = bytes.str() + name;
        out += testing::Bytes().Add(background).Add(static_cast<std::uint32_t>(directory.size())).str() + directory;
        out += testing::Bytes().Add(width).Add(height).Byte(useTimestamp).Byte(overwrite).str();
        return out.substr(0, cutAt);
    }
};

TEST(ScreenshotSettingsTest, DefaultsAndBackgroundTable)
{
    const ScreenshotSettings settings;
    EXPECT_EQ(settings.directory, "./screenshots/");
    EXPECT_EQ(settings.size, glm::uvec2(1920, 1080));
    EXPECT_EQ(settings.name, "Screenshot");
    EXPECT_EQ(settings.background, 0);
    EXPECT_TRUE(settings.useTimestamp);
    EXPECT_FALSE(settings.overwriteAllowed);

    EXPECT_EQ(ScreenshotSettings::GetBackgroundNames(), (std::vector<std::string>{"Dark", "White", "Transparent"}));
    // Parallel to the names: the background number in the settings indexes both tables, so their
    // order must agree. Entry 2, "Transparent", is the one with alpha 0.
    const auto& colors = ScreenshotSettings::GetBackgroundColors();
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_FLOAT_EQ(colors[0].r, 0.239f);
    EXPECT_FLOAT_EQ(colors[0].b, 0.239f);
    EXPECT_FLOAT_EQ(colors[0].a, 1.0f);
    EXPECT_FLOAT_EQ(colors[1].g, 1.0f);
    EXPECT_FLOAT_EQ(colors[2].a, 0.0f);
}

TEST(ScreenshotSettingsTest, WritesTheFieldsInFileOrder)
{
    ScreenshotSettings settings;
    settings.name = "shot";
    settings.background = 1;
    settings.directory = "/tmp/shots/";
    settings.size = {800, 600};
    settings.useTimestamp = false;
    settings.overwriteAllowed = true;
    std::ostringstream out;
    settings.Export(out);
    // The settings above repeat the values of Fields one by one, so the two byte strings must be
    // equal.
    EXPECT_EQ(out.str(), Fields().Bytes());
}

TEST(ScreenshotSettingsTest, ReadsWhatItWrote)
{
    ScreenshotSettings written;
    // UTF-8 text, to show that the length counts bytes: 7 for 6 letters. The literal is split
    // because the letters "be" would otherwise be read as further hex digits of the escape.
    written.name = "Gr\xC3\xA4""ber";
    // An empty directory survives the round trip. Turning it into "./" happens when the dialog is
    // edited, not in the file format.
    written.directory = "";
    // Both ends of the allowed range, 1 and MAX_SIDE, have to be accepted.
    written.size = {1, ScreenshotSettings::MAX_SIDE};
    written.background = 2;
    written.useTimestamp = false;
    written.overwriteAllowed = true;
    std::stringstream file;
    written.Export(file);

    ScreenshotSettings read;
    utils::testing::ScopedLogCapture log;
    ASSERT_TRUE(read.Import(file, CALLER));
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.directory, "");
    EXPECT_EQ(read.size, written.size);
    EXPECT_EQ(read.background, 2);
    EXPECT_FALSE(read.useTimestamp);
    EXPECT_TRUE(read.overwriteAllowed);
    EXPECT_TRUE(log.Messages().empty());
}

TEST(ScreenshotSettingsTest, RefusesACorruptFileWholeAndSaysWhy)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // Gives the body of an otherwise valid file with one change, so the expected reason can only
    // stem from that change.
    const auto with = [](auto change) {
        Fields fields;
        change(fields);
        return fields.Bytes();
    };
    const std::string full = Fields().Bytes();
    // The limit on a length is checked before the text is read: the huge length is reported as too
    // long, not as a text that ends early. Cutting 1 of the 37 bytes loses just the overwrite
    // flag. Cutting 10 leaves 27, which end with the directory, so the width is the first field
    // missing.
    const Case cases[] = {
        {"empty", "", "the length of the name is missing"},
        {"huge name length", testing::Bytes().Add(std::uint32_t{0xFFFFFFF0u}).str() + "abc",
         "the name is 4294967280 bytes long, more than 4096"},
        {"name longer than the file", testing::Bytes().Add(std::uint32_t{20}).str() + "abc", "the name ends early"},
        {"background -1", with([](Fields& f) { f.background = -1; }), "the background -1 is not 0, 1 or 2"},
        {"background 3", with([](Fields& f) { f.background = 3; }), "the background 3 is not 0, 1 or 2"},
        {"directory too long", with([](Fields& f) { f.directory.assign(4097, 'd'); }),
         "the directory is 4097 bytes long, more than 4096"},
        {"width 0", with([](Fields& f) { f.width = 0; }), "the width 0 is not between 1 and 16384"},
        {"height 0", with([](Fields& f) { f.height = 0; }), "the height 0 is not between 1 and 16384"},
        {"huge width", with([](Fields& f) { f.width = 0x7FFFFFFF; }), "the width 2147483647 is not between 1 and 16384"},
        {"huge height", with([](Fields& f) { f.height = 16385; }), "the height 16385 is not between 1 and 16384"},
        {"flag 2", with([](Fields& f) { f.useTimestamp = 2; }), "the use timestamp flag holds 2 instead of 0 or 1"},
        {"no overwrite flag", full.substr(0, full.size() - 1), "the overwrite allowed flag is missing"},
        {"cut in the width", full.substr(0, full.size() - 10), "the width is missing"},
    };
    for (const Case& c : cases) {
        ScreenshotSettings settings;
        // Differs both from the default and from the name in the files. Most cases fail after a
        // readable name, so this shows that Import() changes nothing until the whole body has been
        // accepted.
        settings.name = "kept";
        std::istringstream file(c.bytes);
        utils::testing::ScopedLogCapture log;
        EXPECT_FALSE(settings.Import(file, CALLER)) << c.what;
        EXPECT_EQ(settings.name, "kept") << c.what;
        EXPECT_EQ(settings.size, glm::uvec2(1920, 1080)) << c.what;
        EXPECT_EQ(settings.background, 0) << c.what;
        // Exactly one message per refused file. Fatal, because the next check reads the first
        // element.
        ASSERT_EQ(log.Messages().size(), 1u) << c.what;
        EXPECT_EQ(log.Messages()[0],
                  (utils::testing::LoggedMessage{ulog::Type::Error,
                                                 "Screenshot settings file is corrupt: " + c.reason +
                                                     "; keeping the current settings",
                                                 CALLER}))
            << c.what;
    }
}

TEST(ScreenshotSettingsTest, SpinnerValuesBecomePixelSides)
{
    struct Case {
        double value;
        std::uint32_t side;
    };
    // Fractions are cut off, not rounded, and the result is held within 1 to 16384: 0.5 would
    // become 0 and is raised to 1, while 16384.7 gives 16384. Negative values, 1e12 and NaN cannot
    // be converted to a 32-bit unsigned number as they are, so they need handling before the cast.
    // NaN gives 1.
    const Case cases[] = {
        {800.9, 800}, {800.0, 800}, {1.0, 1}, {0.5, 1}, {0.0, 1}, {-3.0, 1},
        {16384.0, 16384}, {16384.7, 16384}, {1e12, 16384}, {std::nan(""), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenshotSettings::SideFromValue(c.value), c.side) << c.value;
}

// Screenshot file names: the directory joined as typed, the local time or the name, ".png", and a number
// in brackets before ".png" while a file of that name exists.
class ScreenshotNamingTest : public ::testing::Test {
protected:
    // Time-stamped names use local time, so the zone is fixed to make the expected text the same
    // on every machine. tzset() makes the C library take up the changed variable.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        ::unsetenv("TZ");
        ::tzset();
    }
    // Only the existence of the file matters to the numbering, not its content. The directory must
    // exist already, as opening a stream does not create it.
    void Touch(const std::string& path) { std::ofstream(path) << "png"; }

    test::FreshDirectory directory;
};

TEST_F(ScreenshotNamingTest, NamesByTimeOrNameAndNumbersExistingFiles)
{
    const std::string dir = directory.Path();
    const std::time_t noon = 1781352000;  // 2026-06-13 12:00:00 UTC
    ScreenshotSettings settings;
    settings.directory = dir;
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "2026_06_13_12_00_00.png");
    Touch(dir + "2026_06_13_12_00_00.png");
    // Two pictures within the same second would get the same time stamp, so these names are
    // numbered as well.
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "2026_06_13_12_00_00(1).png");

    settings.useTimestamp = false;
    settings.name = "Screenshot";
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "Screenshot.png");
    Touch(dir + "Screenshot.png");
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "Screenshot(1).png");
    Touch(dir + "Screenshot(1).png");
    // Counting starts at 1 and goes on to the first free number: with the plain name and (1)
    // taken, the result is (2).
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "Screenshot(2).png");
    // With overwriting allowed the existing files are not considered, and the plain name is
    // returned although it is taken.
    settings.overwriteAllowed = true;
    EXPECT_EQ(ScreenshotManager::NextFilePath(settings, noon), dir + "Screenshot.png");

    // A directory in the way counts as no file.
    std::filesystem::create_directory(dir + "folder.png");
    EXPECT_EQ(ScreenshotManager::MakePathUnique(dir + "folder.png"), dir + "folder.png");
}

TEST_F(ScreenshotNamingTest, NumbersKeepTheWholePathBeforeTheExtension)
{
    const std::string dir = directory.Path();
    struct Case {
        // The path expected while no such file exists, and the one expected once the first has
        // been created.
        std::string directory, name, first, numbered;
    };
    // A directory typed without its separator is joined to the name, and numbering keeps it once;
    // a name with dots keeps them.
    const Case cases[] = {
        {dir + "shots", "Screenshot", dir + "shotsScreenshot.png", dir + "shotsScreenshot(1).png"},
        {dir, "scan.v2", dir + "scan.v2.png", dir + "scan.v2(1).png"},
        {dir + "a.b/", "front", dir + "a.b/front.png", dir + "a.b/front(1).png"},
    };
    // Needed for Touch() to create a file in it. The dot in the directory name checks that the
    // number goes before the final ".png" and not at an earlier dot.
    std::filesystem::create_directory(dir + "a.b");
    for (const Case& c : cases) {
        ScreenshotSettings settings;
        settings.useTimestamp = false;
        settings.directory = c.directory;
        settings.name = c.name;
        // The time 0 has no effect here, because time stamps are off.
        EXPECT_EQ(ScreenshotManager::NextFilePath(settings, 0), c.first);
        Touch(c.first);
        EXPECT_EQ(ScreenshotManager::NextFilePath(settings, 0), c.numbered);
    }
}

}  // namespace
}  // namespace nevo::testing
