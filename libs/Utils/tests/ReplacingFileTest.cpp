#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/ReplacingFile.h"

namespace {

// What the writer syncs: each folder, and whether the target already held its new content then.
struct FolderSync {
    dev_t device;
    ino_t inode;
    bool targetReplaced;
};

struct SyncJournal {
    std::vector<FolderSync> folders;
    std::string target;
    std::string newContent;
};

SyncJournal& Journal() {
    static SyncJournal journal;
    return journal;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// Stands in for the system's fsync in this program (exported, so the library calls it too), so the tests
// see which folders the writer syncs.
extern "C" __attribute__((visibility("default"))) int fsync(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        SyncJournal& journal = Journal();
        journal.folders.push_back(
            {info.st_dev, info.st_ino, !journal.target.empty() && ReadFile(journal.target) == journal.newContent});
    }
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}

namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "replacing-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        Journal() = {};
    }
    void TearDown() override {
        Journal() = {};
        std::filesystem::remove_all(folder_);
    }

    static bool Save(const std::string& path, const std::string& content) {
        return utils::WriteReplacing(path, "ReplacingFileTest", [&](std::ostream& out) {
            out << content;
            return true;
        });
    }

    // The id of a process that has ended.
    static pid_t EndedProcess() {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    std::string folder_;
};

// Only this target's temporary files of processes that no longer run are removed; files of running
// processes, of other targets, of other forms and anything that is not a regular file stay.
TEST_F(ReplacingFileTest, NextSaveRemovesTheTargetsTemporariesOfEndedProcessesOnly) {
    const std::string dead = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool isFolder;
        bool removed;
    };
    const Case cases[] = {
        {".settings.bin.part-" + dead + "-0", false, true},
        {".settings.bin.part-" + dead + "-4294967295", false, true},
        {".settings.bin.part-" + running + "-3", false, false},
        {".settings.bin.part-" + self + "-99999", false, false},
        {".other.bin.part-" + dead + "-0", false, false},
        {".settings.bin.bak.part-" + dead + "-0", false, false},
        {"settings.bin.part-" + dead + "-0", false, false},
        {".settings.bin.part-" + dead, false, false},
        {".settings.bin.part-" + dead + "-", false, false},
        {".settings.bin.part--1", false, false},
        {".settings.bin.part-" + dead + "-1x", false, false},
        {".settings.bin.part-" + dead + "-1.bak", false, false},
        {".settings.bin.part-x" + dead + "-1", false, false},
        {".settings.bin.part-" + dead + "-2", true, false},
    };
    for (const Case& c : cases) {
        if (c.isFolder) {
            std::filesystem::create_directory(folder_ + c.name);
        } else {
            std::ofstream(folder_ + c.name) << "partial";
        }
    }

    ASSERT_TRUE(Save(folder_ + "settings.bin", "saved"));

    EXPECT_EQ(ReadFile(folder_ + "settings.bin"), "saved");
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(folder_ + c.name), !c.removed) << c.name;
    }
}

// After the rename the folder is synced, so that the new entry survives a crash.
TEST_F(ReplacingFileTest, SyncsTheFolderAfterTheRename) {
    const std::string target = folder_ + "window.bin";
    ASSERT_TRUE(Save(target, "former"));
    Journal() = {};
    Journal().target = target;
    Journal().newContent = "replaced";

    ASSERT_TRUE(Save(target, "replaced"));

    struct stat folder {};
    ASSERT_EQ(::stat(folder_.c_str(), &folder), 0);
    bool syncedAfterRename = false;
    for (const FolderSync& sync : Journal().folders) {
        syncedAfterRename = syncedAfterRename ||
                            (sync.device == folder.st_dev && sync.inode == folder.st_ino && sync.targetReplaced);
    }
    EXPECT_TRUE(syncedAfterRename) << Journal().folders.size() << " folder syncs";
}

}  // namespace
