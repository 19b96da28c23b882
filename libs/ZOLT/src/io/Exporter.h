#pragma once
// Collects point clouds, scans and meshes and writes them to one file, the writer chosen by extension:
// the block file for "zolt", Assimp for the other 3D formats. Used by hosts and the objects' Export.

#include <memory>
#include <string>

#include "zolt_export.h"

namespace zolt {

class PointCloud;
class Scan;
struct Mesh;

class ZOLT_EXPORT Exporter {
public:
    Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;
    ~Exporter();

    // Deep copies of clouds and scans; a mesh copy shares its parts with the mesh added.
    void AddPointCloud(const PointCloud& cloud);
    void AddScan(const Scan& scan);
    void AddMesh(const Mesh& mesh);
    void Clear();

    // Creates a missing parent directory (throws std::filesystem::filesystem_error when it cannot), then
    // writes everything collected. False for an extension no writer takes, without a message.
    bool SaveToFile(const std::string& path) const;

private:
    struct Private;

    bool RunZoltExporter(const std::string& path) const;
    bool RunAssimpExporter(const std::string& path) const;

    std::unique_ptr<Private> private_;
};

}  // namespace zolt
