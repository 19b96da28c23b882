#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/FileStorage.h"
#include "NEVO/WindowManager.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/internal/UsableView.h"
#include "Recorders.h"
#include "Utils/BinaryStream.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo {
namespace {

// A settings file whose body is one 32-bit value.
class NumberStorage : public FileStorage {
public:
    explicit NumberStorage(std::string name = "number.bin") : name_(std::move(name)) {}
    std::string GetFileName() const override { return name_; }
    std::int32_t GetVersion() const override { return 3; }
    bool Import(std::istream& stream) override {
        imported = true;
        utils::ReadBinary(value, stream);
        return true;
    }
    void Export(std::ostream& stream) override { utils::WriteBinary(value, stream); }

    std::int32_t value = 7;
    bool imported = false;

private:
    std::string name_;
};

class SettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::CreateInstance().SetIntermediateDirectory(directory.Path()); }
    test::FreshDirectory directory;
};

TEST_F(SettingsFilesTest, SaveWritesVersionAndBodyAndCleansTheFlag) {
    NumberStorage storage;
    EXPECT_EQ(storage.GetPath(), directory.Path() + "number.bin");
    EXPECT_FALSE(storage.FileExists());
    storage.SetDirty();
    storage.Save();
    EXPECT_FALSE(storage.IsDirty());
    EXPECT_TRUE(storage.FileExists());
    EXPECT_EQ(test::ReadFileBytes(storage.GetPath()), test::Bytes<std::int32_t>(3) + test::Bytes<std::int32_t>(7));

    NumberStorage reader;
    reader.value = 0;
    EXPECT_TRUE(reader.Load());
    EXPECT_EQ(reader.value, 7);
    EXPECT_FALSE(reader.IsDirty());
}

TEST_F(SettingsFilesTest, LoadImportsOnlyItsOwnVersion) {
    struct Case {
        const char* what;
        std::string bytes;
        bool exists;
        bool imported;
    };
    const Case cases[] = {
        {"missing", "", false, false},
        {"other version", test::Bytes<std::int32_t>(2) + test::Bytes<std::int32_t>(9), true, false},
        {"shorter than the version", std::string("\x03\x00", 2), true, false},
        {"own version", test::Bytes<std::int32_t>(3) + test::Bytes<std::int32_t>(9), true, true},
    };
    for (const Case& c : cases) {
        NumberStorage storage;
        std::filesystem::remove(storage.GetPath());
        if (c.exists) {
            test::WriteFileBytes(storage.GetPath(), c.bytes);
        }
        EXPECT_EQ(storage.Load(), c.exists) << c.what;
        EXPECT_EQ(storage.imported, c.imported) << c.what;
        EXPECT_EQ(storage.value, c.imported ? 9 : 7) << c.what;
    }
}

TEST_F(SettingsFilesTest, UnwritableFileIsNotRetriedUntilTheNextChange) {
    // A directory in the file's place cannot be opened for writing, even by root.
    std::filesystem::create_directory(directory.Path() + "blocked.bin");
    NumberStorage storage("blocked.bin");
    EXPECT_FALSE(storage.FileExists());
    storage.SetDirty();
    storage.Save();
    EXPECT_FALSE(storage.IsDirty());
    EXPECT_TRUE(std::filesystem::is_directory(directory.Path() + "blocked.bin"));
}

TEST_F(SettingsFilesTest, ChangedIntermediateDirectoryIsUsedFromTheNextAccess) {
    NumberStorage storage;
    Engine::CreateInstance().SetIntermediateDirectory(directory.Path() + "later");
    storage.Save();
    EXPECT_TRUE(std::filesystem::exists(directory.Path() + "later/number.bin"));
}

// A host with no folder for its settings keeps them in memory: the directory is not made, saves reach no
// disk, a state file saved in the run is read back from memory, the start-up reads find nothing, and
// going back to the disk forgets what memory held.
TEST_F(SettingsFilesTest, SettingsKeptInMemoryNeverReachTheDisk) {
    const std::string memory = directory.Path() + "memory/";
    internal::KeepSettingsInMemory(true);
    // The next tests use the disk, whatever fails here.
    struct BackToDisk {
        ~BackToDisk() { internal::KeepSettingsInMemory(false); }
    } backToDisk;
    Engine::CreateInstance().SetIntermediateDirectory(memory);
    EXPECT_FALSE(std::filesystem::exists(memory));
    NumberStorage storage;
    storage.value = 9;
    storage.SetDirty();
    storage.Save();
    const std::string state = memory + "MeshResourceState0.bin";
    EXPECT_FALSE(internal::ListedSettingsFileExists(state));
    EXPECT_TRUE(internal::SaveSettingsFile(state, "test", [](std::ostream& file) { file << "state"; }));
    EXPECT_FALSE(std::filesystem::exists(memory));
    EXPECT_TRUE(internal::ListedSettingsFileExists(state));
    std::unique_ptr<std::istream> read = internal::OpenListedSettingsFile(state, "test");
    ASSERT_NE(read, nullptr);
    std::string text;
    *read >> text;
    EXPECT_EQ(text, "state");
    NumberStorage reader;
    EXPECT_FALSE(reader.Load());
    // Files outside the intermediate directory (the assets) are still read from the disk.
    test::WriteFileBytes(directory.Path() + "asset.txt", "asset");
    EXPECT_NE(internal::OpenListedSettingsFile(directory.Path() + "asset.txt", "test"), nullptr);

    internal::KeepSettingsInMemory(false);
    EXPECT_FALSE(internal::ListedSettingsFileExists(state));
    Engine::CreateInstance().SetIntermediateDirectory(memory);
    EXPECT_TRUE(std::filesystem::is_directory(memory));
}

TEST_F(SettingsFilesTest, WindowManagerStartsFromItsDefaults) {
    WindowManager manager;
    const qor::Window::InitParameters& parameters = manager.GetParameters();
    EXPECT_EQ(parameters.title, "NEVO v0.7.0");
    EXPECT_EQ(parameters.resolution, glm::uvec2(640, 480));
    EXPECT_EQ(parameters.minimumSize, glm::uvec2(600, 300));
    EXPECT_EQ(parameters.position, glm::ivec2(100, 100));
    EXPECT_EQ(parameters.samples, 0);
    EXPECT_EQ(parameters.depthBuffer, 0);
    EXPECT_FALSE(parameters.maximized);
    EXPECT_FALSE(parameters.fullscreen);
    EXPECT_EQ(manager.GetFileName(), "window.bin");
    EXPECT_EQ(manager.GetVersion(), 0);

    // The record's own defaults, written as the 20-byte body.
    manager.Save();
    const std::string expected = test::Bytes<std::int32_t>(0) + test::Bytes<std::int32_t>(100) +
                                 test::Bytes<std::int32_t>(100) + test::Bytes<std::int32_t>(1600) +
                                 test::Bytes<std::int32_t>(700) + std::string(4, '\0');
    EXPECT_EQ(test::ReadFileBytes(manager.GetPath()), expected);
}

std::string WindowFile(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint8_t maximized) {
    return test::Bytes<std::int32_t>(0) + test::Bytes(x) + test::Bytes(y) + test::Bytes(width) + test::Bytes(height) +
           test::Bytes(maximized) + std::string(3, '\0');
}

// A size below the smallest usable window is refused with one warning; the smallest usable size and
// sizes a window manager may give below the window's own minimum are kept.
TEST_F(SettingsFilesTest, StoredWindowIsTakenOnlyWhenWholeAndOfUsableSize) {
    struct Case {
        const char* what;
        std::string bytes;
        glm::uvec2 taken;  // the stored size when the record is taken, else (0, 0)
        std::string warning;
    };
    const std::string tooSmall = "window.bin: window size ";
    // One usable view beside its sidebar: the sidebar and a canvas of 64, 74 rows for the sidebar's toolbar
    // and first panel header.
    const int narrowest = static_cast<int>(internal::SIDEBAR_WIDTH + internal::SMALLEST_CANVAS_SIDE);
    const std::string smallest =
        " is below the smallest usable " + std::to_string(narrowest) + " x 74; the default is used.";
    // Damage and another version are said once by the file's loader, naming the file.
    const std::string file = "\"" + directory.Path() + "window.bin\"";
    const std::string damaged = file + " is cut short or damaged; none of it is used, the current settings are kept.";
    const Case cases[] = {
        {"whole", WindowFile(-20, 30, 900, 500, 1), {900, 500}, ""},
        {"smallest usable", WindowFile(-20, 30, narrowest, 74, 1), glm::uvec2(narrowest, 74), ""},
        {"below the window's minimum", WindowFile(-20, 30, 400, 250, 1), {400, 250}, ""},
        {"zero width", WindowFile(-20, 30, 0, 500, 1), {}, damaged},
        {"zero height", WindowFile(-20, 30, 900, 0, 1), {}, damaged},
        {"negative width", WindowFile(-20, 30, -900, 500, 1), {}, damaged},
        {"one pixel", WindowFile(-20, 30, 1, 1, 1), {}, tooSmall + "1 x 1" + smallest},
        {"one pixel too narrow", WindowFile(-20, 30, narrowest - 1, 500, 1), {},
         tooSmall + std::to_string(narrowest - 1) + " x 500" + smallest},
        {"one pixel too low", WindowFile(-20, 30, 900, 73, 1), {}, tooSmall + "900 x 73" + smallest},
        {"room for the sidebar alone", WindowFile(-20, 30, 150, 75, 1), {}, tooSmall + "150 x 75" + smallest},
        {"short body", WindowFile(-20, 30, 900, 500, 1).substr(0, 16), {}, damaged},
        {"other version", test::Bytes<std::int32_t>(1) + WindowFile(-20, 30, 900, 500, 1).substr(4), {},
         file + " is of version 1, not 0; the current settings are kept and the file is left as it is until one "
                "changes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowManager manager;
        test::WriteFileBytes(manager.GetPath(), c.bytes);
        utils::testing::ScopedLogCapture log;
        EXPECT_TRUE(manager.Load());
        const bool taken = c.taken.x != 0;
        const qor::Window::InitParameters& parameters = manager.GetParameters();
        EXPECT_EQ(parameters.position, taken ? glm::ivec2(-20, 30) : glm::ivec2(100, 100));
        EXPECT_EQ(parameters.resolution, taken ? c.taken : glm::uvec2(640, 480));
        EXPECT_EQ(parameters.maximized, taken);
        EXPECT_FALSE(manager.IsDirty());
        std::vector<std::string> warnings;
        for (const auto& logged : log.Messages()) warnings.push_back(logged.message);
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

// Each folder's names are listed once per tick. Folders listed after it in the same tick leave its
// listing whole: every file of every folder is still found.
TEST(ListedSettingsFilesTest, EachFolderKeepsItsListingWhileOthersAreListed) {
    test::FreshDirectory folders[3];
    const auto path = [&folders](int folder, int file) {
        // Short names and names too long to sit inside a string object.
        const std::string stem = file % 2 == 0 ? "s" : "a_state_file_name_of_some_length_";
        return folders[folder].Path() + stem + std::to_string(folder) + "_" + std::to_string(file) + ".bin";
    };
    constexpr int FILES = 40;
    for (int folder = 0; folder < 3; ++folder) {
        for (int file = 0; file < FILES; ++file) std::ofstream(path(folder, file)) << "x";
    }
    internal::StartDiskTick();
    for (int folder = 0; folder < 3; ++folder) {
        for (int earlier = 0; earlier <= folder; ++earlier) {
            for (int file = 0; file < FILES; ++file) {
                EXPECT_TRUE(internal::ListedSettingsFileExists(path(earlier, file))) << path(earlier, file);
            }
        }
        EXPECT_FALSE(internal::ListedSettingsFileExists(folders[folder].Path() + "missing.bin"));
    }
}

}  // namespace
}  // namespace nevo
