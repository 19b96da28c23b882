// The model file as the host opens it: its folder and the model opened in one go, a symbolic link read
// for its target in the target's folder, and anything but a regular file refused by what it is.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/internal/ModelFile.h"

namespace {

namespace fs = std::filesystem;

// Whether two descriptors (or a descriptor and a path) name the same file.
bool SameFile(int fd, const fs::path& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

TEST(ModelFileTest, AModelAndItsFolderOpenTogether)
{
    const zolt_test::ScratchFolder scratch("model_file_open");
    const fs::path models = scratch.Folder("models");
    const fs::path links = scratch.Folder("links");
    const std::string model = scratch.Write("models/m.obj", "v 0 0 0\n");
    fs::create_symlink("../models/m.obj", links / "relative.obj");
    fs::create_symlink(model, links / "absolute.obj");
    fs::create_symlink("relative.obj", links / "chain.obj");
    const struct {
        std::string path;
        std::string read_path;  // where the model is read from
    } cases[] = {
        {model, model},
        // Relative names stay relative to the working folder of the moment.
        {"m.obj", "m.obj"},
        {(links / "relative.obj").string(), (links / "../models/m.obj").string()},
        {(links / "absolute.obj").string(), model},
        {(links / "chain.obj").string(), (links / "../models/m.obj").string()},
        // A link named from the working folder: a relative target is read beside it, an absolute one alone.
        {"../links/relative.obj", "../links/../models/m.obj"},
        {"../links/absolute.obj", model},
        {".//../links/chain.obj", ".//../links/../models/m.obj"},
    };
    const fs::path before = fs::current_path();
    fs::current_path(models);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const zolt::worker::ModelFile file(c.path);
        EXPECT_EQ(file.Problem(), "");
        EXPECT_EQ(file.ReadPath(), c.read_path);
        EXPECT_TRUE(SameFile(file.Descriptor(), model));
        // The folder is the model's own, wherever the link lies.
        EXPECT_TRUE(SameFile(file.Folder(), models));
    }
    fs::current_path(before);
}

TEST(ModelFileTest, AnythingButARegularFileIsRefusedByWhatItIs)
{
    const zolt_test::ScratchFolder scratch("model_file_refused");
    const fs::path folder = scratch.Folder();
    ASSERT_EQ(::mkfifo((folder / "pipe.obj").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.obj");
    fs::create_symlink("pipe.obj", folder / "to_pipe.obj");
    fs::create_symlink("nowhere.obj", folder / "dangling.obj");
    fs::create_symlink("loop.obj", folder / "loop.obj");
    // Links whose targets name a folder by their last part alone: no name is looked for in it.
    fs::create_symlink("folder.obj/", folder / "to_folder.obj");
    fs::create_symlink("..", folder / "up.obj");
    fs::create_symlink(".", folder / "here.obj");
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {(folder / "pipe.obj").string(), "it is a FIFO"},
        {(folder / "to_pipe.obj").string(), "it is a FIFO"},
        {(folder / "to_folder.obj").string(), "it is a folder"},
        {(folder / "up.obj").string(), "it is a folder"},
        {(folder / "here.obj").string(), "it is a folder"},
        {"/dev/null", "it is a device"},
        {(folder / "folder.obj").string(), "it is a folder"},
        {(folder / "folder.obj").string() + "/", "it is a folder"},
        {(folder / "missing.obj").string(), "No such file or directory"},
        {(folder / "dangling.obj").string(), "No such file or directory"},
        {(folder / "loop.obj").string(), "Too many levels of symbolic links"},
        {(folder / "pipe.obj/m.obj").string(), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const zolt::worker::ModelFile file(c.path);
        EXPECT_EQ(file.Problem(), c.problem);
        EXPECT_EQ(file.Descriptor(), -1);
        EXPECT_EQ(file.Folder(), -1);
    }
}

// A file's device and inode, by descriptor or by path (not following a last link).
using Identity = std::pair<dev_t, ino_t>;

Identity IdentityOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? Identity{info.st_dev, info.st_ino} : Identity{};
}

Identity IdentityOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? Identity{info.st_dev, info.st_ino} : Identity{};
}

// The model's name exchanged over and over with a symbolic link into another folder, or with a FIFO, while
// the host opens it: what it opens is a regular file, and the folder it hands over is the one that file
// lies in. A link found when the host looks is followed to its target's folder; one put there after the
// look is not followed, and a FIFO put there after the look is not kept.
TEST(ModelFileTest, AModelSwappedWhileItOpensIsNeverTakenFromElsewhere)
{
    const zolt_test::ScratchFolder scratch("model_file_swapped");
    const fs::path models = scratch.Folder("models");
    const fs::path elsewhere = scratch.Folder("elsewhere");
    const fs::path model = scratch.Write("models/m.obj", "v 0 0 0\n");
    const fs::path target = scratch.Write("elsewhere/t.obj", "v 1 1 1\n");
    const fs::path swapped = models / "swapped";
    const Identity model_file = IdentityOf(model);
    const Identity target_file = IdentityOf(target);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link into another folder", [&] { fs::create_symlink(target, swapped); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(swapped.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            while (!done) ::renameat2(AT_FDCWD, model.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE);
        });
        for (int i = 0; i < 20000 && !HasFailure(); ++i) {
            const zolt::worker::ModelFile file(model.string());
            if (file.Descriptor() < 0) continue;
            const Identity opened = IdentityOf(file.Descriptor());
            const Identity folder = IdentityOf(file.Folder());
            if (opened == model_file) {
                EXPECT_EQ(folder, IdentityOf(models));
            } else {
                EXPECT_EQ(opened, target_file);
                EXPECT_EQ(folder, IdentityOf(elsewhere));
            }
        }
        done = true;
        swapper.join();
        if (IdentityOf(model) != model_file) ::renameat2(AT_FDCWD, model.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE);
        fs::remove(swapped);
    }
}

// A FIFO named as the model is looked at, never opened: a writer waiting at it is not let through by the
// host (as it would be were the FIFO opened for reading, however briefly).
TEST(ModelFileTest, AFifoNamedAsTheModelIsNeverOpened)
{
    const zolt_test::ScratchFolder scratch("model_file_fifo");
    const fs::path fifo = scratch.Folder() / "pipe.obj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> let_through{false};
    std::atomic<pid_t> writer_thread{0};
    std::thread writer([&] {
        writer_thread = static_cast<pid_t>(::syscall(SYS_gettid));
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        let_through = true;
        if (fd >= 0) ::close(fd);
    });
    // Until the writer waits in its open.
    const std::string waiting = std::to_string(SYS_openat) + " ";
    for (std::string call; call.rfind(waiting, 0) != 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ifstream state("/proc/self/task/" + std::to_string(writer_thread) + "/syscall");
        std::getline(state, call);
    }
    const zolt::worker::ModelFile file(fifo.string());
    EXPECT_EQ(file.Problem(), "it is a FIFO");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(let_through);
    // Lets the writer through now.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(reader);
}

// A name swapped between a model file and a FIFO, over and over, while the importer looks at it: each
// refusal names what the one look found, never a regular file as something else.
TEST(ModelFileTest, AFileSwappedWhileItIsLookedAtIsNamedForWhatItIs)
{
    const zolt_test::ScratchFolder scratch("model_file_swapped_look");
    const fs::path folder = scratch.Folder();
    // An extension no reader takes: a regular file is refused for it at once, without a reader.
    const std::string named = scratch.Write("swap.xyz", "v 0 0 0\n");
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<utils::testing::LoggedMessage> as_file = {
        {ulog::Type::Error, "File extension xyz is not supported", "AssimpImporter::LoadFile"}};
    const std::vector<utils::testing::LoggedMessage> as_fifo = {
        {ulog::Type::Error, "File \"" + named + "\" cannot be loaded: it is a FIFO, not a model file.",
         "AssimpImporter::LoadFile"}};
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) ::renameat2(AT_FDCWD, named.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
    });
    int files = 0;
    int fifos = 0;
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        utils::testing::ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(named));
        if (capture.Messages() == as_file) {
            ++files;
        } else {
            EXPECT_EQ(capture.Messages(), as_fifo);
            ++fifos;
        }
    }
    done = true;
    swapper.join();
    // Both were met: the name did change under the looks.
    EXPECT_GT(files, 0);
    EXPECT_GT(fifos, 0);
}

// Named as the model, what is no regular file is refused with an error that says what it is.
TEST(ModelFileTest, AModelThatIsNoFileIsRefusedSayingWhatItIs)
{
    const zolt_test::ScratchFolder scratch("model_file_messages");
    const fs::path folder = scratch.Folder();
    ASSERT_EQ(::mkfifo((folder / "pipe.obj").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.obj");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(folder / "pipe.obj").string(), "it is a FIFO"},
        {"/dev/null", "it is a device"},
        {(folder / "folder.obj").string(), "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        utils::testing::ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(c.path));
        const std::vector<utils::testing::LoggedMessage> expected = {
            {ulog::Type::Error, "File \"" + c.path + "\" cannot be loaded: " + c.error + ", not a model file.",
             "AssimpImporter::LoadFile"}};
        EXPECT_EQ(capture.Messages(), expected);
    }
    utils::testing::ScopedLogCapture capture;
    zolt::Importer importer;
    EXPECT_FALSE(importer.LoadFile((folder / "folder.obj").string()));
    const std::vector<utils::testing::LoggedMessage> expected = {
        {ulog::Type::Error, "File '" + (folder / "folder.obj").string() + "' is a folder, not a model file",
         "zolt::Importer::LoadFile"}};
    EXPECT_EQ(capture.Messages(), expected);
}

}  // namespace

// The one rule by which a name picks its reader, read when the model is opened and never again: letter
// case ignored, a name ending in "zolt" a block file, any other the type its extension's last part names.
TEST(ModelFileTest, ItsNameGivesItsTypeByOneRule)
{
    using file_types::Type;
    const struct {
        const char* path;
        std::optional<Type> type;
        const char* extension;
        bool has_extension;
    } cases[] = {
        {"model.obj", Type::OBJ, "obj", true},
        {"dir/Model.OBJ", Type::OBJ, "obj", true},
        {"BOX.ZOLT", Type::ZOLT, "zolt", true},
        {"archive.tar.ply", Type::PLY, "tar.ply", true},
        {"scans.v2/scan.Dae", Type::DAE, "dae", true},
        {"C:\\models.old\\duck.FBX", Type::FBX, "fbx", true},
        // Without a '.': the whole name stands for the extension; a block file needs none.
        {"stl", Type::STL, "stl", false},
        {"scanzolt", Type::ZOLT, "scanzolt", false},
        {"dir/README", std::nullopt, "dir/readme", false},
        {"model.", std::nullopt, "", true},
        {"model.objx", std::nullopt, "objx", true},
        {"", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const zolt::worker::ModelName name(c.path);
        EXPECT_EQ(name.type, c.type);
        EXPECT_EQ(name.extension, c.extension);
        EXPECT_EQ(name.has_extension, c.has_extension);
    }
    // A model that does not open has its type all the same: the reader it would go to says why not.
    EXPECT_EQ(zolt::worker::ModelFile("/nonexistent/Model.OBJ").Name().type, Type::OBJ);
    // The worker knows its model by the type its host read.
    const zolt::worker::ModelName told = zolt::worker::ModelName::OfType(Type::BVH);
    EXPECT_EQ(told.type, Type::BVH);
    EXPECT_EQ(told.extension, "bvh");
}
