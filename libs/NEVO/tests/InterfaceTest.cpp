/*
 * Exercises the library's free functions: version, directories, calls made before start-up,
 * modifier bits and message boxes. The directory setters put their result into the engine
 * instance, and the tests read it back from there. The message box handler is shared by the whole
 * process, so a test that installs its own has to put the previous one back.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "Recorders.h"

namespace nevo {
namespace {

TEST(InterfaceTest, VersionIsZeroSevenZeroOnEveryCall) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetVersion(), utils::Version(0, 7, 0));
    }
}

TEST(InterfaceTest, AssetDirectoryIsStoredOnlyWhenItExists) {
    test::Recorders recorders;
    test::FreshDirectory directory;
    const std::string folder = directory.Path() + "assets";
    std::filesystem::create_directory(folder);
    test::WriteFileBytes(directory.Path() + "file", "x");

    SetAssetDirectory(folder);
    // The stored path ends with a separator even though the given one did not, so file names can
    // be appended to it directly.
    EXPECT_EQ(Engine::CreateInstance().GetAssetDirectory(), folder + "/");

    // A regular file is refused just like a missing path. Each refusal logs a warning and leaves
    // the directory stored earlier in place.
    const std::string refused[] = {directory.Path() + "file", directory.Path() + "missing"};
    for (const std::string& path : refused) {
        SetAssetDirectory(path);
        EXPECT_EQ(Engine::CreateInstance().GetAssetDirectory(), folder + "/") << path;
        EXPECT_TRUE(recorders.log->Has(ulog::Type::Warning,
                                       "Specified asset directory does not exist. Assets will not be loaded. \nPath: " + path,
                                       "nevo::SetAssetDirectory"))
            << path;
    }
    // A path that ends with a separator is kept as it is.
    SetAssetDirectory(folder + "/");
    EXPECT_EQ(Engine::CreateInstance().GetAssetDirectory(), folder + "/");
}

TEST(InterfaceTest, IntermediateDirectoryIsCreatedOneLevelDeep) {
    test::FreshDirectory directory;
    SetIntermediateDirectory(directory.Path() + "state");
    EXPECT_EQ(Engine::CreateInstance().GetIntermediateDirectory(), directory.Path() + "state/");
    EXPECT_TRUE(std::filesystem::is_directory(directory.Path() + "state"));

    // Only "/" counts as a trailing separator here.
    SetIntermediateDirectory(directory.Path() + "back\\");
    // A trailing backslash is taken as part of the name, so "back\" is stored as "back\/".
    EXPECT_EQ(Engine::CreateInstance().GetIntermediateDirectory(), directory.Path() + "back\\/");

    // Only the last part of the path is created. Here its parents are missing too, so the file
    // system's error reaches the caller.
    EXPECT_THROW(SetIntermediateDirectory(directory.Path() + "no/such/parent"), std::filesystem::filesystem_error);
}

TEST(InterfaceTest, CallsBeforeStartUpAreIgnored) {
    EXPECT_FALSE(IsOpen());
    // Without a window this has to return quietly; the checks below show that it did not open one
    // either.
    Update();
    EXPECT_EQ(GetWindowHandle(), 0u);
    EXPECT_EQ(Engine::CreateInstance().GetWindow(), nullptr);
}

TEST(InterfaceTest, ModifierBitsKeepTheLowByte) {
    struct Case {
        int mods;
        std::uint8_t asked;
        bool expected;
    };
    // One shared bit is enough: Shift with Control matches a request for Alt or Control. Bits
    // above the low byte are dropped first, so 0x104 becomes 0x04 and counts as Alt, while 0x100
    // with Shift leaves Shift alone and does not.
    const Case cases[] = {
        {0, ModKeys::Alt, false},
        {ModKeys::Alt, ModKeys::Alt, true},
        {ModKeys::Shift | ModKeys::Control, ModKeys::Alt | ModKeys::Control, true},
        {0x100 | ModKeys::Shift, ModKeys::Alt, false},
        {0x104, ModKeys::Alt, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModKeys(c.mods).IsAnySet(c.asked), c.expected) << c.mods;
    }
    EXPECT_EQ(ModKeys(0x1FF).GetBits(), 0xFF);
}

TEST(InterfaceTest, DefaultMessageBoxWritesToStandardError) {
    test::Recorders recorders;
    // An empty handler selects the default one, which writes "caption: text" to standard error and
    // nothing to the log.
    SetMessageBoxHandler({});
    ::testing::internal::CaptureStderr();
    ShowErrorBox("Asset directory is invalid.", "NEVO Initialization Error");
    ShowWarningBox("careful", "NEVO GPU Warning");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("NEVO Initialization Error: Asset directory is invalid."), std::string::npos);
    EXPECT_NE(written.find("NEVO GPU Warning: careful"), std::string::npos);
    EXPECT_TRUE(recorders.log->messages.empty());
}

TEST(InterfaceTest, MessageBoxHandlerIsReplaceable) {
    std::vector<std::string> shown;
    // The setter returns the handler it replaces, which is callable even when it is the default
    // one. The functions take the text before the caption, so ShowWarningBox("b", "a") is recorded
    // as "W a|b".
    MessageBoxHandler previous = SetMessageBoxHandler(
        [&](MessageBoxIcon icon, const std::string& text, const std::string& caption) {
            shown.push_back((icon == MessageBoxIcon::Error ? "E " : "W ") + caption + "|" + text);
        });
    EXPECT_TRUE(previous);
    ShowWarningBox("b", "a");
    ShowErrorBox("d", "c");
    // The handler refers to the local list, so it must be taken out before the test returns; a
    // later message box would otherwise write to a destroyed object.
    SetMessageBoxHandler(std::move(previous));
    EXPECT_EQ(shown, (std::vector<std::string>{"W a|b", "E c|d"}));
}

}  // namespace
}  // namespace nevo
