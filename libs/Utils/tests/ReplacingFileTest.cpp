#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Utils/ReplacingFile.h"
#include "Utils/internal/ReplacingFileLockHook.h"
#include "Utils/tests/ForkedChildTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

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

    static bool Save(const std::string& path, const std::string& content,
                     utils::LinkAtTarget link = utils::LinkAtTarget::Follow) {
        return utils::WriteReplacing(
            path, "ReplacingFileTest",
            [&](std::ostream& out) {
                out << content;
                return true;
            },
            {}, link);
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

// Who holds a lock on a temporary file while a save of its target runs.
enum class Locker { None, ThisProcess, OtherProcess };

// Takes a lock on the whole file at path as a writer does, from another open file description of this
// process or from a child process; the lock holds until the object goes.
class HeldLock {
public:
    HeldLock(const std::string& path, Locker locker) {
        if (locker == Locker::None) return;
        descriptor_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (locker == Locker::ThisProcess) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            locked_ = descriptor_ >= 0 && ::fcntl(descriptor_, F_OFD_SETLK, &lock) == 0;
            return;
        }
        // The child takes a classic record lock, as a writer of another kind might, tells it has it and
        // waits to be ended.
        int ready[2];
        if (descriptor_ < 0 || ::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            const char taken = ::fcntl(descriptor_, F_SETLK, &lock) == 0 ? '1' : '0';
            if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char taken = '0';
        locked_ = child_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == '1';
        ::close(ready[0]);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    bool Locked() const { return locked_; }

private:
    int descriptor_ = -1;
    pid_t child_ = -1;
    bool locked_ = false;
};

// Whether another open file description can take a lock on the file at path: false while a writer holds it.
bool CanLock(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    const bool locked = descriptor >= 0 && ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
    if (descriptor >= 0) ::close(descriptor);
    return locked;
}

// Only this target's temporary files whose writer is gone (nobody holds their lock) are removed, whatever
// process id their names carry: a writer in another PID namespace or on another machine has an id that
// means nothing here, or another process's. Files of other targets, of other forms and anything that
// is not a regular file stay.
TEST_F(ReplacingFileTest, NextSaveRemovesOnlyTheTargetsTemporariesThatNoWriterHolds) {
    const std::string dead = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool isFolder;
        Locker locker;
        bool removed;
    };
    const Case cases[] = {
        {".settings.bin.part-" + dead + "-0", false, Locker::None, true},
        {".settings.bin.part-" + dead + "-4294967295", false, Locker::None, true},
        // Left by a writer whose id is taken again, here or in its own namespace.
        {".settings.bin.part-" + running + "-3", false, Locker::None, true},
        {".settings.bin.part-" + self + "-99999", false, Locker::None, true},
        // Being written, by a writer whose id means nothing here.
        {".settings.bin.part-" + dead + "-1", false, Locker::OtherProcess, false},
        {".settings.bin.part-" + dead + "-5", false, Locker::ThisProcess, false},
        {".settings.bin.part-" + running + "-4", false, Locker::OtherProcess, false},
        {".settings.bin.part-" + self + "-99998", false, Locker::ThisProcess, false},
        {".other.bin.part-" + dead + "-0", false, Locker::None, false},
        {".settings.bin.bak.part-" + dead + "-0", false, Locker::None, false},
        {"settings.bin.part-" + dead + "-0", false, Locker::None, false},
        {".settings.bin.part-" + dead, false, Locker::None, false},
        {".settings.bin.part-" + dead + "-", false, Locker::None, false},
        {".settings.bin.part--1", false, Locker::None, false},
        {".settings.bin.part-" + dead + "-1x", false, Locker::None, false},
        {".settings.bin.part-" + dead + "-1.bak", false, Locker::None, false},
        {".settings.bin.part-x" + dead + "-1", false, Locker::None, false},
        {".settings.bin.part-" + dead + "-2", true, Locker::None, false},
    };
    std::vector<std::unique_ptr<HeldLock>> locks;
    for (const Case& c : cases) {
        if (c.isFolder) {
            std::filesystem::create_directory(folder_ + c.name);
        } else {
            std::ofstream(folder_ + c.name) << "partial";
        }
        locks.push_back(std::make_unique<HeldLock>(folder_ + c.name, c.locker));
        ASSERT_EQ(locks.back()->Locked(), c.locker != Locker::None) << c.name;
    }

    ASSERT_TRUE(Save(folder_ + "settings.bin", "saved"));

    EXPECT_EQ(ReadFile(folder_ + "settings.bin"), "saved");
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(folder_ + c.name), !c.removed) << c.name;
    }
}

// A writer holds the lock on its temporary file from its creation until the rename, so that a save of the
// same target meanwhile, from wherever, leaves it and it completes.
TEST_F(ReplacingFileTest, WriterHoldsItsTemporaryThroughAnotherSave) {
    const std::string target = folder_ + "view.bin";
    utils::ReplacingFile writer(target);
    ASSERT_TRUE(writer.IsReady());
    EXPECT_FALSE(CanLock(writer.TemporaryPath()));

    ASSERT_TRUE(Save(target, "other"));

    ASSERT_TRUE(std::filesystem::exists(writer.TemporaryPath()));
    std::ofstream(writer.TemporaryPath(), std::ios::binary) << "mine";
    const std::string temporary = writer.TemporaryPath();
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFile(target), "mine");
    EXPECT_FALSE(std::filesystem::exists(temporary));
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

// What stands at path, told so that a change of kind, bytes, permissions or link shows.
std::string Describe(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    std::ostringstream text;
    if (S_ISLNK(info.st_mode)) {
        text << "link to " << std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode)) {
        text << "file " << std::oct << (info.st_mode & 07777) << ": " << ReadFile(path);
    } else if (S_ISFIFO(info.st_mode)) {
        text << "FIFO";
    } else if (S_ISDIR(info.st_mode)) {
        text << "folder of";
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            text << " " << entry.path().filename().string() << " (" << Describe(entry.path().string()) << ")";
        }
    } else {
        text << "something else";
    }
    return text.str();
}

// Every entry of folder by its name.
std::map<std::string, std::string> DescribeFolder(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries[entry.path().filename().string()] = Describe(entry.path().string());
    }
    return entries;
}

// Readers on every FIFO in a folder, so that a writer that opens one goes on instead of waiting for ever;
// what reached them tells whether it wrote into one.
class FifoReaders {
public:
    explicit FifoReaders(const std::string& folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_fifo()) continue;
            descriptors_.push_back(::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        }
    }
    FifoReaders(const FifoReaders&) = delete;
    FifoReaders& operator=(const FifoReaders&) = delete;
    ~FifoReaders() {
        for (const int descriptor : descriptors_) ::close(descriptor);
    }
    std::string Received() const {
        std::string received;
        for (const int descriptor : descriptors_) {
            char buffer[64];
            for (ssize_t count; (count = ::read(descriptor, buffer, sizeof(buffer))) > 0;) {
                received.append(buffer, static_cast<std::size_t>(count));
            }
        }
        return received;
    }

private:
    std::vector<int> descriptors_;
};

// The umask a test sets for the files it makes, and the former one back afterwards.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : former_(::umask(mask)) {}
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;
    ~ScopedUmask() { ::umask(former_); }

private:
    mode_t former_;
};

// With Replace, a link at the target's path gives way to the new file and what it names (a file, a FIFO,
// a folder, another link, nothing) is neither written into nor asked for permissions: only a regular file
// at the path itself lends them. With Follow, the file a link names is replaced and the link kept, and
// what is not a regular file is written directly.
TEST_F(ReplacingFileTest, LinkAtTheTargetIsFollowedOrReplacedAsAsked) {
    using utils::LinkAtTarget;
    using Entries = std::map<std::string, std::string>;
    const auto file = [this](const char* name, const char* content, mode_t mode) {
        std::ofstream(folder_ + name) << content;
        std::filesystem::permissions(folder_ + name, static_cast<std::filesystem::perms>(mode));
    };
    const auto link = [this](const char* name, const char* to) { std::filesystem::create_symlink(to, folder_ + name); };
    const auto fifo = [this](const char* name) { ASSERT_EQ(::mkfifo((folder_ + name).c_str(), 0600), 0); };
    const auto box = [this, file](const char* name) {
        std::filesystem::create_directory(folder_ + name);
        file((std::string(name) + "/inside").c_str(), "kept", 0600);
    };
    const std::string newFile = "file 644: new";
    const std::string victim = "file 600: precious";
    const std::string folderOfKept = "folder of inside (file 600: kept)";
    struct Case {
        const char* what;
        LinkAtTarget link;
        std::function<void()> make;  // settings.bin and what it names
        bool saved;
        Entries after;
        std::string fifoReceived;
    };
    const Case cases[] = {
        {"link to a regular file", LinkAtTarget::Replace,
         [&] {
             file("victim", "precious", 0600);
             link("settings.bin", "victim");
         },
         true, {{"settings.bin", newFile}, {"victim", victim}}, ""},
        {"dangling link", LinkAtTarget::Replace, [&] { link("settings.bin", "missing"); }, true,
         {{"settings.bin", newFile}}, ""},
        {"link to a FIFO", LinkAtTarget::Replace,
         [&] {
             fifo("pipe");
             link("settings.bin", "pipe");
         },
         true, {{"settings.bin", newFile}, {"pipe", "FIFO"}}, ""},
        {"link to a folder", LinkAtTarget::Replace,
         [&] {
             box("box");
             link("settings.bin", "box");
         },
         true, {{"settings.bin", newFile}, {"box", folderOfKept}}, ""},
        {"link to a link", LinkAtTarget::Replace,
         [&] {
             file("victim", "precious", 0600);
             link("hop", "victim");
             link("settings.bin", "hop");
         },
         true, {{"settings.bin", newFile}, {"hop", "link to victim"}, {"victim", victim}}, ""},
        {"regular file", LinkAtTarget::Replace, [&] { file("settings.bin", "former", 0600); }, true,
         {{"settings.bin", "file 600: new"}}, ""},
        {"FIFO", LinkAtTarget::Replace, [&] { fifo("settings.bin"); }, true, {{"settings.bin", newFile}}, ""},
        {"folder", LinkAtTarget::Replace, [&] { box("settings.bin"); }, false, {{"settings.bin", folderOfKept}}, ""},

        {"link to a regular file", LinkAtTarget::Follow,
         [&] {
             file("victim", "precious", 0600);
             link("settings.bin", "victim");
         },
         true, {{"settings.bin", "link to victim"}, {"victim", "file 600: new"}}, ""},
        {"link to a link", LinkAtTarget::Follow,
         [&] {
             file("victim", "precious", 0600);
             link("hop", "victim");
             link("settings.bin", "hop");
         },
         true, {{"settings.bin", "link to hop"}, {"hop", "link to victim"}, {"victim", "file 600: new"}}, ""},
        {"link to a FIFO", LinkAtTarget::Follow,
         [&] {
             fifo("pipe");
             link("settings.bin", "pipe");
         },
         true, {{"settings.bin", "link to pipe"}, {"pipe", "FIFO"}}, "new"},
        {"link to a folder", LinkAtTarget::Follow,
         [&] {
             box("box");
             link("settings.bin", "box");
         },
         false, {{"settings.bin", "link to box"}, {"box", folderOfKept}}, ""},
    };
    const ScopedUmask mask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.link == LinkAtTarget::Replace ? ", replaced" : ", followed"));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        c.make();
        const FifoReaders readers(folder_);

        EXPECT_EQ(Save(folder_ + "settings.bin", "new", c.link), c.saved);

        EXPECT_EQ(DescribeFolder(folder_), c.after);
        EXPECT_EQ(readers.Received(), c.fifoReceived);
    }
}

// Scoped stand-in for what other writers do right after ReplacingFile took a lock.
class ScopedLockTakenHook {
public:
    explicit ScopedLockTakenHook(std::function<void(const std::string& path)> hook) {
        utils::internal::SetLockTakenHook(std::move(hook));
    }
    ScopedLockTakenHook(const ScopedLockTakenHook&) = delete;
    ScopedLockTakenHook& operator=(const ScopedLockTakenHook&) = delete;
    ~ScopedLockTakenHook() { utils::internal::SetLockTakenHook({}); }
};

// Between the stale check's open of a temporary file and its lock, another save may have removed that
// file and a writer created its own under the same name. The check's lock is then on the removed file and
// says nothing of the new one, which must survive.
TEST_F(ReplacingFileTest, StaleCheckLeavesANewFileThatTookTheLockedFilesName) {
    const std::string stale = folder_ + ".settings.bin.part-" + std::to_string(EndedProcess()) + "-0";
    std::ofstream(stale) << "partial";
    std::unique_ptr<HeldLock> otherWriter;
    const ScopedLockTakenHook hook([&](const std::string& path) {
        if (path != stale || otherWriter) return;
        std::filesystem::remove(stale);
        std::ofstream(stale) << "being written";
        otherWriter = std::make_unique<HeldLock>(stale, Locker::ThisProcess);
    });

    ASSERT_TRUE(Save(folder_ + "settings.bin", "saved"));

    ASSERT_TRUE(otherWriter && otherWriter->Locked());
    EXPECT_EQ(ReadFile(stale), "being written");
    EXPECT_EQ(ReadFile(folder_ + "settings.bin"), "saved");
}

// Between a writer's creation of its temporary file and its lock, another save may judge the unlocked
// file stale and remove it. The writer then takes another name: a file without a name would be filled in
// vain, and one made again under its name would be unlocked.
TEST_F(ReplacingFileTest, WriterWhoseNewFileWasRemovedBeforeItsLockTakesAnotherName) {
    std::vector<std::string> locked;
    const ScopedLockTakenHook hook([&](const std::string& path) {
        locked.push_back(path);
        if (locked.size() == 1) std::filesystem::remove(path);
    });
    const std::string target = folder_ + "view.bin";

    utils::ReplacingFile writer(target);

    ASSERT_TRUE(writer.IsReady()) << writer.Error();
    EXPECT_TRUE(std::filesystem::exists(writer.TemporaryPath()));
    EXPECT_FALSE(CanLock(writer.TemporaryPath()));
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(writer.TemporaryPath(), locked[1]);
    std::ofstream(writer.TemporaryPath(), std::ios::binary) << "mine";
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFile(target), "mine");
}

}  // namespace

namespace {

// A read-only file in a folder its user may write in: the new content replaces it and keeps its mode. The
// temporary file takes that mode only once written, through the descriptor that made it, so a writer
// that is not root is not barred by its own file. Run as another user than root, whose rights hide it.
TEST_F(ReplacingFileTest, ReadOnlyTargetInAWritableFolderIsReplacedAndKeepsItsMode) {
    const std::string target = folder_ + "settings.bin";
    const std::string result = utils::testing::RunAsOtherUser(folder_, [&]() -> std::string {
        {
            std::ofstream(target, std::ios::binary) << "former";
        }
        if (::chmod(target.c_str(), 0444) != 0) return "chmod failed";
        if (::access(target.c_str(), W_OK) == 0) return "the file is writable for this user";
        if (!Save(target, "new content")) return "the save failed";
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0) return "the file is gone";
        if ((info.st_mode & 07777) != 0444) return "the mode became " + std::to_string(info.st_mode & 07777);
        if (ReadFile(target) != "new content") return "the content is '" + ReadFile(target) + "'";
        return {};
    });
    EXPECT_EQ(result, "");
    // Nothing but the target is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings.bin"});
}

// Each way a save fails gives its own reason after the file's name, and WriteReplacing logs exactly that
// (or the caller's message in its place); a writer that refuses has said why itself, so nothing more is
// said; a save that succeeds leaves no reason from before.
TEST_F(ReplacingFileTest, EveryFailureGivesItsReasonAndAWriterRefusalNone) {
    ASSERT_TRUE(std::filesystem::create_directory(folder_ + "a folder"));
    struct Case {
        std::string path;
        utils::LinkAtTarget link;
        bool writerAgrees;
        bool saved;
        std::string reason;
    };
    const utils::LinkAtTarget follow = utils::LinkAtTarget::Follow;
    const Case cases[] = {
        {folder_ + "settings.bin", follow, true, true, ""},
        {folder_ + "settings.bin", follow, false, false, ""},
        {folder_ + "no folder/settings.bin", follow, true, false,
         "No file can be created in its folder: No such file or directory."},
        // A device in the target's place is written where it is.
        {"/dev/full", follow, true, false, "Not all of it could be written (is the disk full?)."},
        {folder_ + "a folder", follow, true, false, "It cannot be opened for writing."},
        {folder_ + "a folder", utils::LinkAtTarget::Replace, true, false,
         "It could not replace the former file: Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.writerAgrees ? "" : ", the writer refusing"));
        const auto write = [&](std::ostream& out) {
            out << "content";
            return c.writerAgrees;
        };
        std::string reason = "from before";
        EXPECT_EQ(utils::TryWriteReplacing(c.path, write, c.link, reason), c.saved);
        EXPECT_EQ(reason, c.reason);

        for (const std::string& given : {std::string(), std::string("Settings are not kept.")}) {
            utils::testing::ScopedLogCapture log;
            EXPECT_EQ(utils::WriteReplacing(c.path, "ReplacingFileTest", write, given, c.link), c.saved);
            std::vector<utils::testing::LoggedMessage> expected;
            if (!c.reason.empty()) {
                const std::string said = given.empty() ? "Can not write file '" + c.path + "'. " + c.reason : given;
                expected.push_back({ulog::Type::Error, said, "ReplacingFileTest"});
            }
            EXPECT_EQ(log.Messages(), expected);
        }
    }
}

}  // namespace
