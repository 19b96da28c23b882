// libFuzzer entry point: any bytes, opened as a block file, are read completely without crashing,
// reading out of bounds or allocating beyond what the file holds.

#include <cstdint>

#include "FuzzInput.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = zolt_fuzz::WriteInput(data, size, "zolt_fuzz", "zolt");
    zolt::io::DataBlockImporter importer;
    if (!importer.OpenFile(path)) return 0;
    zolt::PointCloud cloud;
    zolt::Scan scan;
    zolt::Mesh mesh;
    for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) importer.ReadPointCloud(cloud, i);
    for (std::uint64_t i = 0; i < importer.GetScanCount(); ++i) importer.ReadScan(scan, i);
    for (std::uint64_t i = 0; i < importer.GetMeshCount(); ++i) importer.ReadMesh(mesh, i);
    return 0;
}
