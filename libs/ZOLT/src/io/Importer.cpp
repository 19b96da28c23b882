/*
 * Keeps one model file loaded at a time and passes reads on to one of two backends, the block
 * reader or Assimp. LoadFile sorts out names that lead nowhere, picks the backend by file type and
 * records the choice and its success in Private. The getters test that state first, so before a
 * successful load, or after a failed one, they give zero, an empty list or false. For block files,
 * cloud and scan numbers are first translated through the own-block lists built at load time; mesh
 * numbers go straight to the reader.
 */
#include "ZOLT/src/io/Importer.h"

#include <cerrno>

#include <sys/stat.h>

#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/DataBlockImporter.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/internal/ModelFile.h"

namespace zolt {

// The reader names the backend the last load attempt chose and keeps that value after a failure;
// it says nothing about readable data unless loaded is true as well. Tests for readable data
// should therefore go through IsAssimp or IsBlockFile, which check both.
struct Importer::Private {
    enum class Reader { BlockFile, Assimp };

    bool loaded = false;
    Reader reader = Reader::BlockFile;
    AssimpImporter assimp;
    // The reader functions are not const: they seek in the open file.
    mutable io::DataBlockImporter block_reader;
    // The block indices of the clouds and scans a block file holds of its own, not as parts of others.
    io::DataBlockImporter::OwnBlocks own_blocks;

    bool IsAssimp() const { return loaded && reader == Reader::Assimp; }
    bool IsBlockFile() const { return loaded && reader == Reader::BlockFile; }
};

Importer::Importer() : private_(std::make_unique<Private>()) {}

// Delegating to the default constructor creates the private state that LoadFile writes to.
Importer::Importer(const std::string& path) : Importer()
{
    if (!LoadFile(path)) ulog::Fail("Can not open file \"" + path + "\"", "zolt::Importer");
}

// Defined here, where Private is complete, because unique_ptr cannot delete an incomplete type.
Importer::~Importer() = default;

bool Importer::LoadFile(const std::string& path)
{
    Private& state = *private_;
    // Cleared before anything can fail, so each early return below leaves the importer empty. The
    // own-block lists may still hold the former file's entries then, but the getters do not
    // consult them while loaded is false.
    state.loaded = false;
    // This must run before the reader is changed below, since the old value tells whether a block
    // file may still be open.
    if (state.reader == Private::Reader::BlockFile && state.block_reader.IsFileOpen()) state.block_reader.CloseFile();
    // Opened once, here: what the name leads to, or the system's reason why it leads nowhere.
    const worker::ModelFile model(path);
    const std::string caller = "zolt::Importer::LoadFile";
    if (model.Error() == ENOENT || model.Error() == ENOTDIR) {
        ulog::Fail("File '" + path + "' does not exist", caller);
        return false;
    }
    // Tested ahead of the general error, so a folder gets this message even if opening it reported
    // an error too.
    if (S_ISDIR(model.FoundKind())) {
        ulog::Fail("File '" + path + "' is a folder, not a model file", caller);
        return false;
    }
    if (model.Error() != 0) {
        // A name the user may not reach, a loop of links, a file the user may not read.
        ulog::Fail("File '" + path + "' cannot be opened: " + model.Problem(), caller);
        return false;
    }
    if (model.Name().type == file_types::Type::ZOLT) {
        state.reader = Private::Reader::BlockFile;
        // The block reader is given only the path, so a nonzero kind is turned away here; the
        // Assimp branch hands over the model object along with the path.
        if (model.FoundKind() != 0) {
            ulog::Fail("File \"" + path + "\" cannot be loaded: " + model.Problem() + ", not a model file.", caller);
            return false;
        }
        state.loaded = state.block_reader.OpenFile(path);
        // Built once per load, since the count and read functions index these lists; a failed open
        // replaces them with empty ones.
        state.own_blocks = state.loaded ? state.block_reader.FindOwnBlocks() : io::DataBlockImporter::OwnBlocks();
    } else {
        state.reader = Private::Reader::Assimp;
        state.loaded = state.assimp.LoadFile(path, model);
    }
    return state.loaded;
}

void Importer::CloseFile()
{
    Private& state = *private_;
    // Returning before loaded is cleared is what keeps an Assimp file's contents readable after
    // this call.
    if (state.reader == Private::Reader::Assimp) return;
    state.loaded = false;
    state.block_reader.CloseFile();
}

std::uint64_t Importer::GetPointCloudCount() const
{
    const Private& state = *private_;
    if (state.IsAssimp()) return static_cast<std::uint32_t>(state.assimp.GetPointCloudCount());
    return state.IsBlockFile() ? state.own_blocks.point_clouds.size() : 0;
}

namespace {

// The block index of the n-th own cloud or scan; false, with the reason logged, when there is none.
bool FindOwnBlock(const std::vector<std::uint64_t>& own, std::uint64_t index, const char* what, const char* caller,
                  std::uint64_t& block)
{
    // With own blocks {0, 3}, index 1 yields block 3, while index 2 is refused with a message that
    // the file holds 2.
    if (index >= own.size()) {
        ulog::Fail("Read file does not contain " + std::string(what) + " with index " + std::to_string(index) +
                       "; it holds " + std::to_string(own.size()) + ".",
                   caller);
        return false;
    }
    block = own[index];
    return true;
}

}  // namespace

bool Importer::GetPointCloud(PointCloud& cloud, std::uint64_t index) const
{
    const Private& state = *private_;
    if (state.IsAssimp()) return state.assimp.GetPointCloud(cloud, index);
    std::uint64_t block = 0;
    // The order of the chain matters: the lookup fills block before the read uses it, and a failed
    // step stops the rest. With nothing loaded the result is false without a message from here.
    return state.IsBlockFile() &&
           FindOwnBlock(state.own_blocks.point_clouds, index, "point cloud", "zolt::Importer::GetPointCloud", block) &&
           state.block_reader.ReadPointCloud(cloud, block);
}

std::uint64_t Importer::GetScanCount() const
{
    // Scans come from block files only, so a loaded Assimp file counts 0 here and GetScan returns
    // false for it.
    return private_->IsBlockFile() ? private_->own_blocks.scans.size() : 0;
}

bool Importer::GetScan(Scan& scan, std::uint64_t index) const
{
    const Private& state = *private_;
    std::uint64_t block = 0;
    return state.IsBlockFile() &&
           FindOwnBlock(state.own_blocks.scans, index, "scan", "zolt::Importer::GetScan", block) &&
           state.block_reader.ReadScan(scan, block);
}

std::uint64_t Importer::GetMeshCount() const
{
    const Private& state = *private_;
    if (state.IsAssimp()) return static_cast<std::uint32_t>(state.assimp.GetMeshCount());
    return state.IsBlockFile() ? state.block_reader.GetMeshCount() : 0;
}

bool Importer::GetMesh(Mesh& mesh, std::uint64_t index) const
{
    const Private& state = *private_;
    if (state.IsAssimp()) return state.assimp.GetMesh(mesh, index);
    // Meshes have no own-block list; the index goes to the reader unchanged and without a range
    // check here.
    return state.IsBlockFile() && state.block_reader.ReadMesh(mesh, index);
}

std::vector<Mesh> Importer::GetAllMeshes() const
{
    std::vector<Mesh> meshes;
    const std::uint64_t count = GetMeshCount();
    meshes.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        Mesh mesh;
        // Skipping a failed mesh shifts the later ones: if mesh 1 of 3 cannot be read, element 1
        // of the result is the file's mesh 2. Positions in the result are therefore not valid
        // indices for GetMesh.
        if (GetMesh(mesh, i)) meshes.push_back(std::move(mesh));
    }
    meshes.shrink_to_fit();
    return meshes;
}

std::uint32_t Importer::GetSkeletonCount() const
{
    return private_->IsAssimp() ? static_cast<std::uint32_t>(private_->assimp.GetSkeletonCount()) : 0;
}

bool Importer::GetSkeleton(Skeleton& skeleton, std::uint64_t index) const
{
    // As in the functions below that fill an argument, the argument is left untouched unless an
    // Assimp file is loaded.
    return private_->IsAssimp() && private_->assimp.GetSkeleton(skeleton, index);
}

std::vector<std::string> Importer::GetSkeletonNames() const
{
    return private_->IsAssimp() ? private_->assimp.GetSkeletonNames() : std::vector<std::string>();
}

bool Importer::GetSkeletonByName(const std::string& name, Skeleton& skeleton) const
{
    return private_->IsAssimp() && private_->assimp.GetSkeletonByName(name, skeleton);
}

bool Importer::GetAllSkeletonActions(std::vector<SkeletonAction>& actions) const
{
    return private_->IsAssimp() && private_->assimp.GetAllSkeletonActions(actions);
}

bool Importer::GetAllSkeletonActions(const std::string& skeleton_name, std::vector<SkeletonAction>& actions) const
{
    return private_->IsAssimp() && private_->assimp.GetAllSkeletonActions(skeleton_name, actions);
}

bool Importer::GetSkeletonActionByName(const std::string& skeleton_name, const std::string& action_name,
                                       SkeletonAction& action) const
{
    return private_->IsAssimp() && private_->assimp.GetSkeletonActionByName(skeleton_name, action_name, action);
}

}  // namespace zolt
