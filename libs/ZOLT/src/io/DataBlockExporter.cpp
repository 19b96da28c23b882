/*
 * Streams data blocks one after another into a file and remembers where each body starts, so that
 * a table of types, versions and offsets can follow the last one. OpenFile writes the header with
 * a zero where the table's offset belongs, the Write operations append bodies, and CloseFile fills
 * the offset in. A Write operation gets a block from WriteCustom, points it at the caller's object
 * and passes it to ExportDatablock, which lists it. They share one stream position, so an object's
 * parts are written before the block that names them by index.
 */
#include "ZOLT/src/io/DataBlockExporter.h"

#include <cerrno>
#include <cstring>

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/MeshDataBlock.h"
#include "ZOLT/src/io/PointCloudDataBlock.h"
#include "ZOLT/src/io/ScanDataBlock.h"
#include "ZOLT/src/io/TriangulationDataBlock.h"
#include "ZOLT/src/io/internal/BlockFileHeader.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {

// Any version but 0 makes DataBlockImporter read the table offset that OpenFile reserves behind
// this byte; with 0 it would take the bytes right after the version for the table itself.
std::uint8_t DataBlockExporter::VERSION = 1;

DataBlockExporter::DataBlockExporter() : DataBlockExporter(std::make_shared<DataBlockManager>()) {}

DataBlockExporter::DataBlockExporter(const std::shared_ptr<DataBlockManager>& manager) : manager_(manager) {}

// The stream's own destructor would close the file without its table. A failure here can only be
// logged, so a caller that needs the result calls CloseFile itself.
DataBlockExporter::~DataBlockExporter() {
    if (stream_.is_open()) CloseFile();
}

bool DataBlockExporter::OpenFile(const std::string& path, bool overwrite) {
    constexpr const char* kCaller = "zolt::io::DataBlockExporter::OpenFile";
    if (stream_.is_open()) {
        ulog::Fail("Can not open file while another file is already opened.", kCaller);
        return false;
    }
    // A directory that cannot be created is logged there; the open below then reports the path.
    file_types::PrepareParentDirectory(path);
    if (file_types::FileExists(path) && !overwrite) {
        ulog::Fail("Can not overwrite existing file. Set 'overwrite' flag to true.", kCaller);
        return false;
    }
    navigation_.clear();
    counters_.clear();
    file_ = std::make_unique<utils::ReplacingFile>(path);
    if (file_->IsReady()) stream_.open(file_->TemporaryPath(), std::ios::binary | std::ios::out | std::ios::trunc);
    if (!stream_.good() || !stream_.is_open()) {
        // The system's reason follows the message, so that the user knows what to change.
        const std::string reason = file_->IsReady() ? std::strerror(errno) : file_->Error();
        // The reason is taken before this close, which may itself change errno.
        stream_.close();
        stream_.clear();
        file_.reset();
        ulog::Fail("Can not open file '" + path + "' for writing. " + reason + ".", kCaller);
        return false;
    }
    ExportHeader();
    // The bytes are reserved now because the offset is known only after the last body; CloseFile
    // overwrites them in place.
    navigation_offset_position_ = stream_.tellp();
    utils::WriteBinary(std::uint64_t{0}, stream_);
    return true;
}

void DataBlockExporter::ExportHeader() {
    stream_.write(internal::kMagic, sizeof(internal::kMagic));
    utils::WriteBinary(internal::kArchitectureMarker, stream_);
    utils::WriteByte(VERSION, stream_);
}

bool DataBlockExporter::CloseFile() {
    constexpr const char* kCaller = "zolt::io::DataBlockExporter::CloseFile";
    if (!stream_.is_open()) {
        ulog::Warn("Trying to close the file, but no file was opened.", kCaller);
        return false;
    }
    // The stream stands behind the last body, where the table begins; ExportNavigation then moves
    // the position on.
    const auto navigation_offset = static_cast<std::uint64_t>(stream_.tellp());
    ExportNavigation();
    stream_.seekp(navigation_offset_position_);
    utils::WriteBinary(navigation_offset, stream_);
    stream_.close();
    // Checked after the close, because the close flushes the buffer and may be the first to fail.
    // An earlier write error counts too, since the stream keeps its fail state until it is
    // cleared.
    const bool written = !stream_.fail();
    stream_.clear();
    const std::unique_ptr<utils::ReplacingFile> file = std::move(file_);
    if (!written) {
        ulog::Fail("The file could not be completed: its navigation table was not written.", kCaller);
        return false;
    }
    if (!file->Commit()) {
        ulog::Fail("The file '" + file->TargetPath() + "' could not replace the former file: " + file->Error() + ".",
                   kCaller);
        return false;
    }
    return true;
}

void DataBlockExporter::ExportNavigation() {
    // The count fits 16 bits because ExportDatablock stops at MAX_BLOCK_COUNT, 65535.
    utils::WriteBinary(static_cast<std::uint16_t>(navigation_.size()), stream_);
    for (const auto& entry : navigation_) {
        utils::WriteString(entry.type, stream_);
        utils::WriteByte(entry.version, stream_);
        utils::WriteBinary(entry.offset, stream_);
    }
}

std::unique_ptr<DataBlock> DataBlockExporter::WriteCustom(const std::string& type) {
    constexpr const char* kCaller = "zolt::io::DataBlockExporter::WriteCustom";
    if (!stream_.is_open()) {
        ulog::Fail("DataBlockExporter can not write data blocks. File was not opened.", kCaller);
        return nullptr;
    }
    if (!manager_->HasFactoryFor(type)) {
        ulog::Fail("DataBlockExporter has no factory for DataBlock of type '" + type + "'.", kCaller);
        return nullptr;
    }
    // The map holds the last index given for a type: two clouds and then a scan get 0, 1 and 0.
    // The checks above come first, so a refused type uses up no index.
    const auto counter = counters_.find(type);
    const std::uint64_t index = counter == counters_.end() ? 0 : counter->second + 1;
    counters_[type] = index;
    return manager_->Create(type, index);
}

bool DataBlockExporter::ExportDatablock(DataBlock& block) {
    if (navigation_.size() >= MAX_BLOCK_COUNT) {
        ulog::Fail("Maximal number of allowed data blocks exceeded. Current version of supports maximum of " +
                       std::to_string(MAX_BLOCK_COUNT) + " data blocks.",
                   "zolt::io::DataBlockExporter::ExportDatablock");
        return false;
    }
    const std::streampos start = stream_.tellp();
    navigation_.push_back({block.GetType(), block.GetVersion(), static_cast<std::uint64_t>(start)});
    // The flush brings a full disk to light while this one block can still be taken back, rather
    // than in CloseFile.
    if (block.Export(stream_) && stream_.flush().good()) return true;
    // A body that did not reach the file must not stay listed: the next block overwrites its bytes.
    navigation_.pop_back();
    // Clearing comes first, because seekp does nothing on a failed stream.
    stream_.clear();
    stream_.seekp(start);
    ulog::Fail("Data block of type '" + block.GetType() + "' could not be written to the file.",
               "zolt::io::DataBlockExporter::ExportDatablock");
    return false;
}

std::uint64_t DataBlockExporter::WritePointCloud(const PointCloud& cloud) {
    auto block = WriteCustom(internal::POINTCLOUD_BLOCK);
    if (!block) return INVALID_INDEX;
    static_cast<PointCloudDataBlock&>(*block).SetSource(&cloud);
    return ExportDatablock(*block) ? block->GetIndex() : INVALID_INDEX;
}

std::uint64_t DataBlockExporter::WriteScan(const Scan& scan) {
    // The points go first, since the scan's body names them by an index that exists only once they
    // are written.
    const std::uint64_t cloud_index = WritePointCloud(scan);
    auto block = WriteCustom(internal::SCAN_BLOCK);
    if (!block) return INVALID_INDEX;
    auto& scan_block = static_cast<ScanDataBlock&>(*block);
    scan_block.SetSource(&scan);
    scan_block.SetPointCloudIndex(cloud_index);
    return ExportDatablock(*block) ? block->GetIndex() : INVALID_INDEX;
}

std::uint64_t DataBlockExporter::WriteMesh(const Mesh& mesh) {
    // The mesh block is created first, since it tells which parts the mesh has, but written last,
    // once their indices are set. A first mesh made of a scan and faces lists a cloud, a scan, a
    // triangulation and the mesh, each with index 0 of its own type.
    auto block = WriteCustom(internal::MESH_BLOCK);
    if (!block) return INVALID_INDEX;
    auto& mesh_block = static_cast<MeshDataBlock&>(*block);
    mesh_block.SetMesh(mesh);
    if (mesh_block.HasPoints()) {
        const auto* scan = dynamic_cast<const Scan*>(mesh.points.get());
        mesh_block.SetPointsIndex(mesh_block.ArePointsScan() && scan != nullptr ? WriteScan(*scan)
                                                                                : WritePointCloud(*mesh.points));
    }
    if (mesh_block.HasFaces()) {
        if (auto faces = WriteCustom(internal::TRIANGULATION_BLOCK)) {
            static_cast<TriangulationDataBlock&>(*faces).SetSource(mesh.triangulation.get());
            if (ExportDatablock(*faces)) mesh_block.SetTriangulationIndex(faces->GetIndex());
        }
    }
    if (mesh_block.HasMaterial()) {
        ulog::Fail("Export for Material not implemented.", "zolt::io::DataBlockExporter::WriteMesh");
    }
    return ExportDatablock(*block) ? block->GetIndex() : INVALID_INDEX;
}

}  // namespace zolt::io
