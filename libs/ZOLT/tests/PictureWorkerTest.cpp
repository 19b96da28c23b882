// Pictures decoded in the worker process: they arrive as decoded in this process, whatever their channels;
// a picture that breaks its decoder, or whose answer lies, fails alone, with one outcome naming why, while
// the pictures before and after it arrive; the worker opens nothing; the textures of a
// model go to a few workers, not one each; and the host keeps nothing of its workers. A test stand-in
// fails on the pictures that name a way to fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/worker/WorkerPictures.h"
#include "PictureFilesTestSupport.h"
#include "ScratchFolderTestSupport.h"
#include "WorkerTestSupport.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

using zolt_test::StandIn;
using zolt_test::WorkerSetup;

// A two-pixel picture whose left pixel is the colour.
std::string WritePicture(const zolt_test::ScratchFolder& folder, const std::string& name, const zolt::Color3b& color)
{
    zolt::Image picture(2, 1);
    picture.SetPixel(0, 0, color);
    const std::string path = (folder.Folder() / name).string();
    EXPECT_TRUE(picture.SaveToFile(path));
    return path;
}

// How many workers the stand-in started for pictures, by the line each logs.
std::size_t PictureWorkers(const ScopedLogCapture& capture)
{
    return static_cast<std::size_t>(std::count_if(capture.Messages().begin(), capture.Messages().end(),
                                                   [](const LoggedMessage& line) {
                                                       return line.message.rfind("The stand-in decodes ", 0) == 0;
                                                   }));
}

std::size_t OpenDescriptors()
{
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator()));
}

struct BreakingCase {
    const char* mode;
    std::string reason;
};

const BreakingCase BREAKING_CASES[] = {
    {"crash", "cannot be decoded: the picture reader stopped on SIGSEGV"},
    {"abort", "cannot be decoded: the picture reader stopped on SIGABRT"},
    {"hang", "cannot be decoded: the picture reader took more than 2 seconds"},
    // The worker that decodes pictures may open no file at all.
    {"open", "cannot be decoded: the picture reader stopped on SIGSYS: it tried what decoding a picture never needs"},
    // Answers that lie about a picture of 2 x 1 pixels: more bytes than its sides and channels take, fewer,
    // channels no picture has, a size past any picture.
    {"answer-longer", "cannot be decoded: the picture reader's answer has bytes after its picture"},
    {"answer-shorter", "cannot be decoded: the picture reader's answer is cut short"},
    {"answer-no-channels", "cannot be decoded: the picture reader's answer holds a picture of 2 x 1 pixels and 0 channels"},
    {"answer-five-channels", "cannot be decoded: the picture reader's answer holds a picture of 2 x 1 pixels and 5 channels"},
    {"answer-beyond-any-picture", "cannot be decoded: the picture reader's answer holds a picture of a wrong length"},
};

TEST(PictureWorkerTest, APictureThatBreaksTheDecoderFailsAloneAndTheOthersArrive)
{
    const zolt_test::ScratchFolder folder("picture_worker_breaking");
    const std::string first = WritePicture(folder, "first.png", zolt::Color3b(200, 10, 20));
    const std::string last = WritePicture(folder, "last.png", zolt::Color3b(5, 150, 250));
    const std::string missing = (folder.Folder() / "missing.png").string();
    for (const BreakingCase& test : BREAKING_CASES) {
        SCOPED_TRACE(test.mode);
        const WorkerSetup setup(StandIn(), 2);
        const std::string breaking = folder.Write(std::string(test.mode) + ".png", test.mode);
        ScopedLogCapture capture;
        const std::vector<zolt::worker::PictureOutcome> outcomes =
            zolt::worker::DecodePicturesInWorker({first, breaking, last, missing});
        ASSERT_EQ(outcomes.size(), 4u);
        ASSERT_NE(outcomes[0].picture, nullptr);
        EXPECT_EQ(outcomes[0].picture->GetPixel(0, 0), zolt::Color4b(200, 10, 20, 255));
        EXPECT_EQ(outcomes[1].picture, nullptr);
        EXPECT_EQ(outcomes[1].reason, test.reason);
        ASSERT_NE(outcomes[2].picture, nullptr);
        EXPECT_EQ(outcomes[2].picture->GetPixel(0, 0), zolt::Color4b(5, 150, 250, 255));
        EXPECT_EQ(outcomes[3].picture, nullptr);
        EXPECT_EQ(outcomes[3].reason, "cannot be opened: No such file or directory");
        // The pictures after the broken one went to a fresh worker.
        EXPECT_EQ(PictureWorkers(capture), 2u);
        for (const LoggedMessage& line : capture.Messages()) EXPECT_LT(line.type, ulog::Type::Error) << line.message;
    }
}

// A model naming a hundred textures, one of which breaks the decoder: the model loads, every other texture
// is its material's picture, the broken one is one error naming it, and a few workers decoded them all,
// starting with the one that read the model.
TEST(PictureWorkerTest, TheTexturesOfAModelGoToAFewWorkers)
{
    const zolt_test::ScratchFolder folder("picture_worker_model");
    const int count = 100;
    const int broken = 37;
    std::string library;
    std::string model = "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "t" + std::to_string(i) + ".png";
        if (i == broken) {
            folder.Write(name, "crash");
        } else {
            WritePicture(folder, name, zolt::Color3b(static_cast<std::uint8_t>(i), 0, 0));
        }
        library += "newmtl m" + std::to_string(i) + "\nmap_Kd " + name + "\n";
        model += "g part" + std::to_string(i) + "\nusemtl m" + std::to_string(i) + "\nf 1/1 2/2 3/3\n";
    }
    folder.Write("model.mtl", library);
    const std::string path = folder.Write("model.obj", model);
    const WorkerSetup setup(StandIn(), 60);
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path));
    ASSERT_EQ(importer.GetMeshCount(), static_cast<std::size_t>(count));
    int textured = 0;
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, i));
        ASSERT_NE(mesh.material, nullptr);
        const auto picture = mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
        const std::string file = mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse);
        if (picture == nullptr) {
            EXPECT_EQ(file, "");
            continue;
        }
        ++textured;
        const std::string name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(name, "t" + std::to_string(picture->GetPixel(0, 0).r) + ".png");
    }
    EXPECT_EQ(textured, count - 1);
    std::vector<std::string> errors;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.type >= ulog::Type::Error) errors.push_back(line.message);
    }
    const std::string broken_path = (folder.Folder() / ("t" + std::to_string(broken) + ".png")).string();
    EXPECT_EQ(errors, std::vector<std::string>{"Texture file '" + broken_path +
                                               "' named by the model can not be loaded. It cannot be decoded: "
                                               "the picture reader stopped on SIGSEGV."});
    // Batches of 32, the first in the worker that read the model, and one more worker for the rest of the
    // batch the broken picture ended.
    EXPECT_EQ(PictureWorkers(capture), 5u);
    const auto first_batch = std::find_if(capture.Messages().begin(), capture.Messages().end(),
                                          [](const LoggedMessage& line) {
                                              return line.message.rfind("The stand-in decodes ", 0) == 0;
                                          });
    ASSERT_NE(first_batch, capture.Messages().end());
    EXPECT_EQ(first_batch->message, "The stand-in decodes 32 pictures after the model.");
}

// Pixels of one channel count, differing from pixel to pixel and from one seed to the next.
zolt::testing::Bytes Pixels(int width, int height, int channels, std::uint32_t seed)
{
    zolt::testing::Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(channels));
    std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
    for (std::uint8_t& byte : pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 11);
    }
    return pixels;
}

// Every byte of every pixel, those past the picture's channels included; one failure at most.
void ExpectSamePixels(const zolt::Image& expected, const zolt::Image& actual)
{
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
    ASSERT_EQ(actual.GetChannelCount(), expected.GetChannelCount());
    for (int y = 0; y < expected.GetHeight(); ++y) {
        for (int x = 0; x < expected.GetWidth(); ++x) {
            ASSERT_EQ(actual.GetPixel(x, y), expected.GetPixel(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// Pictures decoded in the worker and read from its answers, against the same files decoded here; all the
// files go to one worker.
void ExpectDecodedAsInProcess(const std::vector<std::string>& paths)
{
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
    ASSERT_EQ(outcomes.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const zolt::testing::Bytes bytes = zolt::testing::ReadBytes(paths[i]);
        zolt::Image expected;
        ASSERT_TRUE(expected.LoadFromMemory(bytes.data(), bytes.size(), paths[i]));
        ASSERT_NE(outcomes[i].picture, nullptr) << outcomes[i].reason;
        ExpectSamePixels(expected, *outcomes[i].picture);
    }
}

// Grey, grey and alpha, RGB and RGBA pictures come as they are decoded, widened by the host: small ones,
// and ones whose pixels the worker lends to its pipe.
TEST(PictureWorkerTest, PicturesOfEveryChannelCountArriveAsDecodedHere)
{
    const zolt_test::ScratchFolder folder("picture_worker_channels");
    std::vector<std::string> paths;
    for (const auto& [width, height] : {std::pair<int, int>{7, 5}, std::pair<int, int>{301, 257}}) {
        for (int channels = 1; channels <= 4; ++channels) {
            const std::string name = std::to_string(width) + "_" + std::to_string(channels) + ".png";
            paths.push_back((folder.Folder() / name).string());
            zolt::testing::WriteBytes(paths.back(), zolt::testing::EncodePng(width, height, channels,
                                                                             Pixels(width, height, channels, paths.size())));
        }
    }
    ScopedLogCapture capture;
    ExpectDecodedAsInProcess(paths);
    EXPECT_TRUE(capture.Messages().empty());
}

// Large pictures, each different, one after the other from one worker: each arrives whole, none holding
// bytes of another (as it would if the worker freed or reused a picture's memory before the host read it).
TEST(PictureWorkerTest, LargePicturesFromOneWorkerArriveWhole)
{
    const zolt_test::ScratchFolder folder("picture_worker_large");
    constexpr int SIDE = 1024;
    std::vector<std::string> paths;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        paths.push_back((folder.Folder() / ("large" + std::to_string(seed) + ".png")).string());
        zolt::testing::WriteBytes(paths.back(), zolt::testing::EncodePng(SIDE, SIDE, 3, Pixels(SIDE, SIDE, 3, seed)));
    }
    ExpectDecodedAsInProcess(paths);
}

TEST(PictureWorkerTest, TheHostKeepsNoDescriptorOfItsPictureWorkers)
{
    const zolt_test::ScratchFolder folder("picture_worker_descriptors");
    const std::string path = WritePicture(folder, "picture.png", zolt::Color3b(1, 2, 3));
    // Each caller's worker started ahead of its next call is there before counting: the library's (for
    // the image) and this program's copy of the worker's host side.
    zolt::Image image;
    image.LoadFromFile(path);
    zolt::worker::DecodePicturesInWorker({path});
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 30; ++i) {
        ASSERT_NE(zolt::worker::DecodePicturesInWorker({path, path}).back().picture, nullptr);
        image.LoadFromFile(path);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(image.GetPixel(0, 0), zolt::Color4b(1, 2, 3, 255));
}

}  // namespace

// Assimp's libdraco exports an older copy of stb. The worker must load libstb first: the first library
// that defines a name answers every call of it, so the pictures would otherwise be decoded by a decoder
// other than the one their checks walk.
TEST(PictureWorkerTest, TheWorkerDecodesWithLibstb)
{
    const std::string program = zolt::worker::InstalledWorkerProgram();
    ASSERT_FALSE(program.empty());
    // The dynamic loader lists the libraries in the order it searches them, and exits.
    FILE* listing = ::popen(("LD_TRACE_LOADED_OBJECTS=1 '" + program + "'").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::string order;
    char line[4096];
    while (std::fgets(line, sizeof line, listing) != nullptr) order += line;
    ASSERT_EQ(::pclose(listing), 0) << order;
    const std::size_t stb = order.find("libstb.so");
    ASSERT_NE(stb, std::string::npos) << order;
    const std::size_t draco = order.find("libdraco.so");
    if (draco != std::string::npos) {
        EXPECT_LT(stb, draco) << order;
    }
}
