#pragma once
// Opens a 3D data file and hands out copies of the point clouds, scans, meshes, skeletons and actions it
// holds: block files ("zolt") through the block reader, the other formats through Assimp. Used by hosts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zolt_export.h"

namespace zolt {

class PointCloud;
class Scan;
struct Mesh;
class Skeleton;
struct SkeletonAction;

class ZOLT_EXPORT Importer {
public:
    Importer();
    // Loads the path; a failure is logged and leaves the importer usable with nothing loaded.
    explicit Importer(const std::string& path);
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    ~Importer();

    // Forgets the previous file. A path ending in "zolt" (in any letter case) goes to the block reader. A
    // name that leads to no file is refused with the system's reason.
    bool LoadFile(const std::string& path);
    // Closes a block file; a file read through Assimp stays available.
    void CloseFile();

    // A block file's clouds and scans are those it holds of their own: a point-cloud block that holds a
    // scan's or a mesh's points, and a scan block that holds a mesh's points, belong to that part and are
    // neither counted nor handed out. The index counts the own ones in file order; in files this library
    // writes, clouds come first, so it is the cloud's block index.
    std::uint64_t GetPointCloudCount() const;
    bool GetPointCloud(PointCloud& cloud, std::uint64_t index) const;
    std::uint64_t GetScanCount() const;
    bool GetScan(Scan& scan, std::uint64_t index) const;
    std::uint64_t GetMeshCount() const;
    bool GetMesh(Mesh& mesh, std::uint64_t index) const;
    // Meshes that cannot be read are left out.
    std::vector<Mesh> GetAllMeshes() const;

    // Skeletons and actions come from Assimp files only.
    std::uint32_t GetSkeletonCount() const;
    bool GetSkeleton(Skeleton& skeleton, std::uint64_t index) const;
    std::vector<std::string> GetSkeletonNames() const;
    bool GetSkeletonByName(const std::string& name, Skeleton& skeleton) const;
    bool GetAllSkeletonActions(std::vector<SkeletonAction>& actions) const;
    bool GetAllSkeletonActions(const std::string& skeleton_name, std::vector<SkeletonAction>& actions) const;
    bool GetSkeletonActionByName(const std::string& skeleton_name, const std::string& action_name,
                                 SkeletonAction& action) const;

private:
    struct Private;
    std::unique_ptr<Private> private_;
};

}  // namespace zolt
