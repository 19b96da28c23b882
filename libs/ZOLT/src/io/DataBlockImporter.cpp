/*
 * Opens a block file, checks its header and table, and reads single blocks by type and index into
 * clouds, scans and meshes. OpenFile turns the table into lists per type, whose entries hold a
 * block object, or none when the block cannot be read. ReadPointCloud, ReadScan and ReadMesh reach
 * their blocks through GoToDatablock, which moves the one shared stream to the body, and lend the
 * block a target for the import. They fill a fresh object and hand it over only on success, while
 * the Into variants fill their argument directly and may leave it half read.
 */
#include "ZOLT/src/io/DataBlockImporter.h"

#include <algorithm>
#include <cstring>

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/MeshDataBlock.h"
#include "ZOLT/src/io/PointCloudDataBlock.h"
#include "ZOLT/src/io/ScanDataBlock.h"
#include "ZOLT/src/io/TriangulationDataBlock.h"
#include "ZOLT/src/io/internal/BlockFileHeader.h"
#include "ZOLT/src/io/internal/StreamBounds.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {
namespace {

constexpr const char* kNavigationCaller = "zolt::io::DataBlockImporter::ImportNavigation";

bool RefuseNavigation(const std::string& message) {
    ulog::Fail(message, kNavigationCaller);
    return false;
}

}  // namespace

DataBlockImporter::DataBlockImporter() : DataBlockImporter(std::make_shared<DataBlockManager>()) {}

DataBlockImporter::DataBlockImporter(const std::shared_ptr<DataBlockManager>& manager) : manager_(manager) {}

bool DataBlockImporter::OpenFile(const std::string& path) {
    if (stream_.is_open()) {
        ulog::Fail("Can not open file while another file is already opened.", "zolt::io::DataBlockImporter::OpenFile");
        return false;
    }
    navigation_.clear();
    // A FIFO or a device would block the open or never end.
    if (!file_types::IsRegularFile(path)) return false;
    stream_.open(path, std::ios::binary | std::ios::in);
    if (stream_.good()) {
        // Taken while the stream stands at the start, so the remaining bytes are the whole file;
        // ImportNavigation measures the offsets against this size.
        file_size_ = internal::RemainingBytes(stream_);
        if (ImportHeader(stream_) && ImportNavigation(stream_)) return true;
    }
    stream_.close();
    navigation_.clear();
    return false;
}

bool DataBlockImporter::ImportHeader(std::istream& stream) {
    constexpr const char* kCaller = "zolt::io::DataBlockImporter::ImportHeader";
    char magic[sizeof(internal::kMagic)] = {};
    stream.read(magic, sizeof(magic));
    // A file shorter than the magic already fails the read. The magic is tested before the marker,
    // so that a foreign file is reported as such and not as one from another architecture.
    if (!stream || std::memcmp(magic, internal::kMagic, sizeof(magic)) != 0) {
        ulog::Fail("File is not recognized as a valid ZOLT file.", kCaller);
        return false;
    }
    std::uint16_t marker = 0;
    utils::ReadBinary(marker, stream);
    // If the marker reads back as another value than the one written, the file's other numbers
    // cannot be relied on either.
    if (!stream || marker != internal::kArchitectureMarker) {
        ulog::Fail("File was exported on a different processor architecture.", kCaller);
        return false;
    }
    version_ = utils::ReadByte(stream);
    if (!stream) {
        ulog::Fail("File is not recognized as a valid ZOLT file.", kCaller);
        return false;
    }
    if (version_ > internal::kHighestReadableVersion) {
        ulog::Fail("Invalid ZOLT file version. \nFile version '" + std::to_string(version_) +
                       "'\nMaximal supported version '" + std::to_string(internal::kHighestReadableVersion) + "'",
                   kCaller);
        return false;
    }
    return true;
}

bool DataBlockImporter::ImportNavigation(std::istream& stream) {
    // The lowest offset a body may have and, from version 1 on, the lowest for the table too.
    const std::uint64_t header_size =
        version_ == 0 ? internal::kVersion0HeaderSize : internal::kVersion1HeaderSize;
    // In version 0 the table follows the version byte directly, so the stream already stands there
    // and no seek is needed.
    navigation_offset_ = internal::kVersion0HeaderSize;
    if (version_ != 0) {
        utils::ReadBinary(navigation_offset_, stream);
        // The table lies after the header; an unclosed file still holds the placeholder 0.
        if (!stream || navigation_offset_ < header_size || navigation_offset_ > file_size_ ||
            file_size_ - navigation_offset_ < sizeof(std::uint16_t)) {
            return RefuseNavigation("Corrupted file. Navigation table offset " + std::to_string(navigation_offset_) +
                                    " lies outside the file of " + std::to_string(file_size_) + " bytes.");
        }
        // At least the two bytes of the count lie ahead here: in a file of 100 bytes the highest
        // offset accepted is 98. The test against the file size comes before the subtraction,
        // which would otherwise wrap around for an offset beyond the end.
        stream.seekg(static_cast<std::streamoff>(navigation_offset_));
    }
    std::uint16_t count = 0;
    utils::ReadBinary(count, stream);
    if (!stream) return RefuseNavigation("Corrupted file. Navigation table is truncated.");
    // Tested before the list is allocated, so that a damaged count is refused at once and not
    // after reading entry by entry.
    if (!internal::Fits(count, internal::kMinNavigationEntrySize, internal::RemainingBytes(stream))) {
        return RefuseNavigation("Corrupted file. Navigation table lists " + std::to_string(count) +
                                " blocks, more than the file holds.");
    }
    struct RawEntry {
        std::string type;
        std::uint8_t version;
        std::uint64_t offset;
    };
    // The table is read whole before its entries are judged, because the offsets are checked
    // against its end, which is known only after the last entry.
    std::vector<RawEntry> raw_entries(count);
    for (auto& entry : raw_entries) {
        utils::ReadString(entry.type, stream);
        entry.version = utils::ReadByte(stream);
        utils::ReadBinary(entry.offset, stream);
        if (!stream) return RefuseNavigation("Corrupted file. Navigation table is truncated.");
    }
    const auto navigation_end = static_cast<std::uint64_t>(stream.tellg());

    for (const auto& raw : raw_entries) {
        auto& entries = navigation_[raw.type];
        // An entry's index is its place among those of its type, in table order. Unreadable
        // entries stay in the list for that reason: dropping cloud 1 of 3 would turn cloud 2 into
        // cloud 1 and break the indices that scans and meshes store.
        const std::uint64_t index = entries.size();
        DataBlockInfo info;
        info.version = raw.version;
        std::uint64_t offset = raw.offset;
        // Block bodies lie after the header, outside the navigation table and before the end of the file.
        const bool in_navigation = offset >= navigation_offset_ && offset < navigation_end;
        // With a table that starts at 60 and ends before 90, offsets 60 to 89 are refused. An
        // offset of 0 in the file passes without a warning but gets no block below.
        if (offset != 0 && (offset < header_size || offset >= file_size_ || in_navigation)) {
            ulog::Warn("Data block '" + raw.type + "' with index " + std::to_string(index) + " has offset " +
                           std::to_string(offset) + " outside the block area; it can not be read.",
                       kNavigationCaller);
            offset = 0;
        }
        info.offset = static_cast<std::streamoff>(offset);
        // A type without a factory gets no block either, so a file with unknown types still opens
        // and its other blocks can be read.
        if (offset != 0 && manager_->HasFactoryFor(raw.type)) {
            info.block = manager_->Create(raw.type, index);
            // The block class decides which body versions it reads; once the block is reset,
            // GoToDatablock refuses the entry.
            if (!info.block->IsVersionSupported(info.version)) {
                info.block.reset();
                info.offset = 0;
                ulog::Warn("Imported version of '" + raw.type + "' is not supported.", kNavigationCaller);
            }
        }
        entries.push_back(std::move(info));
    }
    return true;
}

void DataBlockImporter::CloseFile() {
    if (!stream_.is_open()) {
        ulog::Warn("Trying to close the file, but no file was opened.", "zolt::io::DataBlockImporter::CloseFile");
        return;
    }
    stream_.close();
    navigation_.clear();
}

bool DataBlockImporter::IsFileOpen() const { return stream_.is_open(); }

std::uint64_t DataBlockImporter::GetPointCloudCount() const {
    return GetDatablockCount(internal::POINTCLOUD_BLOCK);
}

std::uint64_t DataBlockImporter::GetScanCount() const { return GetDatablockCount(internal::SCAN_BLOCK); }

std::uint64_t DataBlockImporter::GetMeshCount() const { return GetDatablockCount(internal::MESH_BLOCK); }

// Finds the clouds and scans that no readable scan or mesh names as its points, so that a caller
// can tell independent objects from parts. With clouds 0 to 2, a scan naming cloud 0 and a mesh
// naming cloud 2, the result is cloud 1 and the scan. An entry that cannot be read names nothing,
// so its parts are listed as independent.
DataBlockImporter::OwnBlocks DataBlockImporter::FindOwnBlocks() {
    std::vector<bool> named_clouds(GetPointCloudCount(), false);
    std::vector<bool> named_scans(GetScanCount(), false);
    // An index beyond the list, such as the exporter's INVALID_INDEX, is ignored.
    const auto name = [](std::vector<bool>& named, std::uint64_t index) {
        if (index < named.size()) named[index] = true;
    };
    const auto entries = [this](const std::string& type) -> const std::vector<DataBlockInfo>& {
        // This empty list stands for a type the file does not have, so that the lambda can return
        // a reference and leave the map unchanged.
        static const std::vector<DataBlockInfo> none;
        const auto found = navigation_.find(type);
        return found == navigation_.end() ? none : found->second;
    };
    if (stream_.is_open()) {
        // A scan block starts with the index of its point-cloud block.
        for (const DataBlockInfo& entry : entries(internal::SCAN_BLOCK)) {
            if (!entry.block) continue;
            // Reset for each entry, because a failed read of one body would make the next seek
            // fail too.
            stream_.clear();
            stream_.seekg(entry.offset);
            std::uint64_t points = 0;
            utils::ReadBinary(points, stream_);
            if (stream_) name(named_clouds, points);
        }
        // The mesh bodies are imported only for the flags and the index they leave in the block;
        // the scratch mesh gives the import a target and is thrown away.
        Mesh scratch;
        for (const DataBlockInfo& entry : entries(internal::MESH_BLOCK)) {
            if (!entry.block) continue;
            stream_.clear();
            stream_.seekg(entry.offset);
            auto& block = static_cast<MeshDataBlock&>(*entry.block);
            block.SetTarget(&scratch);
            const bool read = block.Import(stream_, entry.version);
            block.SetTarget(nullptr);
            if (read && block.HasPoints()) {
                name(block.ArePointsScan() ? named_scans : named_clouds, block.GetPointsIndex());
            }
        }
        stream_.clear();
    }
    OwnBlocks own;
    for (std::uint64_t i = 0; i < named_clouds.size(); ++i) {
        if (!named_clouds[i]) own.point_clouds.push_back(i);
    }
    for (std::uint64_t i = 0; i < named_scans.size(); ++i) {
        if (!named_scans[i]) own.scans.push_back(i);
    }
    return own;
}

// Counts what the table lists, unreadable entries included, so a read can fail for an index below
// the count. A type that is not listed gives 0 without being added to the map.
std::uint64_t DataBlockImporter::GetDatablockCount(const std::string& type) const {
    const auto found = navigation_.find(type);
    return found == navigation_.end() ? 0 : found->second.size();
}

// Returns a copy of the entry that shares its block object with the table, and leaves the stream
// at the start of the body. The caller must import before the next call, which moves the same
// stream.
std::optional<DataBlockImporter::DataBlockInfo> DataBlockImporter::GoToDatablock(const std::string& type,
                                                                               std::uint64_t index) {
    constexpr const char* kCaller = "zolt::io::DataBlockImporter::GoToDatablock";
    if (!stream_.is_open()) {
        ulog::Fail("DataBlockImporter can not read data blocks. File was not opened.", kCaller);
        return std::nullopt;
    }
    if (index < GetDatablockCount(type)) {
        const DataBlockInfo& entry = navigation_.at(type)[index];
        if (!entry.block) {
            ulog::Fail("Data block of type " + type + " and index " + std::to_string(index) + " can not be read.",
                       kCaller);
            return std::nullopt;
        }
        // A failed earlier read leaves the stream failed; every block starts afresh.
        stream_.clear();
        stream_.seekg(entry.offset);
        return entry;
    }
    ulog::Fail("Read file does not contain data block of type " + type + " and index " + std::to_string(index),
               kCaller);
    return std::nullopt;
}

bool DataBlockImporter::ReadPointCloud(PointCloud& cloud, std::uint64_t index) {
    PointCloud result;
    result.SetSpace(cloud.GetSpace());  // the stored cloud may carry no space: the former one stays
    if (!ReadPointCloudInto(result, index)) return false;
    cloud = std::move(result);
    return true;
}

bool DataBlockImporter::ReadPointCloudInto(PointCloud& cloud, std::uint64_t index) {
    const auto entry = GoToDatablock(internal::POINTCLOUD_BLOCK, index);
    if (!entry) return false;
    cloud.Clear();
    auto& block = static_cast<PointCloudDataBlock&>(*entry->block);
    block.SetTarget(&cloud);
    const bool imported = block.Import(stream_, entry->version);
    // The target is taken back before the result is looked at, so that the block, which lives on
    // in the table, keeps no pointer to the caller's object even after a failure.
    block.SetTarget(nullptr);
    if (!imported) {
        ulog::Fail("Import of point cloud has failed.", "zolt::io::DataBlockImporter::ReadPointCloud");
        return false;
    }
    return true;
}

bool DataBlockImporter::ReadScan(Scan& scan, std::uint64_t index) {
    Scan result;
    result.SetSpace(scan.GetSpace());
    // The timestamp is optional, so it is carried over only when the caller's scan has one.
    if (scan.GetTimestamp()) result.SetTimestamp(*scan.GetTimestamp());
    if (!ReadScanInto(result, index)) return false;
    scan = std::move(result);
    return true;
}

bool DataBlockImporter::ReadScanInto(Scan& scan, std::uint64_t index) {
    constexpr const char* kCaller = "zolt::io::DataBlockImporter::ReadScan";
    const auto entry = GoToDatablock(internal::SCAN_BLOCK, index);
    if (!entry) return false;
    scan.Clear();
    auto& block = static_cast<ScanDataBlock&>(*entry->block);
    block.SetTarget(&scan);
    const bool imported = block.Import(stream_, entry->version);
    block.SetTarget(nullptr);
    if (!imported) {
        ulog::Fail("Import of scan has failed.", kCaller);
        return false;
    }
    // The scan's body gives the index of its points, so it has to be imported first; the points
    // then go into the same scan through ImportIntoScan.
    const auto points = GoToDatablock(internal::POINTCLOUD_BLOCK, block.GetPointCloudIndex());
    if (!points) {
        ulog::Fail("Import of scan points has failed.", kCaller);
        return false;
    }
    auto& points_block = static_cast<PointCloudDataBlock&>(*points->block);
    points_block.SetTarget(&scan);
    const bool filled = points_block.ImportIntoScan(stream_, points->version);
    points_block.SetTarget(nullptr);
    return filled;
}

bool DataBlockImporter::ReadMesh(Mesh& mesh, std::uint64_t index) {
    Mesh result;
    if (!ReadMeshInto(result, index)) return false;
    // The read parts are new objects: meshes that shared the former parts keep them.
    mesh.points = std::move(result.points);
    mesh.triangulation = std::move(result.triangulation);
    mesh.material = std::move(result.material);
    return true;
}

bool DataBlockImporter::ReadMeshInto(Mesh& mesh, std::uint64_t index) {
    constexpr const char* kCaller = "zolt::io::DataBlockImporter::ReadMesh";
    const auto entry = GoToDatablock(internal::MESH_BLOCK, index);
    if (!entry) return false;
    auto& block = static_cast<MeshDataBlock&>(*entry->block);
    block.SetTarget(&mesh);
    // This import has to create the points and triangulation objects in the mesh: the part reads
    // below fill them through the mesh's pointers without creating any.
    const bool imported = block.Import(stream_, entry->version);
    block.SetTarget(nullptr);
    if (!imported) {
        ulog::Fail("Import of mesh has failed.", kCaller);
        return false;
    }
    // The block's indices are read before the part reads re-target the shared block objects.
    const std::uint64_t points_index = block.GetPointsIndex();
    const std::uint64_t faces_index = block.GetTriangulationIndex();
    const bool has_points = block.HasPoints();
    const bool points_are_scan = block.ArePointsScan();
    const bool has_faces = block.HasFaces();
    const bool has_material = block.HasMaterial();

    if (has_points) {
        // The flag decides the cast, so it must agree with the object the import made: a Scan when
        // it is set.
        const bool read = points_are_scan ? ReadScanInto(static_cast<Scan&>(*mesh.points), points_index)
                                          : ReadPointCloudInto(*mesh.points, points_index);
        if (!read) {
            ulog::Fail("Import of mesh vertices has failed.", kCaller);
            return false;
        }
    }
    // The faces come after the points, because their indices are checked against the number of
    // points read.
    if (has_faces) {
        const auto faces = GoToDatablock(internal::TRIANGULATION_BLOCK, faces_index);
        if (!faces) return false;
        auto& faces_block = static_cast<TriangulationDataBlock&>(*faces->block);
        faces_block.SetTarget(mesh.triangulation.get());
        const bool read = faces_block.Import(stream_, faces->version);
        faces_block.SetTarget(nullptr);
        if (!read) {
            ulog::Fail("Import of mesh indices has failed.", kCaller);
            return false;
        }
        // Faces that name vertices the mesh does not have would be read out of bounds by every user.
        const std::uint32_t vertex_count = mesh.points ? mesh.points->GetSize() : 0;
        for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
            // A mesh of 8 vertices accepts indices 0 to 7, so a face (0, 7, 8) has the highest
            // index 8 and is refused. Without points the count is 0 and any face fails.
            const std::uint32_t highest = std::max({face.x, face.y, face.z});
            if (highest >= vertex_count) {
                ulog::Fail("Corrupted data. Face index " + std::to_string(highest) + " is not below the vertex count " +
                               std::to_string(vertex_count) + ".",
                           kCaller);
                ulog::Fail("Import of mesh indices has failed.", kCaller);
                return false;
            }
        }
    }
    if (has_material) ulog::Warn("Import for Material not implemented.", kCaller);
    return true;
}

}  // namespace zolt::io
