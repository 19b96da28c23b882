#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"
#include "ZOLT/src/io/assimp/internal/PassedBytes.h"
#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/assimp/internal/PlyCheckBeside.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <assimp/IOStream.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ModelCheckTestSupport.h"
#include "WorkerTestSupport.h"

// A text PLY file's check walks on while Assimp reads the file behind it: every read of the model waits
// for the check to pass the bytes it asks for, and one that the check never passes ends Assimp's reading.
namespace {

const zolt_test::ScratchFolder scratch("zolt_check_beside_reading");

struct ModelStream {
    ai_utils::ModelFileSystem files;
    std::unique_ptr<Assimp::IOStream, std::function<void(Assimp::IOStream*)>> stream;

    ModelStream(const std::string& path, const ai_utils::PassedBytes* passed)
        : files(path), stream(nullptr, [this](Assimp::IOStream* s) { files.Close(s); })
    {
        files.ReadModelBehind(passed);
        stream.reset(files.Open(path.c_str(), "rb"));
    }
};

// A model of 3,000 bytes read behind its own check, and room for a thousand of them.
struct GatedModel {
    ai_utils::PassedBytes passed;
    ModelStream model;
    std::vector<char> bytes = std::vector<char>(1000);

    explicit GatedModel(const std::string& name) : model(scratch.Write(name, std::string(3000, 'x')), &passed) {}
};

// Whether a read of `count` bytes on its own thread is still waiting after a while.
bool StillWaits(std::atomic<bool>& done)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !done;
}

TEST(CheckBesideReadingTest, AReadWaitsUntilTheCheckPassedItsBytes)
{
    GatedModel gated("model.ply");
    ASSERT_NE(gated.model.stream, nullptr);

    gated.passed.Pass(1000);
    EXPECT_EQ(gated.model.stream->Read(gated.bytes.data(), 1, 1000), 1000u);

    // The next thousand wait for the check to pass all of them.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        gated.model.stream->Read(gated.bytes.data(), 1, 1000);
        done = true;
    });
    EXPECT_TRUE(StillWaits(done));
    gated.passed.Pass(1999);
    EXPECT_TRUE(StillWaits(done));
    gated.passed.Pass(2000);
    reader.join();
    EXPECT_TRUE(done);

    // A sound end passes the rest, a read past the file's end asking for no more than it holds.
    gated.passed.End(true);
    EXPECT_EQ(gated.model.stream->Read(gated.bytes.data(), 1, 1000), 1000u);
    EXPECT_EQ(gated.model.stream->Read(gated.bytes.data(), 1, 1000), 0u);
}

TEST(CheckBesideReadingTest, ARefusedFileEndsTheReadingWhereTheCheckStopped)
{
    GatedModel gated("refused.ply");
    ASSERT_NE(gated.model.stream, nullptr);
    gated.passed.Pass(1000);

    // Refused while a read waits, and for every read after: what was passed stays readable.
    std::atomic<bool> threw{false};
    std::thread reader([&] {
        gated.model.stream->Seek(1000, aiOrigin_SET);
        try {
            gated.model.stream->Read(gated.bytes.data(), 1, 1000);
        } catch (const std::runtime_error&) {
            threw = true;
        }
    });
    EXPECT_TRUE(StillWaits(threw));
    gated.passed.End(false);
    reader.join();
    EXPECT_TRUE(threw);
    EXPECT_THROW(gated.model.stream->Read(gated.bytes.data(), 1, 1000), std::runtime_error);
    gated.model.stream->Seek(0, aiOrigin_SET);
    EXPECT_EQ(gated.model.stream->Read(gated.bytes.data(), 1, 1000), 1000u);
}

// Other files of the model's folder (an OBJ's material library, say) never wait for the model's check.
TEST(CheckBesideReadingTest, OnlyTheModelWaits)
{
    const std::string path = scratch.Write("waiting.ply", "ply\n");
    const std::string other = scratch.Write("other.txt", "beside");
    // Refused before a byte passed: a read that waited for this check would throw.
    ai_utils::PassedBytes passed;
    passed.End(false);
    ai_utils::ModelFileSystem files(path);
    files.ReadModelBehind(&passed);
    Assimp::IOStream* stream = files.Open(other.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char bytes[6];
    EXPECT_EQ(stream->Read(bytes, 1, 6), 6u);
    files.Close(stream);
}

// The check passes what lies before the entry it is at, as it goes, and nothing of a faulty entry's line.
TEST(CheckBesideReadingTest, TheCheckPassesTheBytesBeforeAFaultOnly)
{
    std::string text = "ply\nformat ascii 1.0\nelement vertex 200000\nproperty float x\nproperty float y\nend_header\n";
    std::size_t fault = 0;
    for (int i = 0; i < 200000; ++i) {
        if (i == 150000) fault = text.size();
        text += std::to_string(i) + (i == 150000 ? ".5 x\n" : ".5 -1\n");
    }
    const std::string path = scratch.Write("fault.ply", text);
    const zolt::io::MappedFile file(path);
    ai_utils::PlyHeader header;
    ASSERT_EQ(ai_utils::ParsePlyHeader(file.Data(), file.Size(), header), "");
    ai_utils::PassedBytes passed;
    EXPECT_EQ(ai_utils::CheckPlyForAssimp(file, header, nullptr, &passed),
              "entry 150000 of element \"vertex\" is not one line of values as Assimp's reader reads them");
    passed.End(false);
    // Far into the sound entries, and never the faulty line.
    EXPECT_TRUE(passed.Await(fault - 300 * 1024));
    EXPECT_FALSE(passed.Await(fault + 1));
}

// A host at its process limit can start no thread: the check then runs before the reading, with the
// same outcome.
TEST(CheckBesideReadingTest, WithoutAThreadTheCheckRunsFirst)
{
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nend_header\n";
    const struct {
        const char* name;
        std::string text;
        std::string problem;
    } cases[] = {
        {"sound.ply", header + "1\n2\n", ""},
        {"refused.ply", header + "1 3\n2\n", "entry 0 of element \"vertex\" holds more values than its properties"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write(c.name, c.text);
        EXPECT_TRUE(zolt_test::InChild([&] {
            auto file = std::make_unique<zolt::io::MappedFile>(path);
            ai_utils::PlyHeader parsed;
            if (!ai_utils::ParsePlyHeader(file->Data(), file->Size(), parsed).empty()) return false;
            if (!zolt_test::WithoutThreads()) return false;
            ai_utils::PlyCheckBeside beside(std::move(file), parsed);
            std::vector<char> filled;
            return beside.Passed().Await(c.text.size()) == c.problem.empty() && beside.Outcome(filled) == c.problem;
        }));
    }
}

}  // namespace
