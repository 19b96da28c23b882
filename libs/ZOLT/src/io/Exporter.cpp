/*
 * Holds copies of the added objects until a save, which picks one of two writers by the end of the
 * path. The block writer takes clouds, scans and meshes and goes on past an object that fails,
 * while the Assimp route takes no scans and stops at the first failure. Saving leaves the
 * collected objects in place, so a second save writes them again unless Clear is called in
 * between.
 */
#include "ZOLT/src/io/Exporter.h"

#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockExporter.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/assimp/AssimpExporter.h"

namespace zolt {

struct Exporter::Private {
    std::vector<PointCloud> point_clouds;
    std::vector<Scan> scans;
    std::vector<Mesh> meshes;
};

Exporter::Exporter() : private_(std::make_unique<Private>()) {}

// Defined here because destroying the unique_ptr needs the complete Private, which the header only
// declares.
Exporter::~Exporter() = default;

void Exporter::AddPointCloud(const PointCloud& cloud) { private_->point_clouds.push_back(cloud); }

void Exporter::AddScan(const Scan& scan) { private_->scans.push_back(scan); }

void Exporter::AddMesh(const Mesh& mesh) { private_->meshes.push_back(mesh); }

void Exporter::Clear()
{
    private_->point_clouds.clear();
    private_->scans.clear();
    private_->meshes.clear();
}

bool Exporter::SaveToFile(const std::string& path) const
{
    file_types::PrepareParentDirectory(path);
    // Must come before the other lists, since they contain the zolt type too: "BOX.ZOLT" would
    // otherwise match SCAN_EXPORT_TYPES and go to Assimp.
    if (file_types::NamesAnyType(path, file_types::ZOLT_TYPES)) return RunZoltExporter(path);
    if (file_types::NamesAnyType(path, file_types::SCAN_EXPORT_TYPES) ||
        file_types::NamesAnyType(path, file_types::POINT_CLOUD_EXPORT_TYPES) ||
        file_types::NamesAnyType(path, file_types::MESH_EXPORT_TYPES)) {
        return RunAssimpExporter(path);
    }
    return false;
}

bool Exporter::RunZoltExporter(const std::string& path) const
{
    io::DataBlockExporter writer;
    if (!writer.OpenFile(path, true)) return false;
    const std::string caller = "zolt::Exporter::RunZoltExporter";
    // One failed write makes the final result false, but the loops still try the remaining
    // objects. CloseFile stands left of the && so that it runs even then.
    bool result = true;
    // Clouds first, so the n-th cloud added is point-cloud block n; scans and meshes add blocks for
    // their points after them.
    for (const PointCloud& cloud : private_->point_clouds) {
        if (writer.WritePointCloud(cloud) == io::DataBlockExporter::INVALID_INDEX) {
            ulog::Fail("Failed to write point cloud to file.", caller);
            result = false;
        }
    }
    for (const Scan& scan : private_->scans) {
        if (writer.WriteScan(scan) == io::DataBlockExporter::INVALID_INDEX) {
            ulog::Fail("Failed to write scan to file.", caller);
            result = false;
        }
    }
    for (const Mesh& mesh : private_->meshes) {
        if (writer.WriteMesh(mesh) == io::DataBlockExporter::INVALID_INDEX) {
            ulog::Fail("Failed to write mesh to file.", caller);
            result = false;
        }
    }
    // The file replaces the target only when it is complete; CloseFile says why when it is not.
    return writer.CloseFile() && result;
}

bool Exporter::RunAssimpExporter(const std::string& path) const
{
    AssimpExporter exporter;
    const std::string caller = "zolt::Exporter::RunAssimpExporter";
    // A single collected scan refuses the whole save, even when there are clouds and meshes that
    // could be exported.
    if (!private_->scans.empty()) {
        ulog::Fail("Scans can not be exported to non-zolt file formats.", caller);
        return false;
    }
    for (const PointCloud& cloud : private_->point_clouds) {
        if (!exporter.AddPointCloud(cloud)) {
            ulog::Fail("Failed to prepare pointcloud for export.", caller);
            return false;
        }
    }
    for (const Mesh& mesh : private_->meshes) {
        if (!exporter.AddMesh(mesh)) {
            ulog::Fail("Failed to prepare mesh for export.", caller);
            return false;
        }
    }
    // Reached only when every cloud and mesh was accepted; an earlier failure returns without
    // asking the exporter to save.
    return exporter.SaveToFile(path);
}

}  // namespace zolt
