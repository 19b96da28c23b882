// Pictures decoded in picture worker processes: they arrive as decoded in this process, whatever their
// channels; a picture that cannot be decoded, breaks its decoder, or whose answer lies, fails alone, with
// one outcome naming why, while the pictures before and after it arrive; the worker opens nothing; the
// textures of a model go to a few workers, not one each, and a large batch is shared among a few at once;
// and the host keeps nothing of its workers. A test stand-in fails on the pictures that name a way to fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "PictureFilesTestSupport.h"
#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/host/PictureShares.h"
#include "ZOLT/src/io/worker/host/PicturesInWorker.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

using zolt_test::InChild;
using zolt_test::StandIn;
using zolt_test::WorkerSetup;
using zolt_test::WritePicture;

using zolt::worker::MAX_REQUEST_FILES;
using zolt::worker::MOST_PICTURE_WORKERS;
using zolt::worker::WORKER_OWN_FILES;

// An opaque picture of 300 x 300 pixels of the colour, stored uncompressed (360 KB): a batch of a few such
// files is large enough to be shared among several workers.
std::string WriteLargePicture(const zolt_test::ScratchFolder& folder, const std::string& name,
                              const zolt::Color3b& color)
{
    const int side = 300;
    zolt::testing::Bytes pixels;
    for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {color.r, color.g, color.b, 255});
    const std::string path = (folder.Folder() / name).string();
    zolt::testing::WriteBytes(path, zolt::testing::EncodePng(side, side, 4, pixels));
    return path;
}

// The stand-in's line for each worker that decoded pictures, in order.
std::vector<std::string> PictureWorkerLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> lines;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.message.rfind("The stand-in decodes ", 0) == 0) lines.push_back(line.message);
    }
    return lines;
}

// The pictures each worker decoded, from the stand-in's lines, in order.
std::vector<std::size_t> PicturesPerWorker(const ScopedLogCapture& capture)
{
    std::vector<std::size_t> counts;
    for (const std::string& line : PictureWorkerLines(capture)) {
        counts.push_back(static_cast<std::size_t>(std::stoul(line.substr(std::string("The stand-in decodes ").size()))));
    }
    return counts;
}

std::size_t OpenDescriptors()
{
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator()));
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

// Where the failing picture lies among good ones.
enum class Place { First, Between, Last };

// The batch's paths: `good` pictures with the failing one at its place, and the index of the failing one.
std::vector<std::string> WithFailingPicture(const std::vector<std::string>& good, const std::string& failing,
                                            Place place, std::size_t& failing_index)
{
    std::vector<std::string> paths = good;
    failing_index = place == Place::First ? 0 : place == Place::Last ? paths.size() : paths.size() / 2;
    paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(failing_index), failing);
    return paths;
}

// Small batches go to one worker; large ones, of pictures with enough bytes, are shared among several.
struct BatchKind {
    const char* name;
    int pictures;
    bool large;
};

const BatchKind BATCH_KINDS[] = {{"a small batch", 2, false}, {"a large batch", 7, true}};

// Good pictures of the kind, each of its own colour (i, 100, 200).
std::vector<std::string> GoodPictures(const zolt_test::ScratchFolder& folder, const BatchKind& kind)
{
    std::vector<std::string> paths;
    for (int i = 0; i < kind.pictures; ++i) {
        const std::string name = std::string(kind.large ? "large" : "small") + std::to_string(i) + ".png";
        const zolt::Color3b color(static_cast<std::uint8_t>(i), 100, 200);
        paths.push_back(kind.large ? WriteLargePicture(folder, name, color) : WritePicture(folder, name, color));
    }
    return paths;
}

// The good pictures of each batch kind, in the order of BATCH_KINDS: written once for all of a test's
// failing pictures, which never touch them.
std::vector<std::vector<std::string>> GoodBatches(const zolt_test::ScratchFolder& folder)
{
    std::vector<std::vector<std::string>> batches;
    for (const BatchKind& kind : BATCH_KINDS) batches.push_back(GoodPictures(folder, kind));
    return batches;
}

// The batch with its failing picture at each place, in a small and a large batch (`good`, from
// GoodBatches): the failing picture gets its reason, and every good one arrives.
void ExpectFailingPictureAlone(const std::vector<std::vector<std::string>>& good_batches, const std::string& failing,
                               const std::string& reason, const std::vector<Place>& places)
{
    for (std::size_t k = 0; k < std::size(BATCH_KINDS); ++k) {
        const BatchKind& kind = BATCH_KINDS[k];
        const std::vector<std::string>& good = good_batches.at(k);
        for (const Place place : places) {
            SCOPED_TRACE(std::string(kind.name) + ", failing picture " +
                         (place == Place::First ? "first" : place == Place::Last ? "last" : "between"));
            std::size_t failing_index = 0;
            const std::vector<std::string> paths = WithFailingPicture(good, failing, place, failing_index);
            const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
            ASSERT_EQ(outcomes.size(), paths.size());
            for (std::size_t i = 0, good_index = 0; i < paths.size(); ++i) {
                if (i == failing_index) {
                    EXPECT_EQ(outcomes[i].picture, nullptr);
                    EXPECT_EQ(outcomes[i].reason, reason);
                    continue;
                }
                ASSERT_NE(outcomes[i].picture, nullptr) << paths[i] << ": " << outcomes[i].reason;
                EXPECT_EQ(outcomes[i].picture->GetPixel(0, 0),
                          zolt::Color4b(static_cast<std::uint8_t>(good_index++), 100, 200, 255));
            }
        }
    }
}

const std::vector<Place> EVERY_PLACE = {Place::First, Place::Between, Place::Last};

// Pictures the decoder refuses, the size bound of a picture file among them: each is its one reason, and
// the next picture follows at once, wherever the failing one lies.
TEST(PictureWorkerTest, APictureThatCannotBeDecodedFailsAloneWhereverItLies)
{
    const zolt_test::ScratchFolder folder("picture_worker_refused");
    const std::string empty = folder.Write("empty.png", "");
    const std::string garbage = folder.Write("garbage.png", "not a picture at all");
    // 16384 x 16384 grey pixels in a 294 KB file, as a well-compressed PNG of them is.
    zolt::testing::Bytes huge = zolt::testing::PngHeader(16384, 16384, 8, 0);
    zolt::testing::AppendChunk(huge, "IDAT", zolt::testing::Bytes(294 * 1024, 0));
    zolt::testing::AppendChunk(huge, "IEND", {});
    const std::string too_large = (folder.Folder() / "too_large.png").string();
    zolt::testing::WriteBytes(too_large, huge);
    zolt::testing::Bytes cut = zolt::testing::EncodePng(64, 64, 3, Pixels(64, 64, 3, 1));
    cut.resize(cut.size() / 2);
    const std::string truncated = (folder.Folder() / "truncated.png").string();
    zolt::testing::WriteBytes(truncated, cut);
    // Sparse: one byte past the bound, on no more than a block of the disk.
    const std::string past_bound = (folder.Folder() / "past_bound.png").string();
    std::filesystem::resize_file(folder.Write("past_bound.png", "\x89PNG"), zolt::pictures::MAX_FILE_BYTES + 1);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {empty, "holds no bytes"},
        {garbage, "is not a PNG, JPEG, GIF or BMP picture"},
        {too_large, "is too large: its 16384 x 16384 pixels exceed the limit of 67108864 pixels or 65535 on a side"},
        {truncated, "is truncated"},
        {past_bound, "is larger than a picture file may be (1073741825 bytes)"},
        {(folder.Folder() / "missing.png").string(), "cannot be opened: No such file or directory"},
    };
    const std::vector<std::vector<std::string>> good = GoodBatches(folder);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        ExpectFailingPictureAlone(good, test.path, test.reason, EVERY_PLACE);
    }
}

// Files of 1 GB - 1 (sparse: a block on disk) beside good pictures, each judged by its first bytes in a
// worker whose memory limit lies far below its size: one whose first bytes hold no picture, or whose header
// rules it out, is refused there; one whose header puts it past the budget is refused for that, with its
// sides. Reading one whole would run the worker out of memory.
TEST(PictureWorkerTest, ALargeFileIsJudgedByItsFirstBytes)
{
    const zolt_test::ScratchFolder folder("picture_worker_first_bytes");
    using zolt::testing::Bytes;
    const std::string too_large = "is too large: its 9000 x 9000 pixels exceed the limit of " +
                                  std::to_string(zolt::pictures::MAX_PIXELS) + " pixels or " +
                                  std::to_string(zolt::pictures::MAX_SIDE) + " on a side";
    Bytes headless = zolt::testing::PngHeader(2, 1, 8, 0);
    std::copy_n("tEXt", 4, headless.begin() + 12);
    Bytes gif;
    zolt::testing::AppendText(gif, "GIF89a");
    zolt::testing::AppendLe(gif, 9000, 2);
    zolt::testing::AppendLe(gif, 9000, 2);
    // Start of image, a comment segment, and a baseline frame of one component.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xFE, 0, 6, 'n', 'o', 't', 'e', 0xFF, 0xC0, 0, 11, 8};
    zolt::testing::AppendBe16(jpeg, 9000);
    zolt::testing::AppendBe16(jpeg, 9000);
    jpeg.insert(jpeg.end(), {1, 1, 0x11, 0});
    // 16 MB of RGBA pixels, past the call's budget of 8 MB.
    const std::uint32_t side = 2048;
    const std::uint64_t budget = std::uint64_t(8) << 20;
    const struct {
        const char* name;
        Bytes start;
        std::string reason;
        bool past_budget;
    } cases[] = {
        {"zeros.png", {}, "is not a PNG, JPEG, GIF or BMP picture", false},
        {"layers.png", {'8', 'B', 'P', 'S'}, "is a PSD file, not a PNG, JPEG, GIF or BMP picture", false},
        {"headless.png", headless, "is a corrupt PNG picture: it does not begin with its header", false},
        {"huge.png", zolt::testing::PngHeader(9000, 9000, 8, 2), too_large, false},
        {"huge.gif", gif, too_large, false},
        {"huge.jpg", jpeg, too_large, false},
        {"past_budget.png", zolt::testing::PngHeader(side, side, 8, 2), "", true},
    };
    const WorkerSetup setup(StandIn(), 60, std::uint64_t(256) << 20);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (folder.Folder() / test.name).string();
        zolt::testing::WriteBytes(path, test.start);
        std::filesystem::resize_file(path, zolt::pictures::MAX_FILE_BYTES - 1);
        const std::vector<std::string> paths = {WritePicture(folder, "before.png", zolt::Color3b(1, 2, 3)), path,
                                                WritePicture(folder, "after.png", zolt::Color3b(4, 5, 6))};
        const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths, budget);
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_NE(outcomes[0].picture, nullptr) << outcomes[0].reason;
        EXPECT_NE(outcomes[2].picture, nullptr) << outcomes[2].reason;
        EXPECT_EQ(outcomes[1].picture, nullptr);
        EXPECT_EQ(outcomes[1].reason, test.reason);
        EXPECT_EQ(outcomes[1].past_budget, test.past_budget);
        if (test.past_budget) {
            EXPECT_EQ(outcomes[1].width, side);
            EXPECT_EQ(outcomes[1].height, side);
        }
    }
}

// A picture worker taken over by its file that floods its log: its answer is cut off at its memory limit,
// so that this process, which keeps the workers' log entries until the batch is done, holds no more.
TEST(PictureWorkerTest, APictureWorkerFloodingItsLogIsCutOffAtItsMemoryLimit)
{
    const zolt_test::ScratchFolder folder("picture_worker_flooded_log");
    const WorkerSetup setup(StandIn(), 60, std::uint64_t(64) << 20);
    const std::vector<std::string> paths = {WritePicture(folder, "before.png", zolt::Color3b(1, 2, 3)),
                                            folder.Write("flood.png", "flood-log"),
                                            WritePicture(folder, "after.png", zolt::Color3b(4, 5, 6))};
    std::vector<zolt::worker::PictureOutcome> outcomes;
    ScopedLogCapture capture;
    outcomes = zolt::worker::DecodePicturesInWorker(paths);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_NE(outcomes[0].picture, nullptr) << outcomes[0].reason;
    EXPECT_EQ(outcomes[1].reason, "cannot be decoded: the picture reader's answer is larger than its memory limit of 64 MB");
    EXPECT_NE(outcomes[2].picture, nullptr) << outcomes[2].reason;
    // The entries past the budget of a worker's log are dropped, and one line says so.
    std::string dropped;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.message.rfind("The picture reader logged ", 0) == 0) dropped = line.message;
    }
    EXPECT_NE(dropped.find(" more entries; they were dropped."), std::string::npos) << dropped;
}

// The waiting worker's time limit: what it is stopped at, and what a fresh worker has to start (in an
// instrumented build, on a loaded machine) and decode the rest of its share in.
#ifdef ZOLT_ADDRESS_SANITIZER
constexpr unsigned WAITING_LIMIT_SECONDS = 15;
#else
constexpr unsigned WAITING_LIMIT_SECONDS = 5;
#endif

// How a picture breaks its decoder or its worker's answer lies, and what the host says of it.
struct BreakingCase {
    const char* mode;
    std::string reason;
    // A worker waiting for ever is stopped at its time limit: tried in one place only.
    bool every_place;
};

const BreakingCase BREAKING_CASES[] = {
    {"crash", "cannot be decoded: the picture reader stopped on SIGSEGV", true},
    {"abort", "cannot be decoded: the picture reader stopped on SIGABRT", true},
    {"hang", "cannot be decoded: the picture reader took more than " + std::to_string(WAITING_LIMIT_SECONDS) + " seconds",
     false},
    // The worker that decodes pictures may open no file at all.
    {"open", "cannot be decoded: " + zolt_test::RefusedCallReason("picture reader", "decoding a picture"), true},
    // Answers that lie about a picture of 2 x 1 pixels: more bytes than its sides and channels take, fewer,
    // channels no picture has, a size past any picture.
    {"answer-longer", "cannot be decoded: the picture reader's answer has bytes after its picture", true},
    {"answer-shorter", "cannot be decoded: the picture reader's answer is cut short", true},
    {"answer-no-channels", "cannot be decoded: the picture reader's answer holds a picture of 2 x 1 pixels and 0 channels", true},
    {"answer-five-channels", "cannot be decoded: the picture reader's answer holds a picture of 2 x 1 pixels and 5 channels", true},
    {"answer-beyond-any-picture", "cannot be decoded: the picture reader's answer holds a picture of a wrong length", true},
};

TEST(PictureWorkerTest, APictureThatBreaksTheDecoderFailsAloneAndTheOthersArrive)
{
    const zolt_test::ScratchFolder folder("picture_worker_breaking");
    const std::vector<std::vector<std::string>> good = GoodBatches(folder);
    for (const BreakingCase& test : BREAKING_CASES) {
        SCOPED_TRACE(test.mode);
        // Only the waiting worker needs a short limit, which the test waits out.
        const WorkerSetup setup(StandIn(), test.every_place ? 60 : WAITING_LIMIT_SECONDS);
        const std::string breaking = folder.Write(std::string(test.mode) + ".png", test.mode);
        ScopedLogCapture capture;
        ExpectFailingPictureAlone(good, breaking, test.reason,
                                  test.every_place ? EVERY_PLACE : std::vector<Place>{Place::Between});
        for (const LoggedMessage& line : capture.Messages()) EXPECT_LT(line.type, ulog::Type::Error) << line.message;
    }
}

// A large batch is shared among a few workers, each decoding its part once; a small one takes one worker.
TEST(PictureWorkerTest, ALargeBatchIsSharedAmongAFewWorkers)
{
    const zolt_test::ScratchFolder folder("picture_worker_shared");
    const WorkerSetup setup(StandIn());
    for (const BatchKind& kind : BATCH_KINDS) {
        SCOPED_TRACE(kind.name);
        const std::vector<std::string> paths = GoodPictures(folder, kind);
        ScopedLogCapture capture;
        for (const auto& outcome : zolt::worker::DecodePicturesInWorker(paths)) EXPECT_NE(outcome.picture, nullptr);
        const std::vector<std::size_t> counts = PicturesPerWorker(capture);
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)), paths.size());
        const std::size_t workers = counts.size();
        if (kind.large && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(workers, 1u);
        } else if (!kind.large) {
            EXPECT_EQ(workers, 1u);
        }
    }
}

// A call of more files than one worker's request carries: one round of at most MOST_PICTURE_WORKERS workers
// at once, none handed more than its request carries nor much less than an even part, and every answer in
// its place. Good pictures each after a sparse file of 1 GB - 1 that holds none, also for workers allowed
// few open files, whose requests carry fewer; and tiny pictures, worth one worker by their bytes alone.
TEST(PictureWorkerTest, ACallOfMoreFilesThanARequestCarriesIsOneRoundOfWorkers)
{
    const zolt_test::ScratchFolder folder("picture_worker_one_round");
    // More files than one request carries, and no more than one round of workers takes.
    const std::size_t most_files = MAX_REQUEST_FILES + 8;
    // Each path with the red of its picture, or -1 for a file that holds none.
    std::vector<std::pair<std::string, int>> beside_decoys;
    std::vector<std::pair<std::string, int>> tiny;
    for (std::size_t i = 0; i < most_files; ++i) {
        const auto red = static_cast<std::uint8_t>(i);
        tiny.emplace_back(WritePicture(folder, "tiny" + std::to_string(i) + ".png", zolt::Color3b(red, 100, 200)), red);
        if (i % 2 == 0) {
            beside_decoys.emplace_back((folder.Folder() / ("decoy" + std::to_string(i) + ".png")).string(), -1);
            zolt::testing::WriteBytes(beside_decoys.back().first, {});
            std::filesystem::resize_file(beside_decoys.back().first, zolt::pictures::MAX_FILE_BYTES - 1);
        } else {
            beside_decoys.emplace_back(
                WriteLargePicture(folder, "good" + std::to_string(i) + ".png", zolt::Color3b(red, 100, 200)), red);
        }
    }
    const struct {
        const char* name;
        const std::vector<std::pair<std::string, int>>& files;
        std::uint32_t open_files;
    } cases[] = {
        {"beside decoys", beside_decoys, zolt::worker::WorkerLimits().open_files},
        {"beside decoys, few open files", beside_decoys, WORKER_OWN_FILES + 8},
        {"tiny pictures", tiny, zolt::worker::WorkerLimits().open_files},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::size_t per_request = zolt::worker::PicturesPerRequest(test.open_files);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < std::min(test.files.size(), MOST_PICTURE_WORKERS * per_request); ++i) {
            paths.push_back(test.files[i].first);
        }
        ASSERT_GT(paths.size(), per_request);
        const WorkerSetup setup(StandIn(), 60, std::uint64_t(256) << 20, test.open_files);
        ScopedLogCapture capture;
        const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
        ASSERT_EQ(outcomes.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const int red = test.files[i].second;
            if (red < 0) {
                EXPECT_EQ(outcomes[i].picture, nullptr);
                EXPECT_EQ(outcomes[i].reason, "is not a PNG, JPEG, GIF or BMP picture");
                continue;
            }
            ASSERT_NE(outcomes[i].picture, nullptr) << paths[i] << ": " << outcomes[i].reason;
            EXPECT_EQ(outcomes[i].picture->GetPixel(0, 0), zolt::Color4b(static_cast<std::uint8_t>(red), 100, 200, 255));
        }
        const std::vector<std::size_t> counts = PicturesPerWorker(capture);
        EXPECT_LE(counts.size(), MOST_PICTURE_WORKERS);
        EXPECT_GE(counts.size(), zolt::worker::WorkersNeeded(paths.size(), per_request));
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)), paths.size());
        for (const std::size_t count : counts) {
            EXPECT_LE(count, per_request);
            // Neighbours shared by their bytes, which here lie evenly: no worker is left a remainder.
            EXPECT_GE(2 * count * counts.size(), paths.size());
        }
    }
}

// A model naming a hundred textures, one of which breaks the decoder: the model loads, every other texture
// is its material's picture, the broken one is one error naming it, and a few picture workers decoded them
// all.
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
    // One round of picture workers that never saw the model, a request's worth at most each; the worker
    // that failed on the broken picture leaves the rest of its share to one more, whose line follows its.
    const std::vector<std::size_t> counts = PicturesPerWorker(capture);
    ASSERT_EQ(counts.size(), zolt::worker::WorkersNeeded(count, MAX_REQUEST_FILES) + 1);
    for (const std::size_t pictures : counts) EXPECT_LE(pictures, MAX_REQUEST_FILES);
    std::size_t share = 0;
    std::size_t share_start = 0;
    while (share < counts.size() && share_start + counts[share] <= std::size_t(broken)) share_start += counts[share++];
    ASSERT_LT(share + 1, counts.size());
    EXPECT_EQ(counts[share + 1], share_start + counts[share] - broken - 1);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)) - counts[share + 1], std::size_t(count));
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

// Pictures around the first bytes a worker judges before it reads the rest, their pixel data past them: the
// rest is read on after those bytes, and the picture arrives as decoded here; one cut short after them is
// truncated.
TEST(PictureWorkerTest, APictureIsReadOnAfterItsFirstBytes)
{
    const zolt_test::ScratchFolder folder("picture_worker_read_on");
    constexpr int SIDE = 16;
    const zolt::testing::Bytes png = zolt::testing::EncodePng(SIDE, SIDE, 3, Pixels(SIDE, SIDE, 3, 9));
    // The picture grown to `size` bytes by a chunk of its own after its header (12 bytes besides its data).
    const auto grown = [&](std::size_t size) {
        return zolt::testing::WithPngChunk(png, "teSt", zolt::testing::Bytes(size - png.size() - 12, 0x5A));
    };
    constexpr std::size_t HEAD = zolt::pictures::FIRST_BYTES;
    std::vector<std::string> whole;
    for (const std::size_t size : {HEAD - 1, HEAD, HEAD + 1, 3 * HEAD + 5}) {
        whole.push_back((folder.Folder() / ("grown" + std::to_string(size) + ".png")).string());
        zolt::testing::WriteBytes(whole.back(), grown(size));
        ASSERT_EQ(std::filesystem::file_size(whole.back()), size);
    }
    ExpectDecodedAsInProcess(whole);
    const zolt::testing::Bytes long_one = grown(HEAD + 2000);
    std::vector<std::string> cut;
    for (const std::size_t kept : {HEAD + 1, HEAD + 1500}) {
        cut.push_back((folder.Folder() / ("cut" + std::to_string(kept) + ".png")).string());
        zolt::testing::WriteBytes(cut.back(), zolt::testing::Bytes(long_one.begin(), long_one.begin() + kept));
    }
    for (const zolt::worker::PictureOutcome& outcome : zolt::worker::DecodePicturesInWorker(cut)) {
        EXPECT_EQ(outcome.picture, nullptr);
        EXPECT_EQ(outcome.reason, "is truncated");
    }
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

// A worker decodes several pictures at once, yet each outcome is the one of decoding them one by one here:
// pictures of many sizes, truncated ones among them, weighed in order against a budget that the first
// ones use up, so that a large picture past what is left is refused while a smaller one after it fits.
TEST(PictureWorkerTest, PicturesDecodedAtOnceComeAsDecodedOneByOne)
{
    const zolt_test::ScratchFolder folder("picture_worker_at_once");
    std::vector<std::string> paths;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < 30; ++i) {
        const int width = 1 + static_cast<int>(i * 37 % 300);
        const int height = 1 + static_cast<int>(i * 53 % 200);
        const int channels = 1 + static_cast<int>(i % 4);
        zolt::testing::Bytes png = zolt::testing::EncodePng(width, height, channels, Pixels(width, height, channels, i));
        // Every seventh picture is cut short, which the check refuses before it is weighed.
        if (i % 7 == 3) png.resize(png.size() / 2);
        total += std::uint64_t(width) * height * 4;
        paths.push_back((folder.Folder() / ("p" + std::to_string(i) + ".png")).string());
        zolt::testing::WriteBytes(paths.back(), png);
    }
    const std::uint64_t budget = total / 2;
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths, budget);
    ASSERT_EQ(outcomes.size(), paths.size());
    // The truncated pictures are refused here too, with an error each.
    const ScopedLogCapture capture;
    std::uint64_t left = budget;
    int past_budget = 0;
    int past_budget_then_decoded = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const zolt::testing::Bytes bytes = zolt::testing::ReadBytes(paths[i]);
        zolt::Image expected;
        if (!expected.LoadFromMemory(bytes.data(), bytes.size(), paths[i])) {
            EXPECT_EQ(outcomes[i].picture, nullptr);
            EXPECT_FALSE(outcomes[i].past_budget);
            EXPECT_EQ(outcomes[i].reason, "is truncated");
            continue;
        }
        const std::uint64_t weight = std::uint64_t(expected.GetWidth()) * expected.GetHeight() * 4;
        if (weight > left) {
            EXPECT_EQ(outcomes[i].picture, nullptr);
            EXPECT_TRUE(outcomes[i].past_budget);
            EXPECT_EQ(outcomes[i].width, static_cast<std::uint32_t>(expected.GetWidth()));
            EXPECT_EQ(outcomes[i].height, static_cast<std::uint32_t>(expected.GetHeight()));
            ++past_budget;
            continue;
        }
        past_budget_then_decoded += past_budget > 0 ? 1 : 0;
        left -= weight;
        ASSERT_NE(outcomes[i].picture, nullptr) << outcomes[i].reason;
        ExpectSamePixels(expected, *outcomes[i].picture);
    }
    // The case the budget is for: some pictures past it, and one that fits after them.
    EXPECT_GT(past_budget, 0);
    EXPECT_GT(past_budget_then_decoded, 0);
}

// A host with few descriptors left: it decodes all its pictures, a few at a time, rather than failing to
// open those past what it could hold open at once or to start their workers; also when its standard
// streams are closed, so that the lowest free descriptors are ones a worker's cannot take.
TEST(PictureWorkerTest, AHostNearItsOpenFileLimitDecodesAllItsPictures)
{
    const zolt_test::ScratchFolder folder("picture_worker_few_files");
    // Many small pictures, more than it can hold open at once, and a batch worth several workers at once,
    // more than it has descriptors for.
    // And more than one worker's request carries, also where its workers carry few and the host has room
    // for the batch's files but not for the workers they need.
    std::vector<std::string> small;
    for (std::size_t i = 0; i < MAX_REQUEST_FILES + 8; ++i) {
        small.push_back(WritePicture(folder, "p" + std::to_string(i) + ".png", zolt::Color3b(std::uint8_t(i), 100, 200)));
    }
    const struct {
        const char* name;
        std::vector<std::string> paths;
        // Descriptors the host may open besides those it holds; those its workers may hold.
        std::size_t free_files;
        std::uint32_t worker_open_files;
    } cases[] = {
        {"small pictures", std::vector<std::string>(small.begin(), small.begin() + 20), 12,
         zolt::worker::WorkerLimits().open_files},
        {"a batch worth several workers", GoodPictures(folder, BATCH_KINDS[1]), 12,
         zolt::worker::WorkerLimits().open_files},
        {"more than a request carries", small, 12, zolt::worker::WorkerLimits().open_files},
        {"more than the workers there is room for carry", small, 24, WORKER_OWN_FILES + 8},
    };
    for (const auto& test : cases) {
        const std::vector<std::string>& paths = test.paths;
        const WorkerSetup setup("", 60, std::uint64_t(256) << 20, test.worker_open_files);
        for (const bool streams_closed : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + ", " +
                         (streams_closed ? "standard streams closed" : "standard streams open"));
            EXPECT_TRUE(InChild([&] {
                rlimit few{};
                if (::getrlimit(RLIMIT_NOFILE, &few) != 0) return false;
                few.rlim_cur = OpenDescriptors() + test.free_files;
                if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return false;
                if (streams_closed) {
                    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(stream);
                }
                const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
                for (std::size_t i = 0; i < outcomes.size(); ++i) {
                    if (outcomes[i].picture == nullptr) {
                        std::fprintf(stderr, "%s: %s\n", paths[i].c_str(), outcomes[i].reason.c_str());
                        return false;
                    }
                    if (outcomes[i].picture->GetPixel(0, 0) != zolt::Color4b(std::uint8_t(i), 100, 200, 255)) {
                        return false;
                    }
                }
                return true;
            }));
        }
    }
}

// A batch shared between two workers, weighed against a budget as one worker would weigh it in order: the
// first worker's two pictures take 600 000 of the 1 000 000 bytes; the second worker takes the third
// picture (800 000 bytes), which is past what the first two left, and so refuses the fourth (300 000
// bytes), which fits what they left. The host drops the third and has the fourth decoded again.
TEST(PictureWorkerTest, PicturesSharedAmongWorkersAreWeighedInTheirOrder)
{
    const zolt_test::ScratchFolder folder("picture_worker_shared_budget");
    std::vector<std::string> paths;
    // Stored uncompressed, the first two hold the batch's bytes, so that they are the first worker's share.
    for (int i = 0; i < 2; ++i) {
        paths.push_back((folder.Folder() / ("stored" + std::to_string(i) + ".png")).string());
        zolt::testing::WriteBytes(paths.back(), zolt::testing::EncodePng(300, 250, 4, Pixels(300, 250, 4, i)));
    }
    for (const auto& [width, height] : {std::pair<int, int>{400, 500}, std::pair<int, int>{300, 250}}) {
        zolt::Image flat(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) flat.SetPixel(x, y, zolt::Color3b(1, 2, 3));
        }
        paths.push_back((folder.Folder() / ("flat" + std::to_string(width) + ".png")).string());
        ASSERT_TRUE(flat.SaveToFile(paths.back()));
    }
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths, 1000000);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_NE(outcomes[0].picture, nullptr) << outcomes[0].reason;
    EXPECT_NE(outcomes[1].picture, nullptr) << outcomes[1].reason;
    EXPECT_EQ(outcomes[2].picture, nullptr);
    EXPECT_TRUE(outcomes[2].past_budget);
    EXPECT_EQ(outcomes[2].width, 400u);
    EXPECT_EQ(outcomes[2].height, 500u);
    ASSERT_NE(outcomes[3].picture, nullptr) << outcomes[3].reason;
    EXPECT_EQ(outcomes[3].picture->GetPixel(0, 0), zolt::Color4b(1, 2, 3, 255));
}

// A batch shared between two workers, the first of which answers late: the host takes the second's
// pictures first and keeps a picture only while those it kept so far leave room for it, so that it never
// holds more than the budget. A picture it dropped for that and which fits in order is decoded again by one
// more worker; none is when every picture fits exactly. All four pictures weigh 300 000 bytes.
TEST(PictureWorkerTest, PicturesAnsweredOutOfOrderNeverTakeMoreThanTheBudget)
{
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: a batch takes one worker";
    const zolt_test::ScratchFolder folder("picture_worker_late_share");
    std::vector<std::string> paths;
    // Stored uncompressed, the first two hold the batch's bytes, so that they are the first worker's share.
    for (int i = 0; i < 2; ++i) {
        paths.push_back((folder.Folder() / ("late" + std::to_string(i) + ".png")).string());
        zolt::testing::WriteBytes(paths.back(), zolt::testing::EncodePng(300, 250, 4, Pixels(300, 250, 4, i)));
    }
    for (int i = 2; i < 4; ++i) {
        zolt::Image flat(300, 250);
        for (int y = 0; y < 250; ++y) {
            for (int x = 0; x < 300; ++x) flat.SetPixel(x, y, zolt::Color3b(std::uint8_t(i), 2, 3));
        }
        paths.push_back((folder.Folder() / ("flat" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(flat.SaveToFile(paths.back()));
    }
    const struct {
        std::uint64_t budget;
        // Whether the last picture fits after the first three.
        bool last_fits;
        std::vector<std::string> workers;
    } cases[] = {
        // The second worker's two take 600 000, the first's first 300 000; its second is dropped, and
        // decoded again as the second of the three that fit in order.
        {1000000, false,
         {"The stand-in decodes 2 pictures.", "The stand-in decodes 2 pictures.", "The stand-in decodes 1 pictures."}},
        {1200000, true, {"The stand-in decodes 2 pictures.", "The stand-in decodes 2 pictures."}},
    };
    const WorkerSetup setup(StandIn());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.budget);
        ScopedLogCapture capture;
        const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths, test.budget);
        ASSERT_EQ(outcomes.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(outcomes[i].picture, nullptr) << outcomes[i].reason;
        EXPECT_EQ(outcomes[3].picture != nullptr, test.last_fits);
        EXPECT_EQ(outcomes[3].past_budget, !test.last_fits);
        EXPECT_EQ(PictureWorkerLines(capture), test.workers);
    }
}

// More pictures to decode again than one worker's request carries: they go to several workers at once,
// each no more than its request carries, with the budget its own pictures weigh. Small pictures named
// "late..." (their workers answer a second late) come before large ones, one of which takes the whole
// budget: the large ones' workers answer first and take it, so the small ones are dropped; weighed in
// order, the small ones fit and no large one does.
TEST(PictureWorkerTest, PicturesDecodedAgainGoToWorkersARequestEach)
{
    const zolt_test::ScratchFolder folder("picture_worker_again_shares");
    const std::uint32_t open_files = WORKER_OWN_FILES + 8;
    const std::size_t per_request = zolt::worker::PicturesPerRequest(open_files);
    // Two requests' worth of small pictures, and enough large ones after them that the batch needs a
    // worker more than the small ones' two and the large ones' one.
    const std::size_t small = 2 * per_request;
    const std::size_t large = per_request + 1;
    const int width = 300;
    const int height = 250;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < small; ++i) {
        paths.push_back(WritePicture(folder, "late" + std::to_string(i) + ".png", zolt::Color3b(std::uint8_t(i), 1, 2)));
    }
    for (std::size_t i = 0; i < large; ++i) {
        paths.push_back((folder.Folder() / ("large" + std::to_string(i) + ".png")).string());
        zolt::testing::WriteBytes(paths.back(), zolt::testing::EncodePng(width, height, 4,
                                                                         Pixels(width, height, 4, std::uint32_t(i))));
    }
    const std::uint64_t budget = std::uint64_t(width) * height * 4;
    const WorkerSetup setup(StandIn(), 60, std::uint64_t(256) << 20, open_files);
    ScopedLogCapture capture;
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths, budget);
    ASSERT_EQ(outcomes.size(), paths.size());
    for (std::size_t i = 0; i < small; ++i) {
        ASSERT_NE(outcomes[i].picture, nullptr) << paths[i] << ": " << outcomes[i].reason;
        EXPECT_EQ(outcomes[i].picture->GetPixel(0, 0), zolt::Color4b(std::uint8_t(i), 1, 2, 255));
    }
    for (std::size_t i = small; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(outcomes[i].picture, nullptr);
        EXPECT_TRUE(outcomes[i].past_budget);
        EXPECT_EQ(outcomes[i].width, std::uint32_t(width));
        EXPECT_EQ(outcomes[i].height, std::uint32_t(height));
    }
    // One round for the batch, and one of a request's worth each for the small ones.
    const std::vector<std::size_t> counts = PicturesPerWorker(capture);
    ASSERT_EQ(counts.size(), zolt::worker::WorkersNeeded(paths.size(), per_request) + small / per_request);
    for (const std::size_t count : counts) EXPECT_LE(count, per_request);
    EXPECT_EQ(std::vector<std::size_t>(counts.end() - 2, counts.end()), std::vector<std::size_t>(2, per_request));
}

TEST(PictureWorkerTest, TheHostKeepsNoDescriptorOfItsPictureWorkers)
{
    const zolt_test::ScratchFolder folder("picture_worker_descriptors");
    const std::string path = WritePicture(folder, "picture.png", zolt::Color3b(1, 2, 3));
    // Each caller's worker started ahead of its next call is there before counting, which a caller has
    // once it came back for one: the library's (for the image) and this program's copy of the worker's host
    // side.
    zolt::Image image;
    for (int i = 0; i < 2; ++i) {
        image.LoadFromFile(path);
        zolt::worker::DecodePicturesInWorker({path});
    }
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
