#include "ZOLT/src/io/DataBlockManager.h"

#include "ZOLT/src/io/MeshDataBlock.h"
#include "ZOLT/src/io/PointCloudDataBlock.h"
#include "ZOLT/src/io/ScanDataBlock.h"
#include "ZOLT/src/io/TriangulationDataBlock.h"

namespace zolt::io {

const std::string DataBlockManager::POINTCLOUD_DTB_TYPE = "PointCloudDataBlock";
const std::string DataBlockManager::SCAN_DTB_TYPE = "ScanDataBlock";
const std::string DataBlockManager::MESH_DTB_TYPE = "MeshDataBlock";
const std::string DataBlockManager::TRIANGULATION_DTB_TYPE = "TriangulationDataBlock";

DataBlockManager::DataBlockManager() {
    AddFactoryFor<PointCloudDataBlockFactory>(POINTCLOUD_DTB_TYPE);
    AddFactoryFor<ScanDataBlockFactory>(SCAN_DTB_TYPE);
    AddFactoryFor<MeshDataBlockFactory>(MESH_DTB_TYPE);
    AddFactoryFor<TriangulationDataBlockFactory>(TRIANGULATION_DTB_TYPE);
}

bool DataBlockManager::HasFactoryFor(const std::string& type) const { return factories_.count(type) != 0; }

std::unique_ptr<DataBlock> DataBlockManager::Create(const std::string& type, std::uint64_t index) const {
    const auto found = factories_.find(type);
    if (found == factories_.end()) return nullptr;
    return found->second->Create(index);
}

}  // namespace zolt::io
