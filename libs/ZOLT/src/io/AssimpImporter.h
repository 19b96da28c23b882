#pragma once
// Reads PLY, OBJ, COLLADA, STL, FBX and BVH files through Assimp into point clouds, meshes with
// materials, skeletons and skeleton actions. Internal: zolt::Importer owns one and hands its objects out.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/assimp/internal/BinaryPlyReader.h"
#include "ZOLT/src/io/assimp/internal/ImportedParts.h"

struct aiScene;

namespace zolt::worker {
class ModelFile;
struct ModelName;
}  // namespace zolt::worker

namespace zolt {

class AssimpImporter {
public:
    AssimpImporter();
    // Loads the path; a failure is logged and leaves the importer empty but usable.
    explicit AssimpImporter(const std::string& path);
    AssimpImporter(const AssimpImporter&) = delete;
    AssimpImporter& operator=(const AssimpImporter&) = delete;
    virtual ~AssimpImporter();

    // Forgets the previous load, then reads and converts the whole file: plain binary PLY files with our
    // own reader, every other file in the confined worker process (zolt_import_worker). False for a missing
    // file, an unsupported extension, a file the checks or Assimp refuse, or a worker that fails.
    bool LoadFile(const std::string& path);
    // The same for a model the caller opened already (zolt::Importer): nothing is opened or looked at again.
    bool LoadFile(const std::string& path, const zolt::worker::ModelFile& model);
    // How Assimp's scene goes once it is converted: freed whole, or freed but for the index arrays of its
    // faces, which the process's end takes back. Assimp's readers give every face an array of its own, a
    // million for a million triangles, and freeing them one by one costs as much as the conversion: a
    // process that ends right after the import (the worker) leaves them.
    enum class SceneRelease { Whole, LeavingFaceIndices };
    // The same with the checks, Assimp and the conversion in this process: what the worker and the fuzz
    // targets run. The Assimp scene is released before returning.
    bool LoadFileInProcess(const std::string& path, SceneRelease release = SceneRelease::Whole);
    // The same for a model whose name was read already, by this process or by the host that asked the
    // worker for it: the type goes by that name, whatever the path the file is read from is called.
    bool LoadFileInProcess(const std::string& path, const zolt::worker::ModelName& name,
                           SceneRelease release = SceneRelease::Whole);
    // Converts a scene that is already in memory as if it had been read from the path (which gives the
    // texture directory and the file type). The scene is only read during the call.
    bool LoadScene(const aiScene& scene, const std::string& path);
    // Reads a small model of our own from memory through Assimp, its processing and the conversion, so that
    // a process about to import (the worker, waiting for its request) has what every import touches first
    // touched already. Its parts are forgotten.
    void WarmUp();
    bool IsLoaded() const;

    // What the last load made (empty parts when it failed).
    const ai_utils::ImportedParts& GetImportedParts() const;
    // Takes parts made elsewhere (by the import worker) as if the path had been loaded: the importer
    // is loaded afterwards and hands them out.
    void SetImportedParts(ai_utils::ImportedParts parts, const std::string& path);

    std::size_t GetMeshCount() const;
    // The mesh shares its points and triangulation with the stored mesh and gets its own material copy.
    bool GetMesh(Mesh& mesh, std::size_t index) const;
    // A deep copy of the mesh's vertices.
    bool GetMeshPoints(PointCloud& cloud, std::size_t index) const;
    std::vector<std::string> GetMeshNames() const;

    std::size_t GetPointCloudCount() const;
    bool GetPointCloud(PointCloud& cloud, std::size_t index) const;
    std::vector<std::string> GetPointCloudNames() const;

    std::size_t GetSkeletonCount() const;
    std::vector<std::string> GetSkeletonNames() const;
    bool GetSkeleton(Skeleton& skeleton, std::size_t index) const;
    bool GetSkeletonByName(const std::string& name, Skeleton& skeleton) const;

    // Replaces out by every action; true when there is one.
    bool GetAllSkeletonActions(std::vector<SkeletonAction>& out) const;
    // Appends the actions of the named skeleton; true when out is not empty afterwards.
    bool GetAllSkeletonActions(const std::string& skeleton_name, std::vector<SkeletonAction>& out) const;
    bool GetSkeletonActionByName(const std::string& skeleton_name, const std::string& action_name,
                                 SkeletonAction& action) const;

private:
    struct Private;

    // A fresh record for the path, of the type its name gives.
    void StartLoad(const std::string& path, const zolt::worker::ModelName& name);
    // Whether the record is of a type Assimp reads; the reason is logged when not.
    bool Accepted(const std::string& path) const;
    // Converts the scene into the record started for the path; false, with the reason logged, when that fails.
    bool TakeScene(const aiScene& scene, const std::string& path);
    // Reads the file with our own reader (own_read, when given) or with Assimp, and converts its scene.
    bool AiImport(const std::string& path, ai_utils::BinaryPlyScene own_read = nullptr,
                  SceneRelease release = SceneRelease::Whole);
    // Takes the import record of the worker that read the file, handed to it opened.
    bool ImportInWorker(const std::string& path, const zolt::worker::ModelFile& model);
    // Meshes, point clouds, materials, skeletons and actions of the scene.
    void ConvertScene(const aiScene& scene);

    std::unique_ptr<Private> private_;
};

}  // namespace zolt
