/*
 * Pins the binary layout of ZOLT files and the behaviour of the exporter and importer that write
 * and read them. Small clouds, scans and meshes go through DataBlockExporter and come back through
 * DataBlockImporter, while Bytes composes expected or deliberately wrong files field by field, so
 * both sides are held to the layout and not just to each other. A file is a header, then block
 * bodies, then a navigation table that gives type, version and offset per block; the exporter
 * writes that table on closing, so the file has to be closed, or the exporter destroyed, before it
 * is read. Refusal tests compare exact log texts and check that the target object keeps its old
 * contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "Utils/BinaryStream.h"
#include "Utils/SpaceDefinition.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockExporter.h"
#include "ZOLT/src/io/DataBlockImporter.h"
#include "ZOLT/src/io/PointCloudDataBlock.h"

namespace {

using utils::testing::ScopedLogCapture;
using zolt::io::DataBlockExporter;
using zolt::io::DataBlockImporter;

// The write methods return this instead of a block number when nothing was stored, so it can be
// told apart from the valid number 0.
constexpr std::uint64_t kNone = DataBlockExporter::INVALID_INDEX;

// Little-endian byte builder for golden files.
class Bytes {
public:
    // Appends the bytes with no length in front, unlike Str, so finished bodies and navigation
    // tables can be joined into a file.
    Bytes& Raw(const std::string& bytes) { data_ += bytes; return *this; }
    Bytes& U8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); return *this; }
    // Copies the value's bytes as they lie in memory, so the result is little-endian on a
    // little-endian machine. The width comes from T, which is why the fixed-width wrappers below
    // exist: a plain literal passed here would take the size of its own type.
    template <typename T>
    Bytes& Value(T v) { data_.append(reinterpret_cast<const char*>(&v), sizeof v); return *this; }
    // The builders return a reference to the same object. A chain that starts from a temporary
    // Bytes() must therefore be copied into a variable or used within the same statement, as the
    // tests do; a reference kept to it would dangle.
    Bytes& U16(std::uint16_t v) { return Value(v); }
    Bytes& U32(std::uint32_t v) { return Value(v); }
    Bytes& U64(std::uint64_t v) { return Value(v); }
    Bytes& F32(float v) { return Value(v); }
    // A string is stored as a 32-bit length and its characters, without a terminator: "positions"
    // takes 4 + 9 = 13 bytes.
    Bytes& Str(const std::string& s) { U32(static_cast<std::uint32_t>(s.size())); data_ += s; return *this; }
    // "ZOLT FILE", marker 8, the version and, from version 1, the navigation offset.
    Bytes& Header(std::uint8_t version, std::uint64_t navigation) {
        // The count of 10 takes in the literal's terminating zero, which is part of the file's
        // signature. With the two marker bytes and the version byte the header is 13 bytes in
        // version 0, and 21 with the 8-byte offset of version 1.
        data_.append("ZOLT FILE", 10);
        U16(8).U8(version);
        if (version != 0) U64(navigation);
        return *this;
    }
    const std::string& str() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    // Grows in call order, so size() after a field is also the offset of the next one. The file
    // builders compute block and navigation offsets from that.
    std::string data_;
};

// Gives each test a directory of its own, named after the test, so that equal file names in
// different tests do not meet.
class BlockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("block_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left. A leftover file would make
        // OpenFile with overwrite set to false refuse, and the test would fail for the wrong
        // reason.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Replaces the file if it exists, which lets loops reuse one name for many variants. Returns
    // the full path so that the call can stand directly inside OpenFile.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before an importer opens it. Binary mode keeps the bytes unchanged, and zero
        // bytes are written too because the string carries its length.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads through stream buffer iterators because formatted extraction would skip bytes that
    // look like whitespace. A file that cannot be opened gives an empty string, which then fails
    // the caller's comparison.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
};

// The coordinates count from 1 to 6, so a swapped or shifted float shows up in the byte-exact
// test, which lists the same six numbers.
zolt::PointCloud TwoPointCloud() {
    zolt::PointCloud cloud;
    cloud.Resize(2);
    cloud.GetPositions()[0] = {1, 2, 3};
    cloud.GetPositions()[1] = {4, 5, 6};
    return cloud;
}

// Adds the optional arrays, a raw property and a space to the two points, so a round trip has to
// carry all of them. It also serves as the target that a refused import must leave alone.
zolt::PointCloud RichCloud() {
    zolt::PointCloud cloud = TwoPointCloud();
    cloud.AddNormals();
    cloud.AddColors();
    cloud.AddIntensities();
    // Seven bytes per point match no float layout and no alignment, so this property shows that
    // raw data of an odd element size keeps its exact bytes.
    cloud.AddProperty("seven", std::uint64_t{7});
    for (int i = 0; i < 2; ++i) {
        cloud.GetNormals()[i] = {0, static_cast<float>(i), 1};
        cloud.GetColors()[i] = zolt::Color3f(0.25f, 0.5f, static_cast<float>(i));
        cloud.GetIntensities()[i] = 0.75f * static_cast<float>(i);
    }
    // Two points of 7 bytes make 14, exactly the letters of the literal; its terminating zero is
    // left out because it would land past the array.
    std::memcpy(cloud.GetVoidData("seven"), "abcdefghijklmn", 14);
    cloud.SetSpace(utils::ZOLT_CAMERA_SPACE);
    return cloud;
}

// Builds a sparse scan: three points on a 4 x 3 grid, so nine cells stay empty. The tests that
// overwrite single fields rely on these numbers, for example 13 points being one more than the 12
// cells.
zolt::Scan SmallScan() {
    zolt::Scan scan;
    scan.SetResolution({4, 3});
    scan.AddNormals();
    // The pixels are deliberately not in row order. A reader that rebuilt the points by walking
    // the grid would number them differently, whereas the point at (3, 2) must stay number 0.
    for (const glm::uvec2 pixel : {glm::uvec2(3, 2), glm::uvec2(0, 0), glm::uvec2(1, 2)}) {
        const auto index = scan.AddPointAt(pixel);
        scan.GetPositions()[index] = glm::vec3(pixel, 1.0f);
        scan.GetNormals()[index] = {0, 0, -1};
    }
    // The nine parameters all differ, so two of them exchanged between writer and reader cannot go
    // unnoticed.
    zolt::ScanCameraParams params;
    params.fx = 100;
    params.fy = 101;
    params.cx = 2;
    params.cy = 1.5f;
    params.k1 = 0.1f;
    params.k2 = 0.2f;
    params.k3 = 0.3f;
    params.p1 = 0.4f;
    params.p2 = 0.5f;
    scan.SetCameraParams(params);
    scan.SetCameraPosition({1, 2, 3});
    scan.SetTimestamp(12.5);
    scan.SetSpace(utils::ZOLT_CAMERA_SPACE);
    return scan;
}

// Two faces over three vertices, the second being the first in reverse order, so both the order of
// faces and the winding within a face matter in a comparison. The six indices and three vertices
// are also what the damaged mesh cases count on.
zolt::Mesh TriangleMesh() {
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>(TwoPointCloud());
    mesh.points->Resize(3);
    mesh.points->GetPositions()[2] = {7, 8, 9};
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({{0, 1, 2}, {2, 1, 0}});
    return mesh;
}

// Compares properties by position in the list, so their order has to survive as well as their
// contents. The ASSERT macros return from this helper alone; the calling test goes on after a
// failure here.
void ExpectSameCloud(const zolt::PointCloud& a, const zolt::PointCloud& b) {
    ASSERT_EQ(a.GetSize(), b.GetSize());
    ASSERT_EQ(a.GetProperties().size(), b.GetProperties().size());
    for (std::size_t i = 0; i < a.GetProperties().size(); ++i) {
        const auto& pa = a.GetProperties()[i];
        const auto& pb = b.GetProperties()[i];
        EXPECT_EQ(pa.key, pb.key);
        EXPECT_EQ(pa.data_type, pb.data_type);
        // Has to hold before the memcmp below, whose length comes from the first cloud's element
        // size and would otherwise run past a narrower buffer in the second.
        ASSERT_EQ(pa.element_size, pb.element_size);
        EXPECT_EQ(std::memcmp(a.GetVoidData(pa.key), b.GetVoidData(pb.key), a.GetSize() * pa.element_size), 0) << pa.key;
    }
    EXPECT_EQ(a.GetSpace(), b.GetSpace());
}

// Whether an error with this text (and caller, when given) was logged.
bool HasMessage(const ScopedLogCapture& capture, const std::string& message, const char* caller) {
    for (const auto& logged : capture.Messages()) {
        if (logged.type == utils::LogEntry::Error && logged.message == message &&
            (caller == nullptr || logged.caller == caller)) {
            return true;
        }
    }
    return false;
}

// Navigation entries as (type, version, offset), parsed from a closed file.
struct NavEntry {
    std::string type;
    std::uint8_t version;
    // Counted from the start of the file, not from the end of the header: the first block of a
    // version 1 file lies at 21.
    std::uint64_t offset;
};

// Works for version 1 files alone, where the table's offset is stored in the header. It does no
// bounds checks, so give it the bytes of a file that was closed properly.
std::vector<NavEntry> Navigation(const std::string& bytes) {
    std::istringstream in(bytes);
    // Skips the signature, the marker and the version, 10 + 2 + 1 bytes, to reach the stored
    // offset of the table.
    in.seekg(13);
    std::uint64_t offset = 0;
    utils::ReadBinary(offset, in);
    in.seekg(static_cast<std::streamoff>(offset));
    std::uint16_t count = 0;
    utils::ReadBinary(count, in);
    std::vector<NavEntry> entries;
    for (int i = 0; i < count; ++i) {
        NavEntry entry;
        entry.type = utils::ReadString(in);
        entry.version = utils::ReadByte(in);
        utils::ReadBinary(entry.offset, in);
        entries.push_back(entry);
    }
    return entries;
}

TEST_F(BlockFileTest, EmptyFileIsHeaderAndEmptyNavigation) {
    DataBlockExporter exporter;
    ASSERT_TRUE(exporter.OpenFile(Path("empty.zolt"), false));
    exporter.CloseFile();
    // With no blocks the table starts right behind the header, at 21, and is just its 16-bit count
    // of zero. The whole file is 23 bytes.
    EXPECT_EQ(ReadAll(Path("empty.zolt")), Bytes().Header(1, 21).U16(0).str());
}

TEST_F(BlockFileTest, TwoPointCloudBodyIsByteExact) {
    DataBlockExporter exporter;
    ASSERT_TRUE(exporter.OpenFile(Path("cloud.zolt"), false));
    EXPECT_EQ(exporter.WritePointCloud(TwoPointCloud()), 0u);
    exporter.CloseFile();
    // A cloud body is the point count, the property count, a descriptor per property (key, data
    // type, element size), the arrays and a closing byte. Here that is 4 + 8 + (13 + 4 + 8) + 24 +
    // 1 = 62 bytes.
    const Bytes body = Bytes()
                           .U32(2)
                           .U64(1)
                           .Str("positions").U32(2).U64(12)
                           .F32(1).F32(2).F32(3).F32(4).F32(5).F32(6)
                           .U8(0);
    ASSERT_EQ(body.size(), 62u);
    // The body starts at 21 and is 62 bytes long, so the header points to a table at 83, while the
    // table's single entry points back to 21.
    const Bytes file = Bytes().Header(1, 21 + 62).Raw(body.str()).U16(1).Str("PointCloudDataBlock").U8(1).U64(21);
    EXPECT_EQ(ReadAll(Path("cloud.zolt")), file.str());
}

// Scans and meshes are stored as several blocks, the parts before the block that refers to them.
// Numbers run per type: the scan is number 0 although three clouds precede it, and its own cloud
// takes number 2 in the sequence of clouds.
TEST_F(BlockFileTest, BlocksAreNumberedPerTypeInWriteOrder) {
    DataBlockExporter exporter;
    ASSERT_TRUE(exporter.OpenFile(Path("numbers.zolt"), false));
    EXPECT_EQ(exporter.WritePointCloud(TwoPointCloud()), 0u);
    EXPECT_EQ(exporter.WritePointCloud(TwoPointCloud()), 1u);
    EXPECT_EQ(exporter.WriteScan(SmallScan()), 0u);
    EXPECT_EQ(exporter.WriteMesh(TriangleMesh()), 0u);
    exporter.CloseFile();

    const std::string bytes = ReadAll(Path("numbers.zolt"));
    std::vector<std::string> types;
    for (const auto& entry : Navigation(bytes)) types.push_back(entry.type);
    EXPECT_EQ(types, (std::vector<std::string>{"PointCloudDataBlock", "PointCloudDataBlock", "PointCloudDataBlock",
                                               "ScanDataBlock", "PointCloudDataBlock", "TriangulationDataBlock",
                                               "MeshDataBlock"}));
    // The scan block names point-cloud block 2; the mesh block (flags 0x05) names cloud 3 and faces 0.
    const auto nav = Navigation(bytes);
    std::uint64_t scan_cloud = 0;
    // Copied out because a block offset need not be a multiple of 8, so the bytes cannot be read
    // through a 64-bit pointer.
    std::memcpy(&scan_cloud, bytes.data() + nav[3].offset, 8);
    EXPECT_EQ(scan_cloud, 2u);
    // One byte of flags and two 64-bit block numbers, 1 + 8 + 8 = 17 bytes.
    EXPECT_EQ(bytes.substr(nav[6].offset, 17), Bytes().U8(0x05).U64(3).U64(0).str());

    DataBlockImporter importer;
    ASSERT_TRUE(importer.OpenFile(Path("numbers.zolt")));
    EXPECT_EQ(importer.GetPointCloudCount(), 4u);
    EXPECT_EQ(importer.GetScanCount(), 1u);
    EXPECT_EQ(importer.GetMeshCount(), 1u);
    // The scan's and the mesh's point-cloud blocks are theirs: the file holds two clouds of its own.
    const DataBlockImporter::OwnBlocks own = importer.FindOwnBlocks();
    EXPECT_EQ(own.point_clouds, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(own.scans, (std::vector<std::uint64_t>{0}));
}

// Writes a cloud, a scan and two meshes into one file, and reads them back by number within their
// type. The second mesh has a scan as its points.
TEST_F(BlockFileTest, ObjectsRoundTrip) {
    const zolt::PointCloud cloud = RichCloud();
    const zolt::Scan scan = SmallScan();
    const zolt::Mesh mesh = TriangleMesh();
    zolt::Mesh scan_mesh;
    scan_mesh.points = std::make_shared<zolt::Scan>(SmallScan());
    scan_mesh.triangulation = std::make_shared<zolt::Triangulation>();
    scan_mesh.triangulation->SetFaces({{0, 1, 2}});
    {
        DataBlockExporter exporter;
        ASSERT_TRUE(exporter.OpenFile(Path("sub/dir/all.zolt"), false));  // creates the directories
        exporter.WritePointCloud(cloud);
        exporter.WriteScan(scan);
        exporter.WriteMesh(mesh);
        exporter.WriteMesh(scan_mesh);
    }  // the destructor completes the file

    DataBlockImporter importer;
    ASSERT_TRUE(importer.OpenFile(Path("sub/dir/all.zolt")));
    zolt::PointCloud cloud_back;
    ASSERT_TRUE(importer.ReadPointCloud(cloud_back, 0));
    ExpectSameCloud(cloud_back, cloud);

    zolt::Scan scan_back;
    ASSERT_TRUE(importer.ReadScan(scan_back, 0));
    ExpectSameCloud(scan_back, scan);
    EXPECT_EQ(scan_back.GetCoords(), scan.GetCoords());
    EXPECT_EQ(scan_back.GetResolution(), scan.GetResolution());
    // The first point added was the one at pixel (3, 2). Looking it up by pixel checks that the
    // grid was rebuilt and not just the list of coordinates.
    EXPECT_EQ(scan_back.GetPointAt(3, 2), 0u);
    EXPECT_EQ(scan_back.GetTimestamp(), std::optional<double>(12.5));
    EXPECT_EQ(scan_back.GetCameraPosition(), scan.GetCameraPosition());
    const auto& params = scan_back.GetCameraParams();
    EXPECT_EQ(std::vector<float>({params.fx, params.fy, params.cx, params.cy, params.k1, params.k2, params.k3,
                                  params.p1, params.p2}),
              std::vector<float>({100, 101, 2, 1.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    EXPECT_EQ(params.view_matrix, scan.GetCameraParams().view_matrix);

    for (std::uint64_t index : {0u, 1u}) {
        const zolt::Mesh& original = index == 0 ? mesh : scan_mesh;
        zolt::Mesh back;
        ASSERT_TRUE(importer.ReadMesh(back, index));
        ASSERT_TRUE(back.points && back.triangulation);
        // Mesh::points is held as a cloud, so the dynamic type has to be restored on reading: mesh
        // 1 must get a Scan back, and mesh 0 a plain cloud.
        EXPECT_EQ(dynamic_cast<zolt::Scan*>(back.points.get()) != nullptr, index == 1);
        ExpectSameCloud(*back.points, *original.points);
        EXPECT_EQ(back.triangulation->GetFaces(), original.triangulation->GetFaces());
        EXPECT_FALSE(back.material);
    }
}

// Walks one exporter through its states: nothing open, open, closed, open again. The order
// matters, because a.zolt must exist by the time the overwrite refusal is tried.
TEST_F(BlockFileTest, WriterRefusals) {
    ScopedLogCapture capture;
    DataBlockExporter exporter;
    EXPECT_EQ(exporter.WriteScan(SmallScan()), kNone);
    EXPECT_EQ(capture.Messages().size(), 2u);  // its point-cloud block, then the scan block
    EXPECT_EQ(capture.Messages()[0].message, "DataBlockExporter can not write data blocks. File was not opened.");
    exporter.CloseFile();
    EXPECT_EQ(capture.Messages().back().message, "Trying to close the file, but no file was opened.");

    ASSERT_TRUE(exporter.OpenFile(Path("a.zolt"), false));
    // The refused call must not disturb the file already open; the next CloseFile still belongs to
    // a.zolt, which the overwrite checks below then find on disk.
    EXPECT_FALSE(exporter.OpenFile(Path("b.zolt"), false));
    EXPECT_EQ(capture.Messages().back().message, "Can not open file while another file is already opened.");
    exporter.CloseFile();
    EXPECT_FALSE(exporter.OpenFile(Path("a.zolt"), false));
    EXPECT_EQ(capture.Messages().back().message, "Can not overwrite existing file. Set 'overwrite' flag to true.");
    ASSERT_TRUE(exporter.OpenFile(Path("a.zolt"), true));
    EXPECT_EQ(exporter.WritePointCloud(TwoPointCloud()), 0u);  // a new file numbers from 0 again
    exporter.CloseFile();
}

TEST_F(BlockFileTest, FailedWritesAreReportedAndNotListed) {
    zolt::PointCloud large;
    // 100000 positions are 1.2 million bytes, far more than a stream usually buffers. A tiny cloud
    // could sit in the buffer and the failure would not appear until closing.
    large.Resize(100000);
    std::fill_n(large.GetPositions(), large.GetSize(), glm::vec3(1.0f));
    ScopedLogCapture capture;
    DataBlockExporter exporter;
    // Linux's /dev/full accepts being opened but fails writes with a disk-full error. The
    // overwrite flag is needed because the path already exists.
    ASSERT_TRUE(exporter.OpenFile("/dev/full", true));  // every byte written fails: the disk is full
    EXPECT_EQ(exporter.WritePointCloud(large), kNone);
    EXPECT_TRUE(HasMessage(capture, "Data block of type 'PointCloudDataBlock' could not be written to the file.",
                           "zolt::io::DataBlockExporter::ExportDatablock"));
    exporter.CloseFile();
    EXPECT_TRUE(HasMessage(capture, "The file could not be completed: its navigation table was not written.",
                           "zolt::io::DataBlockExporter::CloseFile"));

    // A path whose parent cannot be created is a logged failure, not an exception, with the system's reason.
    const std::string blocker = Write("plain-file", "x");
    EXPECT_FALSE(exporter.OpenFile(blocker + "/sub/file.zolt", false));
    EXPECT_EQ(capture.Messages().back().message,
              "Can not open file '" + blocker + "/sub/file.zolt' for writing. Not a directory.");
}

// The navigation table stores its count in 16 bits, so 65535 is the largest number it can hold.
// The file must remain complete and readable after the refused writes.
TEST_F(BlockFileTest, AtMost65535Blocks) {
    DataBlockExporter exporter;
    ASSERT_TRUE(exporter.OpenFile(Path("many.zolt"), false));
    const zolt::PointCloud empty;
    // An empty cloud is a valid block, and using it keeps the file small. The log capture starts
    // after this loop so that the first message belongs to the refused write.
    for (std::uint64_t i = 0; i < DataBlockExporter::MAX_BLOCK_COUNT; ++i) ASSERT_EQ(exporter.WritePointCloud(empty), i);
    ScopedLogCapture capture;
    EXPECT_EQ(exporter.WritePointCloud(empty), kNone);
    EXPECT_EQ(exporter.WriteMesh(TriangleMesh()), kNone);
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_EQ(capture.Messages()[0].message,
              "Maximal number of allowed data blocks exceeded. Current version of supports maximum of 65535 data "
              "blocks.");
    exporter.CloseFile();
    DataBlockImporter importer;
    ASSERT_TRUE(importer.OpenFile(Path("many.zolt")));
    EXPECT_EQ(importer.GetPointCloudCount(), 65535u);
}

// A one-cloud file in the given file and block versions, built byte by byte.
std::string OneCloudFile(std::uint8_t file_version, std::uint8_t block_version, const std::string& type) {
    Bytes body = Bytes().U32(1).U64(1).Str("positions").U32(2).U64(12).F32(1).F32(2).F32(3);
    // Version 0 of the cloud block ends with its arrays; the closing byte came with version 1.
    if (block_version >= 1) body.U8(0);
    const std::uint64_t start = file_version == 0 ? 13 : 21;
    Bytes nav = Bytes().U16(1).Str(type).U8(block_version).U64(start);
    // The table's size does not depend on the offset stored in it, since that field has a fixed
    // width. A first table can therefore be measured and then rebuilt with the right value: 13 +
    // 34 = 47 for a PointCloudDataBlock.
    if (file_version == 0) {
        // Version 0 reads the navigation right after the header, so the body follows it.
        const std::uint64_t body_at = 13 + nav.size();
        nav = Bytes().U16(1).Str(type).U8(block_version).U64(body_at);
        return Bytes().Header(0, 0).Raw(nav.str()).Raw(body.str()).str();
    }
    return Bytes().Header(file_version, start + body.size()).Raw(body.str()).Raw(nav.str()).str();
}

// Overwrites one header or table field at a time in a valid file. The importer must refuse the
// file, stay closed and log exactly one message.
TEST_F(BlockFileTest, HeaderChecks) {
    const std::string good = OneCloudFile(1, 1, "PointCloudDataBlock");
    struct Case {
        const char* name;
        std::size_t at;
        std::string bytes;
        const char* message;
    };
    // The offsets follow the header layout: signature at 0 to 9, marker at 10, version at 12,
    // table offset at 13. The table itself starts at 71, after 21 bytes of header and 50 of body.
    // Nine entries would take at least 9 x 13 = 117 bytes even with empty names, while 32 bytes
    // follow the count.
    const Case cases[] = {
        {"magic", 0, "X", "File is not recognized as a valid ZOLT file."},
        {"magic zero", 9, "!", "File is not recognized as a valid ZOLT file."},
        {"marker", 10, Bytes().U16(4).str(), "File was exported on a different processor architecture."},
        {"version", 12, Bytes().U8(2).str(), "Invalid ZOLT file version. \nFile version '2'\nMaximal supported version '1'"},
        {"navigation past the end", 13, Bytes().U64(1u << 20).str(),
         "Corrupted file. Navigation table offset 1048576 lies outside the file of 105 bytes."},
        {"navigation inside the header", 13, Bytes().U64(5).str(),
         "Corrupted file. Navigation table offset 5 lies outside the file of 105 bytes."},
        {"unclosed file", 13, Bytes().U64(0).str(),
         "Corrupted file. Navigation table offset 0 lies outside the file of 105 bytes."},
        {"entry count", 71, Bytes().U16(9).str(), "Corrupted file. Navigation table lists 9 blocks, more than the file holds."},
    };
    // Guards the fixed offsets and the file size quoted in the messages: 21 + 50 + 34 bytes. A
    // change to the layout stops here first.
    ASSERT_EQ(good.size(), 105u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        // Replaces as many bytes as it inserts, so the file keeps its length and the other fields
        // stay in place.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        ScopedLogCapture capture;
        DataBlockImporter importer;
        EXPECT_FALSE(importer.OpenFile(Write("h.zolt", bytes)));
        EXPECT_FALSE(importer.IsFileOpen());
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, c.message);
    }
}

// A block that cannot be read does not make the whole file unreadable: opening succeeds in all
// four cases, and the refusal comes when the block is asked for.
TEST_F(BlockFileTest, OlderAndUnknownBlocks) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
        const char* warning;  // at open, or empty
    };
    const Case cases[] = {
        {"file version 0", OneCloudFile(0, 1, "PointCloudDataBlock"), true, ""},
        {"cloud block version 0", OneCloudFile(1, 0, "PointCloudDataBlock"), true, ""},
        {"cloud block version 2", OneCloudFile(1, 2, "PointCloudDataBlock"), false,
         "Imported version of 'PointCloudDataBlock' is not supported."},
        {"unknown type", OneCloudFile(1, 1, "FancyDataBlock"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture capture;
        DataBlockImporter importer;
        ASSERT_TRUE(importer.OpenFile(Write("o.zolt", c.bytes)));
        if (*c.warning) {
            ASSERT_FALSE(capture.Messages().empty());
            EXPECT_EQ(capture.Messages()[0].message, c.warning);
        }
        // Starts with two points where the file holds one, so the size afterwards tells whether
        // the cloud was replaced or left as it was.
        zolt::PointCloud cloud = TwoPointCloud();
        EXPECT_EQ(importer.ReadPointCloud(cloud, 0), c.readable);
        EXPECT_EQ(cloud.GetSize(), c.readable ? 1u : 2u);
        if (c.readable) {
            EXPECT_EQ(cloud.GetPositions()[0], glm::vec3(1, 2, 3));
        }
    }
}

// Asking for an absent block and asking a closed importer are different failures with different
// messages. The second CloseFile is intentional: the first one succeeds, the repeated one is
// reported.
TEST_F(BlockFileTest, MissingIndexIsReported) {
    ScopedLogCapture capture;
    DataBlockImporter importer;
    ASSERT_TRUE(importer.OpenFile(Write("one.zolt", OneCloudFile(1, 1, "PointCloudDataBlock"))));
    zolt::PointCloud cloud;
    EXPECT_FALSE(importer.ReadPointCloud(cloud, 1));
    EXPECT_EQ(capture.Messages().back().message, "Read file does not contain data block of type PointCloudDataBlock and index 1");
    importer.CloseFile();
    importer.CloseFile();
    EXPECT_EQ(capture.Messages().back().message, "Trying to close the file, but no file was opened.");
    EXPECT_FALSE(importer.ReadPointCloud(cloud, 0));
    EXPECT_EQ(capture.Messages().back().message, "DataBlockImporter can not read data blocks. File was not opened.");
}

// A scan block of an older version, built byte by byte: one point at pixel (1, 0) of a 2 x 1 grid.
std::string OldScanFile(std::uint8_t version) {
    const Bytes cloud = Bytes().U32(1).U64(1).Str("positions").U32(2).U64(12).F32(0).F32(0).F32(5).U8(0);
    Bytes scan = Bytes().U64(0).U32(1).U32(2).U32(1);
    // The lowest double stands for a scan without a timestamp; the reader must turn it back into
    // an empty optional.
    if (version >= 3) scan.Value(std::numeric_limits<double>::lowest());
    if (version >= 2) {
        std::ostringstream basis;
        const utils::BasisDefinition camera_basis = utils::ZOLT_CAMERA_SPACE;
        camera_basis.SaveToStream(basis);
        scan.Raw(basis.str());
    }
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) scan.F32(v);
    scan.F32(0).F32(0).F32(0);                    // position
    scan.F32(10).F32(11).F32(1).F32(0.5f);        // fx fy cx cy
    scan.F32(1).F32(2).F32(3).F32(4).F32(5);      // the five distortion floats
    scan.U32(1).U32(0);
    // The cloud body is 50 bytes, so the scan starts at 71. Its length varies with the version,
    // which is why the table's offset is computed from size() as well.
    const std::uint64_t scan_at = 21 + cloud.size();
    const Bytes nav = Bytes().U16(2).Str("PointCloudDataBlock").U8(1).U64(21).Str("ScanDataBlock").U8(version).U64(scan_at);
    return Bytes().Header(1, scan_at + scan.size()).Raw(cloud.str()).Raw(scan.str()).Raw(nav.str()).str();
}

TEST_F(BlockFileTest, OlderScanVersionsReadTheirDistortionOrder) {
    struct Case {
        std::uint8_t version;
        float k1, k2, k3, p1, p2;
    };
    // The file holds 1 to 5 in this order for all versions. Version 0 reads them as k1, k2, p1,
    // p2, k3, so k3 gets 5 and p1 gets 3; from version 1 on the order is k1, k2, k3, p1, p2.
    const Case cases[] = {{0, 1, 2, 5, 3, 4}, {1, 1, 2, 3, 4, 5}, {2, 1, 2, 3, 4, 5}, {3, 1, 2, 3, 4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        DataBlockImporter importer;
        ASSERT_TRUE(importer.OpenFile(Write("s.zolt", OldScanFile(c.version))));
        zolt::Scan scan;
        ASSERT_TRUE(importer.ReadScan(scan, 0));
        const auto& p = scan.GetCameraParams();
        EXPECT_EQ(std::vector<float>({p.k1, p.k2, p.k3, p.p1, p.p2}), std::vector<float>({c.k1, c.k2, c.k3, c.p1, c.p2}));
        EXPECT_EQ(p.fx, 10.0f);
        EXPECT_EQ(scan.GetPointAt(1, 0), 0u);
        EXPECT_EQ(scan.GetPositions()[0], glm::vec3(0, 0, 5));
        EXPECT_FALSE(scan.GetTimestamp().has_value());
        // Versions 0 and 1 store no basis, so for them this checks the default, and for versions 2
        // and 3 the value read from the file.
        EXPECT_EQ(scan.GetCameraBasisDefinitionId(), utils::ZOLT_CAMERA_SPACE.id);
    }
}

// Hostile values in block bodies: each is refused with a message and leaves the target as it was.
TEST_F(BlockFileTest, HostileBodiesAreRefused) {
    // Wraps a body in a correct header and table, so the file opens and the refusal has to come
    // from reading the block.
    auto cloud_file = [](const Bytes& body) {
        const Bytes nav = Bytes().U16(1).Str("PointCloudDataBlock").U8(1).U64(21);
        return Bytes().Header(1, 21 + body.size()).Raw(body.str()).Raw(nav.str()).str();
    };
    // Begins a body with a well-formed positions descriptor. Cases append further descriptors and
    // then the arrays, because all descriptors precede the first array.
    auto positions = [](std::uint32_t count, std::uint64_t property_count) {
        return Bytes().U32(count).U64(property_count).Str("positions").U32(2).U64(12);
    };
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    // The counts are picked to strain size arithmetic. For example, 0x40000000 points of 12 bytes
    // are 0x300000000 bytes, which a 32-bit product would wrap to 0 and so appear to fit. The
    // other cases have types, sizes or keys that contradict each other.
    const Case cases[] = {
        {"property count", cloud_file(Bytes().U32(1).U64(1ull << 60)),
         "Corrupted data. Point cloud block lists more properties than the file holds."},
        {"point count", cloud_file(positions(0x40000000, 1).F32(1)),
         "Corrupted data. Point cloud arrays are larger than the file."},
        {"data type", cloud_file(Bytes().U32(1).U64(1).Str("positions").U32(9).U64(12).F32(1).F32(2).F32(3).U8(0)),
         "Corrupted data. Property 'positions' has unknown data type 9."},
        {"element size against type", cloud_file(Bytes().U32(1).U64(1).Str("n").U32(2).U64(4).F32(1).U8(0)),
         "Corrupted data. Property 'n' has element size 4 that does not match its data type."},
        {"positions as raw bytes", cloud_file(Bytes().U32(1).U64(1).Str("positions").U32(0).U64(4).F32(1).U8(0)),
         "Corrupted data. Property 'positions' must hold 12 bytes per point."},
        // Typed getters read these keys as their types: a narrower buffer would be read past its end.
        {"normals as one float", cloud_file(positions(1, 2).Str("normals").U32(1).U64(4).F32(1).F32(2).F32(3).F32(4)
                                                .U8(0)),
         "Corrupted data. Property 'normals' must hold 12 bytes per point."},
        {"colors as raw pairs", cloud_file(positions(1, 2).Str("colors").U32(0).U64(2).F32(1).F32(2).F32(3).U8(0)),
         "Corrupted data. Property 'colors' must hold 12 bytes per point."},
        {"uvs as three floats", cloud_file(positions(1, 2).Str("uvs").U32(2).U64(12).F32(1).F32(2).F32(3).F32(4)
                                               .F32(5).F32(6).U8(0)),
         "Corrupted data. Property 'uvs' must hold 8 bytes per point."},
        {"key twice", cloud_file(positions(1, 3).Str("k").U32(1).U64(4).Str("k").U32(0).U64(8)
                                     .F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U8(0)),
         "Corrupted data. Property 'k' is stored twice with different layouts."},
        {"string length", cloud_file(Bytes().U32(1).U64(1).U32(0xFFFFFFF0u)),
         "Corrupted data. Point cloud block is truncated."},
        // A count backed by no array: nothing may be allocated for it, nothing loaded as points.
        {"no properties", cloud_file(Bytes().U32(0x40000000).U64(0).U8(0)),
         "Corrupted data. Point cloud block holds 1073741824 points but no positions."},
        {"no positions", cloud_file(Bytes().U32(2).U64(1).Str("w").U32(1).U64(4).F32(1).F32(2).U8(0)),
         "Corrupted data. Point cloud block holds 2 points but no positions."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture capture;
        DataBlockImporter importer;
        ASSERT_TRUE(importer.OpenFile(Write("bad.zolt", c.file)));
        zolt::PointCloud cloud = RichCloud();
        EXPECT_FALSE(importer.ReadPointCloud(cloud, 0));
        // Comparing with a fresh copy covers the optional arrays and the space too, so an import
        // that filled the target before finishing its checks would be caught.
        ExpectSameCloud(cloud, RichCloud());
        EXPECT_TRUE(HasMessage(capture, c.message, "zolt::io::PointCloudDataBlock::ImportInternal"));
        ASSERT_FALSE(capture.Messages().empty());
        // Two messages are expected: the block states the exact reason, and the last one tells
        // which kind of import failed.
        EXPECT_EQ(capture.Messages().back().message, "Import of point cloud has failed.");
    }
}

TEST_F(BlockFileTest, HostileScanAndMeshBodiesAreRefused) {
    // A valid file with a scan and a mesh; single fields are then overwritten at known offsets.
    {
        DataBlockExporter exporter;
        ASSERT_TRUE(exporter.OpenFile(Path("base.zolt"), false));
        exporter.WriteScan(SmallScan());
        exporter.WriteMesh(TriangleMesh());
    }
    const std::string base = ReadAll(Path("base.zolt"));
    // The scan was written as cloud and scan, the mesh as cloud, triangulation and mesh, so
    // entries 0 to 4 are in that order.
    const auto nav = Navigation(base);
    const std::uint64_t scan = nav[1].offset;
    const std::uint64_t faces = nav[3].offset;
    const std::uint64_t mesh = nav[4].offset;
    // Three pixels of two 32-bit coordinates take 24 bytes. Counting back from the next block
    // avoids depending on the length of the fields before the list.
    const std::uint64_t pixels = nav[2].offset - 3 * 8;  // the scan's pixel list ends where the next block starts
    struct Case {
        const char* name;
        std::uint64_t at;
        std::string bytes;
        bool is_scan;
        const char* message;
    };
    // A scan body starts with the cloud number at 0, the point count at 8 and the grid at 12. A
    // triangulation starts with its index count, followed by the indices at 4. A mesh has flags at
    // 0, its cloud at 1 and its triangulation at 9. Offset 16 in the cloud is the first letter of
    // the key, so "positions" becomes "xositions".
    const Case cases[] = {
        {"grid too large", scan + 12, Bytes().U32(100000).U32(100000).str(), true,
         "Corrupted data. Scan grid of 100000 x 100000 cells exceeds the largest supported grid."},
        {"more points than cells", scan + 8, Bytes().U32(13).str(), true,
         "Corrupted data. Scan block lists 13 points, more than its grid or the file holds."},
        {"pixel outside the grid", pixels, Bytes().U32(4).U32(0).str(), true,
         "Corrupted data. Point coordinates contain invalid values."},
        {"pixel twice", pixels + 8, Bytes().U32(3).U32(2).str(), true,
         "Corrupted data. Point coordinates contain invalid values."},
        {"scan cloud without positions", nav[0].offset + 16, "x", true,
         "Corrupted data. Point cloud block holds 3 points but no positions."},
        {"scan names a missing cloud", scan, Bytes().U64(7).str(), true,
         "Read file does not contain data block of type PointCloudDataBlock and index 7"},
        {"index count not whole triangles", faces, Bytes().U32(5).str(), false,
         "Corrupted data. Triangulation holds 5 indices, which is not a multiple of 3."},
        {"index count past the file", faces, Bytes().U32(3000000).str(), false,
         "Corrupted data. Triangulation lists more indices than the file holds."},
        {"face index past the vertices", faces + 4, Bytes().U32(3).str(), false,
         "Corrupted data. Face index 3 is not below the vertex count 3."},
        {"mesh names a missing triangulation", mesh + 9, Bytes().U64(4).str(), false,
         "Read file does not contain data block of type TriangulationDataBlock and index 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = base;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        ScopedLogCapture capture;
        DataBlockImporter importer;
        ASSERT_TRUE(importer.OpenFile(Write("bad.zolt", bytes)));
        if (c.is_scan) {
            zolt::Scan target = SmallScan();
            // The file's scan carries 12.5, so a target that was partly overwritten would no
            // longer show 99. Its coordinates alone could not tell, as they equal those in the
            // file.
            target.SetTimestamp(99.0);
            EXPECT_FALSE(importer.ReadScan(target, 0));
            EXPECT_EQ(target.GetCoords(), SmallScan().GetCoords());
            EXPECT_EQ(target.GetTimestamp(), std::optional<double>(99.0));
        } else {
            zolt::Mesh target = TriangleMesh();
            // Keeps the pointer itself: the refused read must leave the mesh with the same points
            // object, not with an equal copy.
            const auto points = target.points;
            EXPECT_FALSE(importer.ReadMesh(target, 0));
            EXPECT_EQ(target.points, points);
            EXPECT_EQ(target.triangulation->GetFaceCount(), 2u);
        }
        // The caller is left open because the messages come from different places, such as the
        // scan, the cloud it refers to, or the lookup of a block.
        EXPECT_TRUE(HasMessage(capture, c.message, nullptr));
    }
}

// Every prefix of a valid file, and every byte of it replaced, opens or is refused without crashing,
// reading out of bounds or allocating beyond the file (the sanitizer build checks the last two).
TEST_F(BlockFileTest, DamagedFilesNeverCrash) {
    {
        DataBlockExporter exporter;
        ASSERT_TRUE(exporter.OpenFile(Path("base.zolt"), false));
        exporter.WritePointCloud(RichCloud());
        exporter.WriteScan(SmallScan());
        exporter.WriteMesh(TriangleMesh());
    }
    const std::string base = ReadAll(Path("base.zolt"));
    ScopedLogCapture capture;  // keeps the expected failures off the console
    // Opens one variant and reads all blocks it claims to have, ignoring the results, since
    // refusal and success are both acceptable. The three targets are reused between reads, so an
    // import also runs into objects that already hold data.
    auto read_everything = [&](const std::string& bytes) {
        DataBlockImporter importer;
        if (!importer.OpenFile(Write("damaged.zolt", bytes))) return;
        zolt::PointCloud cloud;
        zolt::Scan scan;
        zolt::Mesh mesh;
        for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) importer.ReadPointCloud(cloud, i);
        for (std::uint64_t i = 0; i < importer.GetScanCount(); ++i) importer.ReadScan(scan, i);
        for (std::uint64_t i = 0; i < importer.GetMeshCount(); ++i) importer.ReadMesh(mesh, i);
        // Damaged part indices name nothing.
        const DataBlockImporter::OwnBlocks own = importer.FindOwnBlocks();
        for (const std::uint64_t index : own.point_clouds) ASSERT_LT(index, importer.GetPointCloudCount());
        for (const std::uint64_t index : own.scans) ASSERT_LT(index, importer.GetScanCount());
        // Whatever was read is consistent: every face names an existing vertex.
        if (mesh.triangulation) {
            // A triangulation without points counts as having no vertices, so any face in it fails
            // the check below.
            const std::uint32_t vertices = mesh.points ? mesh.points->GetSize() : 0;
            for (const auto& face : mesh.triangulation->GetFaces()) {
                ASSERT_LT(std::max({face.x, face.y, face.z}), vertices);
            }
        }
    };
    // Starts with the empty file and stops one byte short of the whole, which covers cuts inside
    // the header, the bodies and the table.
    for (std::size_t cut = 0; cut < base.size(); ++cut) read_everything(base.substr(0, cut));
    for (std::size_t at = 0; at < base.size(); ++at) {
        // Zero, all bits set and the largest positive signed byte push counts, lengths and offsets
        // to their extremes. In the top byte of a 64-bit field, 0x7F gives a huge value that is
        // still positive when read as signed.
        for (const unsigned char value : {0x00, 0xFF, 0x7F}) {
            std::string bytes = base;
            bytes[at] = static_cast<char>(value);
            read_everything(bytes);
        }
    }
}

}  // namespace
