// The model file as the host opens it: its folder and the model opened in one go, a symbolic link read
// for its target in the target's folder, and anything but a regular file refused by what it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {(folder / "pipe.obj").string(), "it is a FIFO"},
        {(folder / "to_pipe.obj").string(), "it is a FIFO"},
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
