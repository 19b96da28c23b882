#pragma once
// Writes point clouds, scans and meshes into a block file: header, block bodies, navigation table.
// Used by the exporter front end and by hosts that store several objects in one file.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZOLT/src/io/DataBlockManager.h"
#include "zolt_export.h"

namespace zolt {
class PointCloud;
class Scan;
struct Mesh;
}  // namespace zolt

namespace utils {
class ReplacingFile;
}

namespace zolt::io {

class ZOLT_EXPORT DataBlockExporter {
public:
    // The file format version written into the header.
    static std::uint8_t VERSION;
    // The result of the Write operations when a block could not be written.
    static constexpr std::uint64_t INVALID_INDEX = ~std::uint64_t{0};
    static constexpr std::size_t MAX_BLOCK_COUNT = 65535;

    struct DataBlockInfo {
        std::string type;
        std::uint8_t version = 0;
        std::uint64_t offset = 0;
    };

    DataBlockExporter();
    explicit DataBlockExporter(const std::shared_ptr<DataBlockManager>& manager);
    DataBlockExporter(const DataBlockExporter&) = delete;
    DataBlockExporter& operator=(const DataBlockExporter&) = delete;
    // Completes a file that is still open.
    virtual ~DataBlockExporter();

    // Creates a missing parent directory; refuses an existing file unless overwrite is set. The blocks
    // go to a temporary file beside the target, so the target is untouched until CloseFile.
    bool OpenFile(const std::string& path, bool overwrite);
    // Writes the navigation table, patches its offset into the header and puts the file in place of the
    // target. False, with a message, when any of it failed (a full disk, say); the former file then stays.
    bool CloseFile();

    // Each returns the block's index among the blocks of its type in this file, or INVALID_INDEX.
    std::uint64_t WritePointCloud(const PointCloud& cloud);
    std::uint64_t WriteScan(const Scan& scan);
    std::uint64_t WriteMesh(const Mesh& mesh);

private:
    std::unique_ptr<DataBlock> WriteCustom(const std::string& type);
    void ExportHeader();
    void ExportNavigation();
    bool ExportDatablock(DataBlock& block);

    std::ofstream stream_;
    std::unique_ptr<utils::ReplacingFile> file_;
    std::streampos navigation_offset_position_ = 0;
    std::vector<DataBlockInfo> navigation_;
    std::shared_ptr<DataBlockManager> manager_;
    std::unordered_map<std::string, std::uint64_t> counters_;
};

}  // namespace zolt::io
