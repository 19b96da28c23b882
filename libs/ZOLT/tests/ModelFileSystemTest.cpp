// Assimp's file access keeps the text of the files an import reads besides the model, as Assimp reads
// it, so that what is said of them needs no second open; never the model's, and never past its bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>

#include <assimp/IOStream.hpp>

#include <fcntl.h>

#include "ScratchFolderTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ZOLT/src/io/internal/ModelFolder.h"

namespace {

using ai_utils::ModelFileSystem;

// Reads the file through the file system as a reader does: `first` bytes, then the rest.
std::string ReadThrough(ModelFileSystem& files, const std::string& path, std::size_t first)
{
    Assimp::IOStream* stream = files.Open(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr) << path;
    if (stream == nullptr) return {};
    std::string text(stream->FileSize(), '\0');
    std::size_t done = stream->Read(text.data(), 1, std::min(first, text.size()));
    done += stream->Read(text.data() + done, 1, text.size() - done);
    files.Close(stream);
    text.resize(done);
    return text;
}

TEST(ModelFileSystemTest, KeepsWhatIsReadBesideTheModelFromItsStart)
{
    const zolt_test::ScratchFolder scratch("model_file_system_kept");
    const std::string model = scratch.Write("m.obj", "mtllib a.mtl\n");
    const std::string a = scratch.Write("a.mtl", "newmtl a\nmap_Kd a.png\n");
    const std::string b = scratch.Write("b.mtl", "newmtl b\n");
    ModelFileSystem files(model);
    EXPECT_EQ(ReadThrough(files, model, 5), "mtllib a.mtl\n");
    EXPECT_EQ(ReadThrough(files, a, 3), "newmtl a\nmap_Kd a.png\n");
    // Read again, a file's text starts again rather than growing.
    EXPECT_EQ(ReadThrough(files, a, 100), "newmtl a\nmap_Kd a.png\n");
    // A read that skipped ahead keeps only what came before the gap.
    Assimp::IOStream* stream = files.Open(b.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char bytes[4];
    ASSERT_EQ(stream->Read(bytes, 1, 4), 4u);
    ASSERT_EQ(stream->Seek(2, aiOrigin_CUR), aiReturn_SUCCESS);
    ASSERT_EQ(stream->Read(bytes, 1, 2), 2u);
    // Going back over kept bytes adds nothing twice.
    ASSERT_EQ(stream->Seek(0, aiOrigin_SET), aiReturn_SUCCESS);
    ASSERT_EQ(stream->Read(bytes, 1, 4), 4u);
    files.Close(stream);
    EXPECT_EQ(files.TextsReadBeside(),
              (std::map<std::string, std::string>{{a, "newmtl a\nmap_Kd a.png\n"}, {b, "newm"}}));
}

TEST(ModelFileSystemTest, KeepsNoMoreThanItsBoundInAll)
{
    const zolt_test::ScratchFolder scratch("model_file_system_bound");
    const std::string model = scratch.Write("m.obj", "mtllib a.mtl\n");
    const std::size_t bound = ModelFileSystem::KEPT_TEXT_BYTES;
    const std::string a = scratch.Write("a.mtl", std::string(bound - 10, 'a'));
    const std::string b = scratch.Write("b.mtl", std::string(30, 'b'));
    const std::string c = scratch.Write("c.mtl", "c");
    ModelFileSystem files(model);
    // The reader itself gets every byte; the text kept stops at the bound.
    EXPECT_EQ(ReadThrough(files, a, 1).size(), bound - 10);
    EXPECT_EQ(ReadThrough(files, b, 20).size(), 30u);
    EXPECT_EQ(ReadThrough(files, c, 1), "c");
    const auto& kept = files.TextsReadBeside();
    EXPECT_EQ(kept.at(a).size(), bound - 10);
    EXPECT_EQ(kept.at(b), std::string(10, 'b'));
    EXPECT_EQ(kept.at(c), "");
    // A file opened again gives back the room its text took.
    files.Close(files.Open(a.c_str(), "rb"));
    EXPECT_EQ(ReadThrough(files, c, 1), "c");
    EXPECT_EQ(kept.at(a), "");
    EXPECT_EQ(kept.at(c), "c");
}

}  // namespace

// In the worker the handed model is read at the size the host found when it opened it, by every reader of
// the import alike, however the file changed since: it is not looked at again.
TEST(ModelFileSystemTest, TheHandedModelIsReadAtTheSizeTheHostFound)
{
    const zolt_test::ScratchFolder scratch("model_file_system_handed");
    const std::string model = scratch.Write("m.obj", "v 0 0 0\n# and lines written since\n");
    const std::string beside = scratch.Write("a.mtl", "newmtl a\n");
    EXPECT_TRUE(zolt_test::InChild([&] {
        const int model_fd = ::open(model.c_str(), O_RDONLY | O_CLOEXEC);
        const int folder_fd = ::open(scratch.Folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        zolt::worker::ModelFolder::Install(model, {model_fd, 8}, folder_fd);
        ModelFileSystem files(model);
        const zolt::io::MappedFile mapped(model);
        return ReadThrough(files, model, 3) == "v 0 0 0\n" && mapped.Size() == 8 &&
               std::string(mapped.Data(), mapped.Size()) == "v 0 0 0\n" &&
               ReadThrough(files, beside, 3) == "newmtl a\n";
    }));
}
