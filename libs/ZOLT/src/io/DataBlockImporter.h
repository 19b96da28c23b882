#pragma once
// Reads point clouds, scans and meshes out of a block file. Opening reads only the header and the
// navigation table; each read seeks straight to its block. Every count and offset in the file is
// checked against the bytes it holds, so a damaged file gives a logged error, never a crash.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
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

namespace zolt::io {

class ZOLT_EXPORT DataBlockImporter {
public:
    struct DataBlockInfo {
        std::uint8_t version = 0;
        std::streampos offset = 0;
        // Empty when the entry cannot be read (unknown type, refused version, offset 0 or outside the file).
        std::shared_ptr<DataBlock> block;
    };

    DataBlockImporter();
    explicit DataBlockImporter(const std::shared_ptr<DataBlockManager>& manager);
    DataBlockImporter(const DataBlockImporter&) = delete;
    DataBlockImporter& operator=(const DataBlockImporter&) = delete;

    bool OpenFile(const std::string& path);
    void CloseFile();
    bool IsFileOpen() const;

    // Every block of the type counts, also those holding the points of scans and meshes.
    std::uint64_t GetPointCloudCount() const;
    std::uint64_t GetScanCount() const;
    std::uint64_t GetMeshCount() const;

    // The indices, in file order, of the point-cloud blocks that no scan or mesh block names as its points,
    // and of the scan blocks that no mesh block names: the clouds and scans the file holds of their own.
    // Reads the head of every scan and mesh block; one that cannot be read names nothing.
    struct OwnBlocks {
        std::vector<std::uint64_t> point_clouds;
        std::vector<std::uint64_t> scans;
    };
    OwnBlocks FindOwnBlocks();

    // Each leaves the target unchanged when the read fails.
    bool ReadPointCloud(PointCloud& cloud, std::uint64_t index);
    bool ReadScan(Scan& scan, std::uint64_t index);
    bool ReadMesh(Mesh& mesh, std::uint64_t index);

private:
    std::uint64_t GetDatablockCount(const std::string& type) const;
    std::optional<DataBlockInfo> GoToDatablock(const std::string& type, std::uint64_t index);
    bool ImportHeader(std::istream& stream);
    bool ImportNavigation(std::istream& stream);
    // The readers without the copy that keeps the target unchanged on failure.
    bool ReadPointCloudInto(PointCloud& cloud, std::uint64_t index);
    bool ReadScanInto(Scan& scan, std::uint64_t index);
    bool ReadMeshInto(Mesh& mesh, std::uint64_t index);

    std::shared_ptr<DataBlockManager> manager_;
    std::ifstream stream_;
    std::uint8_t version_ = 0;
    std::unordered_map<std::string, std::vector<DataBlockInfo>> navigation_;
    std::uint64_t file_size_ = 0;
    std::uint64_t navigation_offset_ = 0;
};

}  // namespace zolt::io
