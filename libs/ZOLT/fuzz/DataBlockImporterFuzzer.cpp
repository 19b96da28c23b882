// libFuzzer entry point: any bytes, opened as a block file, are read completely without crashing,
// reading out of bounds or allocating beyond what the file holds.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockImporter.h"

namespace {

class SilentHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        ulog::InstallHandler(std::make_shared<SilentHandler>());
        return true;
    }();
    (void)silenced;
    static const std::string path = "/tmp/zolt_fuzz_" + std::to_string(getpid()) + ".zolt";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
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
