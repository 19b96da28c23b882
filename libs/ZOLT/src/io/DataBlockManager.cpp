/*
 * Registers the four block types at construction, then answers each creation request by looking up
 * the type name and passing the index on to the factory stored under it.
 */
#include "ZOLT/src/io/DataBlockManager.h"

#include "ZOLT/src/io/MeshDataBlock.h"
#include "ZOLT/src/io/PointCloudDataBlock.h"
#include "ZOLT/src/io/ScanDataBlock.h"
#include "ZOLT/src/io/TriangulationDataBlock.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {

const std::string DataBlockManager::POINTCLOUD_DTB_TYPE = internal::POINTCLOUD_BLOCK;
const std::string DataBlockManager::SCAN_DTB_TYPE = internal::SCAN_BLOCK;
const std::string DataBlockManager::MESH_DTB_TYPE = internal::MESH_BLOCK;
const std::string DataBlockManager::TRIANGULATION_DTB_TYPE = internal::TRIANGULATION_BLOCK;

// Uses the internal names rather than the static members above, so a manager built during another
// file's static initialization does not read those strings before they are constructed.
DataBlockManager::DataBlockManager() {
    AddFactoryFor<PointCloudDataBlockFactory>(internal::POINTCLOUD_BLOCK);
    AddFactoryFor<ScanDataBlockFactory>(internal::SCAN_BLOCK);
    AddFactoryFor<MeshDataBlockFactory>(internal::MESH_BLOCK);
    AddFactoryFor<TriangulationDataBlockFactory>(internal::TRIANGULATION_BLOCK);
}

bool DataBlockManager::HasFactoryFor(const std::string& type) const { return factories_.count(type) != 0; }

// The index goes to the factory unchecked, and the caller owns the block returned.
std::unique_ptr<DataBlock> DataBlockManager::Create(const std::string& type, std::uint64_t index) const {
    const auto found = factories_.find(type);
    if (found == factories_.end()) return nullptr;
    return found->second->Create(index);
}

}  // namespace zolt::io
