#pragma once
// The block that stores a scan's organisation: grid size, capture time, camera and the pixel of every
// point. The point data itself lives in the point-cloud block the scan block names.

#include <cstdint>

#include "ZOLT/src/io/DataBlock.h"
#include "zolt_export.h"

namespace zolt {
class Scan;
}

namespace zolt::io {

class ZOLT_EXPORT ScanDataBlock : public DataBlock {
public:
    static constexpr std::uint8_t VERSION = 3;
    // Largest grid a stored scan may declare (8192 x 8192 cells): the grid is allocated before any
    // point is read, so its size must not be left to a damaged file.
    static constexpr std::uint64_t MAX_GRID_CELLS = std::uint64_t{1} << 26;

    explicit ScanDataBlock(std::uint64_t index) : DataBlock(index) {}

    std::string GetType() const override;
    std::uint8_t GetVersion() const override { return VERSION; }
    bool IsVersionSupported(std::uint8_t version) const override { return version <= VERSION; }
    bool Import(std::istream& stream, std::uint8_t version) override;
    bool Export(std::ostream& stream) override;

    std::uint64_t GetPointCloudIndex() const { return point_cloud_index_; }
    void SetPointCloudIndex(std::uint64_t index) { point_cloud_index_ = index; }
    void SetTarget(Scan* target) { target_ = target; }
    void SetSource(const Scan* source) { source_ = source; }

private:
    bool ImportPointCoordinates(std::istream& stream, std::uint64_t count);

    Scan* target_ = nullptr;
    const Scan* source_ = nullptr;
    std::uint64_t point_cloud_index_ = 0;
};

class ZOLT_EXPORT ScanDataBlockFactory : public DataBlockFactoryOf<ScanDataBlock> {};

}  // namespace zolt::io
