#pragma once
// The block that stores a point cloud: its properties as raw arrays and its space. A scan's point data
// lives in one of these too, next to the scan block that holds the grid and camera.

#include <cstdint>
#include <string>

#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/DataBlock.h"
#include "zolt_export.h"

namespace zolt::io {

class ZOLT_EXPORT PointCloudDataBlock : public DataBlock {
public:
    static constexpr std::uint8_t VERSION = 1;

    struct PropertyHeader {
        std::string key;
        DataType data_type = DataType::Raw;
        std::uint64_t element_size = 0;
    };

    explicit PointCloudDataBlock(std::uint64_t index) : DataBlock(index) {}

    std::string GetType() const override;
    std::uint8_t GetVersion() const override { return VERSION; }
    bool IsVersionSupported(std::uint8_t version) const override { return version <= VERSION; }
    bool Import(std::istream& stream, std::uint8_t version) override;
    bool Export(std::ostream& stream) override;

    virtual bool ImportProperty(std::istream& stream, const PropertyHeader& header);
    virtual void ExportProperty(std::ostream& stream, const PropertyHeader& header);

    // Reads into a scan whose points the scan block has already created: the size is not changed and
    // the stored point count must equal it.
    bool ImportIntoScan(std::istream& stream, std::uint8_t version);
    bool ImportInternal(std::istream& stream, bool into_scan, std::uint8_t version);
    void ImportSpace(std::istream& stream);

    void SetTarget(PointCloud* target) { target_ = target; }
    void SetSource(const PointCloud* source) { source_ = source; }

private:
    PointCloud* target_ = nullptr;
    const PointCloud* source_ = nullptr;
};

class ZOLT_EXPORT PointCloudDataBlockFactory : public DataBlockFactoryOf<PointCloudDataBlock> {};

}  // namespace zolt::io
