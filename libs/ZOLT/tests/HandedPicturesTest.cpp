// What the host hands a picture worker: only regular files of ordinary file systems, so that a model naming
// the host's own files as textures (its environment, memory and maps under /proc, a device, a FIFO) gets a
// warning naming each rather than a reader holding them; a stand-in reader that reads every descriptor it
// holds finds nothing of the host's. And the bounds of what a picture worker may send back: its answers
// within the budget, its error output within what the host passes on, and its files within its own limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/ImportInWorker.h"
#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

using zolt_test::StandIn;
using zolt_test::WorkerSetup;
using zolt_test::WritePicture;

const char* const PROC_FILE = "lies on the kernel's proc file system, which holds no pictures";

std::string MakeFifo(const zolt_test::ScratchFolder& folder)
{
    const std::string path = (folder.Folder() / "fifo.png").string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

// A marker in this process's environment, which its /proc/self/environ then holds; gone with the test.
class HostMarker {
public:
    HostMarker() { ::setenv("ZOLT_TEST_HOST_MARKER", "the host's secret", 1); }
    ~HostMarker() { ::unsetenv("ZOLT_TEST_HOST_MARKER"); }
    HostMarker(const HostMarker&) = delete;
    HostMarker& operator=(const HostMarker&) = delete;
};

// The stand-in's inventory lines: one per descriptor it holds that it could look at.
std::vector<std::string> InventoryLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> lines;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.message.rfind("Descriptor ", 0) == 0) lines.push_back(line.message);
    }
    return lines;
}

bool AnyHoldsTheMarker(const std::vector<std::string>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("with the host's marker") != std::string::npos;
    });
}

// Files no picture can be, each refused before any worker holds it, with what it is; the picture beside
// them arrives.
TEST(HandedPicturesTest, FilesThatCannotBePicturesAreNeverHanded)
{
    const zolt_test::ScratchFolder folder("handed_pictures_refused");
    const std::string good = WritePicture(folder, "good.png", zolt::Color3b(9, 8, 7));
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"/proc/self/environ", PROC_FILE},
        {"/proc/self/mem", PROC_FILE},
        {"/proc/self/maps", PROC_FILE},
        {"/dev/zero", "is not a regular file but a character device"},
        {"/dev/null", "is not a regular file but a character device"},
        {MakeFifo(folder), "is not a regular file but a FIFO"},
        {folder.Folder("a_folder.png").string(), "is not a regular file but a folder"},
    };
    if (std::filesystem::is_regular_file("/sys/devices/system/cpu/online")) {
        cases.push_back({"/sys/devices/system/cpu/online",
                         "lies on the kernel's sysfs file system, which holds no pictures"});
    }
    std::vector<std::string> paths;
    for (const Case& test : cases) paths.push_back(test.path);
    paths.push_back(good);
    const zolt_test::FileOpenings fifo_openings((folder.Folder() / "fifo.png").string());
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
    // Looked at as a path only: nothing that cannot be a picture is opened.
    EXPECT_EQ(fifo_openings.Count(), 0);
    ASSERT_EQ(outcomes.size(), paths.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(outcomes[i].picture, nullptr);
        EXPECT_TRUE(outcomes[i].not_a_picture_file);
        EXPECT_EQ(outcomes[i].reason, cases[i].reason);
    }
    ASSERT_NE(outcomes.back().picture, nullptr) << outcomes.back().reason;
    EXPECT_EQ(outcomes.back().picture->GetPixel(0, 0), zolt::Color4b(9, 8, 7, 255));
}

// A model naming the host's own files as textures, by absolute path as a model may: one warning for each,
// saying what it is, and the model's real texture (in a sibling folder) is its material's picture.
TEST(HandedPicturesTest, AModelNamingTheHostsFilesAsTexturesGetsAWarningForEach)
{
    const zolt_test::ScratchFolder folder("handed_pictures_model");
    folder.Folder("textures");
    WritePicture(folder, "textures/good.png", zolt::Color3b(1, 2, 3));
    const std::string fifo = MakeFifo(folder);
    const std::vector<std::string> textures = {"/proc/self/environ", "/proc/self/mem", "/proc/self/maps", "/dev/zero",
                                               fifo, "../textures/good.png"};
    std::string library;
    std::string model = "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (std::size_t i = 0; i < textures.size(); ++i) {
        library += "newmtl m" + std::to_string(i) + "\nmap_Kd " + textures[i] + "\n";
        model += "g part" + std::to_string(i) + "\nusemtl m" + std::to_string(i) + "\nf 1/1 2/2 3/3\n";
    }
    std::filesystem::create_directories(folder.Folder("model"));
    folder.Write("model/model.mtl", library);
    const std::string path = folder.Write("model/model.obj", model);
    ScopedLogCapture capture;
    const zolt_test::FileOpenings fifo_openings(fifo);
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path));
    EXPECT_EQ(fifo_openings.Count(), 0);
    ASSERT_EQ(importer.GetMeshCount(), textures.size());
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        SCOPED_TRACE(textures[i]);
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, i));
        ASSERT_NE(mesh.material, nullptr);
        const auto picture = mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
        if (i + 1 < textures.size()) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse), "");
        } else {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetPixel(0, 0), zolt::Color4b(1, 2, 3, 255));
        }
    }
    std::vector<std::string> warnings;
    for (const LoggedMessage& line : capture.Messages()) {
        EXPECT_LT(line.type, ulog::Type::Error) << line.message;
        if (line.type == ulog::Type::Warning) warnings.push_back(line.message);
    }
    for (const char* proc : {"/proc/self/environ", "/proc/self/mem", "/proc/self/maps"}) {
        const std::string warning =
            "Texture file '" + std::string(proc) + "' named by the model is not used: it " + PROC_FILE + ".";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1) << ::testing::PrintToString(warnings);
    }
    // The device and the FIFO are refused where the model's reader finds them, each with its warning.
    EXPECT_EQ(warnings.size(), textures.size() - 1) << ::testing::PrintToString(warnings);
}

// A picture reader that reads every descriptor it holds, as one taken over by a picture would: it finds
// its picture files, which it is shown to read by a picture holding the marker, and nothing of the host's
// when the host names its own files among the pictures, directly or as a model's textures.
TEST(HandedPicturesTest, NoHostDataReachesAPictureReader)
{
    const zolt_test::ScratchFolder folder("handed_pictures_inventory");
    const HostMarker marker;
    const WorkerSetup setup(StandIn());
    const std::string inventory = folder.Write("inventory.png", "inventory");
    const std::string marked = folder.Write("marked.png", "ZOLT_TEST_HOST_MARKER=a picture's own bytes");
    const std::string fifo = MakeFifo(folder);
    const std::vector<std::string> host_files = {"/proc/self/environ", "/proc/self/mem", "/proc/self/maps",
                                                 "/dev/zero", fifo};
    {
        SCOPED_TRACE("a picture holding the marker");
        ScopedLogCapture capture;
        zolt::worker::DecodePicturesInWorker({inventory, marked});
        const std::vector<std::string> lines = InventoryLines(capture);
        EXPECT_TRUE(AnyHoldsTheMarker(lines)) << ::testing::PrintToString(lines);
    }
    {
        SCOPED_TRACE("the host's files named as pictures");
        std::vector<std::string> paths = host_files;
        paths.insert(paths.begin() + 2, inventory);
        ScopedLogCapture capture;
        zolt::worker::DecodePicturesInWorker(paths);
        const std::vector<std::string> lines = InventoryLines(capture);
        EXPECT_FALSE(AnyHoldsTheMarker(lines)) << ::testing::PrintToString(lines);
        // Its standard streams and its one picture file.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find(" (a file)") != std::string::npos; }),
                  1)
            << ::testing::PrintToString(lines);
    }
    {
        SCOPED_TRACE("the host's files named as a model's textures");
        std::string library;
        std::string model = "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
        std::vector<std::string> textures = host_files;
        textures.push_back(inventory);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            library += "newmtl m" + std::to_string(i) + "\nmap_Kd " + textures[i] + "\n";
            model += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
        }
        folder.Write("model.mtl", library);
        const std::string path = folder.Write("model.obj", model);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile(path));
        const std::vector<std::string> lines = InventoryLines(capture);
        EXPECT_FALSE(lines.empty());
        EXPECT_FALSE(AnyHoldsTheMarker(lines)) << ::testing::PrintToString(lines);
    }
}

// A model reader taken over by its file, whose lookup called every name a regular file, names the host's
// open files as textures through the kernel's process files: a file the host holds, a deleted one, a
// memory file and its standard input, directly and through a link beside the model. The host refuses
// each before opening it, with one warning, and a picture reader that reads every descriptor it holds
// finds none of them; it is shown to find the marker when a real picture holds it.
TEST(HandedPicturesTest, NamesThroughTheKernelsProcessFilesLendTheReaderNothing)
{
    const zolt_test::ScratchFolder folder("handed_pictures_process_files");
    const WorkerSetup setup(StandIn());
    const std::string marker = "ZOLT_TEST_HOST_MARKER=held by the host";
    folder.Write("inventory.png", "inventory");
    folder.Write("marked.png", marker);
    const zolt_test::StandardInputFrom input(folder.Write("input.txt", marker));
    const auto opened = [](const std::string& path) {
        return zolt::system_calls::AboveStandardStreams(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    };
    const int held = opened(folder.Write("held.txt", marker));
    const int deleted = opened(folder.Write("deleted.txt", marker));
    std::filesystem::remove(folder.Folder() / "deleted.txt");
    const int memory = zolt::system_calls::AboveStandardStreams(::memfd_create("marker", MFD_CLOEXEC));
    ASSERT_EQ(::write(memory, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    ASSERT_GE(held, 0);
    ASSERT_GE(deleted, 0);
    std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(held), folder.Folder() / "to_held.png");
    const std::vector<std::string> through = {"/proc/self/fd/" + std::to_string(held),
                                              "/proc/thread-self/fd/" + std::to_string(deleted),
                                              "/dev/fd/" + std::to_string(memory), "/dev/stdin", "to_held.png"};
    const auto import = [&folder](const std::vector<std::string>& textures) {
        std::string text = "name-textures";
        for (const std::string& texture : textures) text += "\n" + texture;
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(folder.Write("m.obj", text)));
    };
    {
        SCOPED_TRACE("a picture holding the marker");
        ScopedLogCapture capture;
        import({"inventory.png", "marked.png"});
        const std::vector<std::string> lines = InventoryLines(capture);
        EXPECT_TRUE(AnyHoldsTheMarker(lines)) << ::testing::PrintToString(lines);
    }
    // The inventory first: a reader lets go of each file once it has decoded it.
    std::vector<std::string> textures = {"inventory.png"};
    textures.insert(textures.end(), through.begin(), through.end());
    ScopedLogCapture capture;
    import(textures);
    const std::vector<std::string> lines = InventoryLines(capture);
    EXPECT_FALSE(AnyHoldsTheMarker(lines)) << ::testing::PrintToString(lines);
    // Its one picture file, beside its standard streams.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(" (a file)") != std::string::npos; }),
              1)
        << ::testing::PrintToString(lines);
    // Named from the model's folder by the reader, each is named by its path to the user.
    const std::string directory = zolt::worker::ModelDirectory((folder.Folder() / "m.obj").string());
    for (const std::string& name : through) {
        const LoggedMessage warning{ulog::Type::Warning,
                                    "Texture file '" + zolt::worker::TexturePath(directory, name) +
                                        "' named by the model is not used: it " +
                                        zolt::worker::THROUGH_PROCESS_FILES + ".",
                                    "zolt::worker::DecodeTextureFiles"};
        EXPECT_EQ(std::count(capture.Messages().begin(), capture.Messages().end(), warning), 1) << name;
    }
    for (int fd : {held, deleted, memory}) ::close(fd);
}

// A worker answering a picture past the budget the host gave it: that picture fails, whatever it holds,
// and the picture after it arrives.
TEST(HandedPicturesTest, AnAnswerPastThePictureBudgetIsRefused)
{
    const zolt_test::ScratchFolder folder("handed_pictures_budget");
    const WorkerSetup setup(StandIn(), 5);
    const std::string past = folder.Write("past.png", "answer-past-budget");
    const std::string good = WritePicture(folder, "good.png", zolt::Color3b(4, 5, 6));
    const std::vector<zolt::worker::PictureOutcome> outcomes =
        zolt::worker::DecodePicturesInWorker({past, good}, std::uint64_t(1) << 20);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].picture, nullptr);
    EXPECT_EQ(outcomes[0].reason, "cannot be decoded: the picture reader's answer holds a picture past the budget");
    ASSERT_NE(outcomes[1].picture, nullptr) << outcomes[1].reason;
    EXPECT_EQ(outcomes[1].picture->GetPixel(0, 0), zolt::Color4b(4, 5, 6, 255));
}

// A worker writing a megabyte to its error output: the host passes on the first 64 KiB of it as the
// worker's lines, and the pictures go on.
TEST(HandedPicturesTest, AWorkerFloodingItsErrorOutputIsCutShort)
{
    const zolt_test::ScratchFolder folder("handed_pictures_flood");
    const WorkerSetup setup(StandIn());
    const std::string flood = folder.Write("flood.png", "flood-errors");
    const std::string good = WritePicture(folder, "good.png", zolt::Color3b(7, 7, 7));
    ScopedLogCapture capture;
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker({flood, good});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].reason, "is not a PNG, JPEG, GIF or BMP picture");
    ASSERT_NE(outcomes[1].picture, nullptr) << outcomes[1].reason;
    std::size_t forwarded = 0;
    for (const LoggedMessage& line : capture.Messages()) {
        if (line.caller == "zolt_import_worker" && line.message.find_first_not_of('e') == std::string::npos) {
            forwarded += line.message.size() + 1;
        }
    }
    EXPECT_EQ(forwarded, std::size_t(64) << 10);
}

// Workers allowed few open files: each gets no more pictures than it can hold beside its own descriptors,
// and all the pictures arrive.
TEST(HandedPicturesTest, WorkersWithFewOpenFilesDecodeAllThePictures)
{
    const zolt_test::ScratchFolder folder("handed_pictures_few_files");
    const WorkerSetup setup("", 60, std::uint64_t(256) << 20, 16);
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back(WritePicture(folder, "p" + std::to_string(i) + ".png", zolt::Color3b(std::uint8_t(i), 1, 2)));
    }
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(paths);
    ASSERT_EQ(outcomes.size(), paths.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_NE(outcomes[i].picture, nullptr) << paths[i] << ": " << outcomes[i].reason;
        EXPECT_EQ(outcomes[i].picture->GetPixel(0, 0), zolt::Color4b(std::uint8_t(i), 1, 2, 255));
    }
}

}  // namespace
