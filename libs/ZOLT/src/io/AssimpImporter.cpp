#include "ZOLT/src/io/AssimpImporter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>
#include <sys/stat.h>

#include "Utils/Log.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/assimp/internal/AssimpConversions.h"
#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"
#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"
#include "ZOLT/src/io/assimp/internal/AssimpMeshes.h"
#include "ZOLT/src/io/assimp/internal/AssimpSkeletons.h"
#include "ZOLT/src/io/assimp/internal/AssimpVertexJoining.h"
#include "ZOLT/src/io/assimp/internal/BinaryPlyReader.h"
#include "ZOLT/src/io/assimp/internal/BvhCheck.h"
#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"
#include "ZOLT/src/io/assimp/internal/ModelFileChecks.h"
#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"
#include "ZOLT/src/io/assimp/internal/ObjPointObjects.h"
#include "ZOLT/src/io/assimp/internal/ObjVertexColors.h"
#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/assimp/internal/PlyCheckBeside.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/assimp/internal/WorkBeside.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/internal/ModelFolder.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/ImportInWorker.h"
#include "ZOLT/src/io/worker/host/ModelTextures.h"

namespace zolt {

namespace {

// Run only after CheckSceneBeforeProcessing: these steps index vertices and meshes by the numbers the
// file gave. Assimp's own validation step is not used, since it refuses meshes without faces (point clouds).
// Smooth normals and vertex joining follow in our own code (JoinAndSmooth): Assimp's steps search space
// around every vertex and cost many times the reading itself on large scans.
constexpr unsigned int POST_PROCESSING = aiProcess_Triangulate | aiProcess_OptimizeMeshes;

// Meshes of at least this many faces have their triangles gathered on a thread of their own while their
// points are converted: both walk memory far larger than the caches.
constexpr unsigned int FACES_GATHERED_BESIDE = 1u << 16;

std::string InvalidIndexMessage(const std::string& what, std::size_t count, std::size_t index)
{
    // With nothing stored the maximum wraps around, as the unsigned count minus one does.
    return "Invalid " + what + " index: max available index is " +
           std::to_string(static_cast<std::uint64_t>(count) - 1u) + ", received " +
           std::to_string(static_cast<std::uint64_t>(index));
}

template <typename Entry>
std::vector<std::string> NamesOf(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
}

// Normals first, as they are generated for the vertices the file gave; joining then merges the vertices
// that normals, uvs and the other attributes no longer tell apart.
// Assimp's reading of the model, behind the check beside it when there is one: what Assimp read counts
// only once the check passed the whole file, and a text whose short entries the check filled is read once
// more, filled.
bool ReadBesideCheck(Assimp::Importer& importer, ai_utils::ModelFileSystem& files, const std::string& path,
                     ai_utils::PlyCheckBeside* beside, std::vector<char>& filled_text, std::string& problem)
{
    bool read = false;
    try {
        read = importer.ReadFile(path, 0) != nullptr;
    } catch (const std::exception&) {
        // Thrown out of its file detection, which reads the file's start outside Assimp's own catching.
    }
    if (beside == nullptr) return read;
    problem = beside->Outcome(filled_text);
    if (!problem.empty()) return false;
    if (filled_text.empty()) return read;
    files.ReadModelBehind(nullptr);
    files.ServeModelAs(&filled_text);
    return importer.ReadFile(path, 0) != nullptr;
}

void JoinAndSmooth(aiScene& scene)
{
    ai_utils::VertexJoiner joiner;
    for (unsigned int i = 0; scene.mMeshes != nullptr && i < scene.mNumMeshes; ++i) {
        if (scene.mMeshes[i] != nullptr) joiner.SmoothAndJoin(*scene.mMeshes[i]);
    }
}

// The scene lets go of the index arrays of its faces, which stay allocated until the process ends.
void LeaveFaceIndices(aiScene& scene)
{
    for (unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
        aiMesh* mesh = scene.mMeshes[m];
        for (unsigned int f = 0; mesh != nullptr && mesh->mFaces != nullptr && f < mesh->mNumFaces; ++f) {
            mesh->mFaces[f].mIndices = nullptr;
        }
    }
}

// A plain binary PLY file as our own reader gives it from the open model; null for every other file.
ai_utils::BinaryPlyScene ReadOwnBinaryPly(const zolt::worker::ModelFile& model)
{
    if (model.Descriptor() < 0) return nullptr;
    try {
        return ai_utils::ReadBinaryPly(
            zolt::io::MappedFile(model.Descriptor(), static_cast<std::uint64_t>(model.Status().st_size)));
    } catch (const std::exception&) {
        // Out of memory, say: the worker reads it then, and says what happened.
        return nullptr;
    }
}

}  // namespace

struct AssimpImporter::Private {
    bool loaded = false;
    float import_scale = 1.0f;
    // What the name of the last path says (its extension text and type), and its directory.
    std::string extension;
    bool named_extension = false;
    std::optional<file_types::Type> type;
    std::string directory;
    ai_utils::ImportedParts parts;

    Private() = default;
    // A fresh record for the path: its directory (the text before its last separator, "./" without one)
    // and what its name says.
    Private(const std::string& path, const zolt::worker::ModelName& name)
        : extension(name.extension),
          named_extension(name.has_extension),
          type(name.type),
          directory(zolt::worker::ModelDirectory(path))
    {
    }

    // The skeletons of the scene, and per skeleton the bone frames its import turned.
    std::vector<ai_utils::BoneTurns> ImportSkeletons(const aiScene& scene);
    // The actions of the scene, carried into the turned bone frames.
    void ImportAnimations(const aiScene& scene, const std::vector<ai_utils::BoneTurns>& turns);

    bool IsOfType(file_types::Type wanted) const { return type == wanted; }
};

AssimpImporter::AssimpImporter() : private_(std::make_unique<Private>()) {}

AssimpImporter::AssimpImporter(const std::string& path) : AssimpImporter()
{
    if (!LoadFile(path)) ulog::Fail("Can not open file \"" + path + "\"", "zolt::AssimpImporter");
}

AssimpImporter::~AssimpImporter() = default;

void AssimpImporter::StartLoad(const std::string& path, const zolt::worker::ModelName& name)
{
    private_ = std::make_unique<Private>(path, name);
}

bool AssimpImporter::Accepted(const std::string& path) const
{
    const Private& record = *private_;
    const bool accepted = std::any_of(file_types::ASSIMP_IMPORT_TYPES.begin(), file_types::ASSIMP_IMPORT_TYPES.end(),
                                      [&](file_types::Type type) { return record.IsOfType(type); });
    if (accepted) return true;
    if (record.named_extension) {
        ulog::Fail("File extension " + record.extension + " is not supported", "AssimpImporter::LoadFile");
    } else {
        // A name without any extension: the whole path would stand in its place.
        std::string types;
        for (file_types::Type type : file_types::ASSIMP_IMPORT_TYPES) {
            types += (types.empty() ? "." : ", .") + file_types::GetExtension(type);
        }
        ulog::Fail("'" + path + "' has no file type the importer reads (" + types + ")", "AssimpImporter::LoadFile");
    }
    return false;
}

bool AssimpImporter::LoadFile(const std::string& path)
{
    const zolt::worker::ModelFile model(path);
    return LoadFile(path, model);
}

bool AssimpImporter::LoadFile(const std::string& path, const zolt::worker::ModelFile& model)
{
    StartLoad(path, model.Name());
    // The one look at the name decides, so that a file swapped meanwhile is never named for what it is not.
    if (model.Descriptor() < 0) {
        // A missing file is said by whoever named it; what is there but cannot be opened or holds no model,
        // here, with the system's reason.
        const std::string caller = "AssimpImporter::LoadFile";
        if (model.FoundKind() != 0) {
            ulog::Fail("File \"" + path + "\" cannot be loaded: " + model.Problem() + ", not a model file.", caller);
        } else if (model.Error() != ENOENT && model.Error() != ENOTDIR) {
            ulog::Fail("File \"" + path + "\" cannot be loaded: it cannot be opened: " + model.Problem() + ".", caller);
        }
        return false;
    }
    if (!Accepted(path)) return false;
    // Opened once: our own reader, safe to run here, maps this very file, or the worker is handed it to
    // read whatever Assimp reads.
    ai_utils::BinaryPlyScene own_read = private_->IsOfType(file_types::Type::PLY) ? ReadOwnBinaryPly(model) : nullptr;
    if (own_read == nullptr) {
        if (!ImportInWorker(path, model)) return false;
    } else if (!(private_->loaded = AiImport(path, std::move(own_read)))) {
        return false;
    }
    // The texture files the model names are pictures from outside too: decoded in picture workers that
    // never saw the model, opened from the model's folder as this process found it.
    zolt::worker::DecodeTextureFiles(private_->parts, model);
    return true;
}

bool AssimpImporter::LoadFileInProcess(const std::string& path, SceneRelease release)
{
    return LoadFileInProcess(path, zolt::worker::ModelName(path), release);
}

bool AssimpImporter::LoadFileInProcess(const std::string& path, const zolt::worker::ModelName& name,
                                       SceneRelease release)
{
    StartLoad(path, name);
    // The model the host handed the worker is a regular file: the host looked at the very descriptor.
    // Elsewhere one look decides, so that a file swapped meanwhile is never named for what it is not.
    struct stat info {};
    if (!zolt::worker::ModelFolder::IsHanded(path) && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        if (info.st_mode != 0) {
            ulog::Fail("File \"" + path + "\" cannot be loaded: it is " + zolt::worker::KindOfFile(info.st_mode) +
                           ", not a model file.",
                       "AssimpImporter::LoadFile");
        }
        return false;
    }
    if (!Accepted(path)) return false;
    private_->loaded = AiImport(path, nullptr, release);
    return private_->loaded;
}

bool AssimpImporter::ImportInWorker(const std::string& path, const zolt::worker::ModelFile& model)
{
    Private& record = *private_;
    record.loaded = zolt::worker::ImportInWorker(path, model, record.parts);
    return record.loaded;
}

bool AssimpImporter::LoadScene(const aiScene& scene, const std::string& path)
{
    StartLoad(path, zolt::worker::ModelName(path));
    return TakeScene(scene, path);
}

bool AssimpImporter::TakeScene(const aiScene& scene, const std::string& path)
{
    // What the conversion says about single parts of the file waits for the outcome.
    ai_utils::HeldMessages held;
    try {
        ConvertScene(scene);
    } catch (const std::exception& error) {
        // Out of memory for a huge mesh, for instance: nothing half-converted stays behind.
        held.Release(false);
        ulog::Fail("File \"" + path + "\" cannot be converted: " + error.what(), "AssimpImporter::AiImport");
        private_->parts = ai_utils::ImportedParts();
        return false;
    }
    held.Release(true);
    private_->loaded = true;
    return true;
}

bool AssimpImporter::IsLoaded() const { return private_->loaded; }

const ai_utils::ImportedParts& AssimpImporter::GetImportedParts() const { return private_->parts; }

void AssimpImporter::WarmUp()
{
    static const char QUAD[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                               "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(QUAD, sizeof QUAD - 1, POST_PROCESSING, "obj");
    if (scene != nullptr) LoadScene(*scene, "warm-up.obj");
    private_ = std::make_unique<Private>();
}

void AssimpImporter::SetImportedParts(ai_utils::ImportedParts parts, const std::string& path)
{
    StartLoad(path, zolt::worker::ModelName(path));
    private_->parts = std::move(parts);
    private_->loaded = true;
}

bool AssimpImporter::AiImport(const std::string& path, ai_utils::BinaryPlyScene own_read, SceneRelease release)
{
    // The scene lives only while it is converted; nothing reads it afterwards.
    // A PLY text that the checks completed with zeros, which Assimp reads in place of the file.
    std::vector<char> filled_text;
    // A PLY text's check, which Assimp reads behind; it outlives the importer's streams.
    std::unique_ptr<ai_utils::PlyCheckBeside> beside;
    auto importer = std::make_unique<Assimp::Importer>();
    auto* file_system = new ai_utils::ModelFileSystem(path);
    importer->SetIOHandler(file_system);
    importer->SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Without this Assimp makes up a mesh of bone shapes for a file that holds only a skeleton (BVH), which
    // would stand still beside the skeleton while it moves.
    importer->SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    // Plain binary PLY files come from our own reader; the rest is read and processed by Assimp, then
    // taken over from it so that our own steps may change it.
    std::unique_ptr<aiScene> processed;
    aiScene* scene = nullptr;
    std::string problem;
    try {
        if (own_read == nullptr) problem = ai_utils::ReadOwnOrCheck(path, private_->type, own_read, filled_text, &beside);
        // An OBJ of vertices with colours and without is read with their numbers in place of colours, which
        // are set from them after (ObjVertexColors).
        ai_utils::ObjVertexColors obj_colors;
        if (problem.empty() && private_->IsOfType(file_types::Type::OBJ)) {
            const zolt::io::MappedFile text(path);
            obj_colors = ai_utils::NumberObjVertices(text.Data(), text.Size());
            filled_text = std::move(obj_colors.numbered_text);
        }
        if (!filled_text.empty()) file_system->ServeModelAs(&filled_text);
        if (beside != nullptr) file_system->ReadModelBehind(&beside->Passed());
        if (own_read != nullptr) {
            scene = own_read.get();
        } else if (problem.empty() && ReadBesideCheck(*importer, *file_system, path, beside.get(), filled_text, problem)) {
            problem = ai_utils::CheckSceneBeforeProcessing(*importer->GetScene());
            if (problem.empty() && importer->ApplyPostProcessing(POST_PROCESSING) != nullptr) {
                processed.reset(importer->GetOrphanedScene());
                scene = processed.get();
            }
        }
        // Assimp keeps of an OBJ object only what its faces name: loose vertices come from our own reading.
        if (own_read == nullptr && problem.empty() && private_->IsOfType(file_types::Type::OBJ)) {
            if (processed != nullptr) ai_utils::SetObjVertexColors(*processed, obj_colors, path);
            problem = ai_utils::AddObjPointObjects(path, processed);
            scene = problem.empty() ? processed.get() : nullptr;
        }
        if (scene != nullptr) JoinAndSmooth(*scene);
        // Assimp drops the paths it cannot hold from the materials it reads there, unseen by our conversion.
        if (scene != nullptr && private_->IsOfType(file_types::Type::OBJ)) {
            for (const auto& library : file_system->TextsReadBeside()) {
                ai_utils::WarnOfOverlongTexturePaths(library.second);
            }
        }
    } catch (const std::exception&) {
        scene = nullptr;
    }
    if (!problem.empty()) ulog::Fail("File \"" + path + "\" is refused: " + problem + ".", "AssimpImporter::AiImport");
    if (scene == nullptr) {
        ulog::Fail("File \"" + path + "\" cannot be loaded.", "AssimpImporter::AiImport");
        // Assimp has nothing to say when it never read the file (a refusal) or when our own steps failed.
        const std::string assimp_error = importer->GetErrorString();
        if (problem.empty() && !assimp_error.empty()) ulog::Fail("Assimp: " + assimp_error, "AssimpImporter::AiImport");
        return false;
    }
    // Assimp's readers keep what they read (the file's text, a BVH's channels) until the importer goes.
    // Going now, it leaves that memory for the conversion, which would otherwise touch fresh pages.
    importer.reset();
    const bool converted = TakeScene(*scene, path);
    if (release == SceneRelease::LeavingFaceIndices && processed != nullptr) LeaveFaceIndices(*processed);
    return converted;
}

void AssimpImporter::ConvertScene(const aiScene& scene)
{
    Private& record = *private_;
    ai_utils::ImportedParts& parts = record.parts;
    if (record.IsOfType(file_types::Type::FBX)) record.import_scale = 0.01f;
    const glm::mat4 scaling = glm::scale(glm::mat4(1.0f), glm::vec3(record.import_scale));

    std::vector<ai_utils::MeshNode> mesh_nodes;
    ai_utils::CollectMeshNodes(scene.mRootNode, scene.mMeshes != nullptr ? scene.mNumMeshes : 0, mesh_nodes);
    const auto surfaces = std::count_if(mesh_nodes.begin(), mesh_nodes.end(), [&](const ai_utils::MeshNode& node) {
        return scene.mMeshes[node.mesh_index] != nullptr && ai_utils::HasSurfaceFaces(*scene.mMeshes[node.mesh_index]);
    });
    parts.meshes.Reserve(static_cast<std::size_t>(surfaces));
    parts.point_clouds.reserve(mesh_nodes.size() - static_cast<std::size_t>(surfaces));
    const ai_utils::BoneNodeWorlds bone_worlds = ai_utils::CollectBoneNodeWorlds(scene);
    // An FBX skin gives the mesh's place in the scene itself: its offsets hold the mesh's bind-time transform.
    const bool collada = record.IsOfType(file_types::Type::DAE);
    for (const ai_utils::MeshNode& mesh_node : mesh_nodes) {
        const aiMesh* ai_mesh = scene.mMeshes[mesh_node.mesh_index];
        if (ai_mesh == nullptr) continue;
        const glm::mat4 transformation = scaling * mesh_node.world;
        const glm::mat4 skin_placement =
            collada && ai_mesh->mNumBones > 0 ? scaling * ai_utils::ColladaSkinSpace(mesh_node, *scene.mRootNode) : scaling;
        if (ai_utils::HasSurfaceFaces(*ai_mesh)) {
            Mesh mesh;
            mesh.points = std::make_shared<PointCloud>();
            mesh.triangulation = std::make_shared<Triangulation>();
            // A large mesh's triangles are gathered beside its points; what each says comes in this order.
            std::vector<glm::uvec3>& triangles = mesh.triangulation->GetFaces();
            ai_utils::DroppedFaces dropped;
            std::optional<ai_utils::WorkBeside> gathering;
            // A mirrored part's points come mirrored: its triangles turn round with them to keep facing out.
            const bool reversed = ai_utils::PlacedInsideOut(*ai_mesh, bone_worlds, transformation, skin_placement);
            if (ai_mesh->mNumFaces >= FACES_GATHERED_BESIDE) {
                gathering.emplace([&] { dropped = ai_utils::CollectTriangles(*ai_mesh, triangles, reversed); });
            }
            ai_utils::ImportPoints(*ai_mesh, transformation, *mesh.points);
            ai_utils::PlaceSkinnedVertices(*ai_mesh, bone_worlds, skin_placement, *mesh.points);
            if (gathering) gathering->Wait();
            else dropped = ai_utils::CollectTriangles(*ai_mesh, triangles, reversed);
            ai_utils::ReportDroppedFaces(*ai_mesh, dropped);
            parts.meshes.Add(ai_mesh->mName.C_Str(), ai_mesh->mMaterialIndex, std::move(mesh));
        } else {
            parts.point_clouds.push_back({ai_mesh->mName.C_Str(), ai_mesh->mMaterialIndex, PointCloud()});
            ai_utils::ImportPoints(*ai_mesh, transformation, parts.point_clouds.back().cloud);
            ai_utils::PlaceSkinnedVertices(*ai_mesh, bone_worlds, skin_placement, parts.point_clouds.back().cloud);
        }
    }

    const unsigned int material_count = scene.mMaterials != nullptr ? scene.mNumMaterials : 0;
    parts.materials.resize(material_count);
    parts.material_pictures.resize(material_count);
    ai_utils::TextureSources textures(record.directory, &scene, parts.pictures);
    for (unsigned int i = 0; i < material_count; ++i) {
        if (scene.mMaterials[i] != nullptr) {
            ai_utils::ImportMaterial(*scene.mMaterials[i], textures, parts.materials[i], parts.material_pictures[i]);
        }
    }
    for (std::size_t i = 0; i < parts.meshes.Size(); ++i) {
        const std::uint32_t material_index = parts.meshes.MaterialIndexOf(i);
        if (material_index >= material_count) {
            ai_utils::ReportWarning("Object \"" + std::string(parts.meshes.NameOf(i)) + "\" names material " +
                                        std::to_string(material_index) + ", but the file holds " +
                                        std::to_string(material_count) + " materials. A default material is used.",
                                    "AssimpImporter::AiImport");
        }
    }

    const std::vector<ai_utils::BoneTurns> turns = record.ImportSkeletons(scene);
    record.ImportAnimations(scene, turns);
}

std::vector<ai_utils::BoneTurns> AssimpImporter::Private::ImportSkeletons(const aiScene& scene)
{
    const aiNode* root = scene.mRootNode;
    if (root == nullptr) return {};
    // Skeleton nodes with their world transforms: a BVH file is one skeleton, its root node; elsewhere
    // every direct child of the root that looks like one.
    std::vector<std::pair<const aiNode*, glm::mat4>> skeleton_nodes;
    const glm::mat4 root_world = ai_utils::ToGlm(root->mTransformation);
    if (IsOfType(file_types::Type::BVH)) {
        skeleton_nodes.emplace_back(root, root_world);
    } else {
        for (unsigned int i = 0; root->mChildren != nullptr && i < root->mNumChildren; ++i) {
            const aiNode* child = root->mChildren[i];
            if (child != nullptr && ai_utils::IsSkeletonNode(*child)) {
                skeleton_nodes.emplace_back(child, root_world * ai_utils::ToGlm(child->mTransformation));
            }
        }
    }

    const glm::mat4 scaling = glm::scale(glm::mat4(1.0f), glm::vec3(import_scale));
    const std::unordered_set<std::string> unturnable = ai_utils::UnevenlyScaledNodes(scene);
    const std::unordered_set<std::string> named_joints = ai_utils::NamedJoints(scene);
    std::vector<ai_utils::BoneTurns> turns(skeleton_nodes.size());
    parts.skeletons.reserve(skeleton_nodes.size());
    for (const auto& [node, world] : skeleton_nodes) {
        parts.skeletons.emplace_back();
        Skeleton& skeleton = *parts.skeletons.back().Built();
        skeleton.SetName(node->mName.C_Str());
        skeleton.root_transform_.Set(scaling * world);
        for (unsigned int i = 0; node->mChildren != nullptr && i < node->mNumChildren; ++i) {
            if (node->mChildren[i] != nullptr) {
                ai_utils::AddBones(*node->mChildren[i], true, 0.0f, unturnable, skeleton,
                                   turns[parts.skeletons.size() - 1], named_joints);
            }
        }
        skeleton.ApplyCurrentPoseAsBindpose();
    }
    return turns;
}

void AssimpImporter::Private::ImportAnimations(const aiScene& scene, const std::vector<ai_utils::BoneTurns>& turns)
{
    for (unsigned int i = 0; scene.mAnimations != nullptr && i < scene.mNumAnimations; ++i) {
        if (scene.mAnimations[i] == nullptr) continue;
        const ai_utils::AiAction ai_action(*scene.mAnimations[i]);
        for (std::size_t s = 0; s < parts.skeletons.size(); ++s) {
            const Skeleton& skeleton = *parts.skeletons[s].Built();
            if (!ai_action.AppliesTo(skeleton.GetName())) continue;
            SkeletonAction action;
            ai_action.FillSkeletonAction(skeleton, import_scale, action, turns[s]);
            if (!action.IsEmpty()) parts.actions.emplace_back(std::move(action));
        }
    }
}

std::size_t AssimpImporter::GetMeshCount() const { return private_->parts.meshes.Size(); }

bool AssimpImporter::GetMesh(Mesh& mesh, std::size_t index) const
{
    const Private& record = *private_;
    if (index >= record.parts.meshes.Size()) {
        ulog::Fail(InvalidIndexMessage("mesh", record.parts.meshes.Size(), index), "zolt::AssimpImporter::GetMesh");
        return false;
    }
    zolt::Mesh built = record.parts.meshes.Build(index);
    mesh.points = std::move(built.points);
    mesh.triangulation = std::move(built.triangulation);
    // A material index the file does not back (reported at load) gets the default material.
    const std::uint32_t material_index = record.parts.meshes.MaterialIndexOf(index);
    mesh.material = material_index < record.parts.materials.size()
                        ? std::make_shared<MaterialModel>(record.parts.MaterialOf(material_index))
                        : std::make_shared<MaterialModel>();
    return true;
}

bool AssimpImporter::GetMeshPoints(PointCloud& cloud, std::size_t index) const
{
    const Private& record = *private_;
    if (index >= record.parts.meshes.Size()) {
        ulog::Fail(InvalidIndexMessage("mesh", record.parts.meshes.Size(), index),
                   "zolt::AssimpImporter::GetMeshPoints");
        return false;
    }
    cloud = record.parts.meshes.BuildPoints(index);
    return true;
}

std::vector<std::string> AssimpImporter::GetMeshNames() const { return private_->parts.meshes.Names(); }

std::size_t AssimpImporter::GetPointCloudCount() const { return private_->parts.point_clouds.size(); }

bool AssimpImporter::GetPointCloud(PointCloud& cloud, std::size_t index) const
{
    const Private& record = *private_;
    if (index >= record.parts.point_clouds.size()) {
        ulog::Fail(InvalidIndexMessage("point cloud", record.parts.point_clouds.size(), index),
                   "zolt::AssimpImporter::GetPointCloud");
        return false;
    }
    cloud = record.parts.point_clouds[index].cloud;
    return true;
}

std::vector<std::string> AssimpImporter::GetPointCloudNames() const { return NamesOf(private_->parts.point_clouds); }

std::size_t AssimpImporter::GetSkeletonCount() const { return private_->parts.skeletons.size(); }

std::vector<std::string> AssimpImporter::GetSkeletonNames() const
{
    std::vector<std::string> names;
    names.reserve(private_->parts.skeletons.size());
    for (const ai_utils::ImportedSkeleton& skeleton : private_->parts.skeletons) names.push_back(skeleton.GetName());
    return names;
}

bool AssimpImporter::GetSkeleton(Skeleton& skeleton, std::size_t index) const
{
    if (index >= private_->parts.skeletons.size()) return false;
    private_->parts.skeletons[index].CopyTo(skeleton);
    return true;
}

bool AssimpImporter::GetSkeletonByName(const std::string& name, Skeleton& skeleton) const
{
    for (const ai_utils::ImportedSkeleton& stored : private_->parts.skeletons) {
        if (stored.GetName() == name) {
            stored.CopyTo(skeleton);
            return true;
        }
    }
    return false;
}

bool AssimpImporter::GetAllSkeletonActions(std::vector<SkeletonAction>& out) const
{
    out.clear();
    out.resize(private_->parts.actions.size());
    for (std::size_t i = 0; i < out.size(); ++i) private_->parts.actions[i].CopyTo(out[i]);
    return !out.empty();
}

bool AssimpImporter::GetAllSkeletonActions(const std::string& skeleton_name, std::vector<SkeletonAction>& out) const
{
    out.reserve(out.size() + private_->parts.actions.size());
    for (const ai_utils::ImportedAction& action : private_->parts.actions) {
        if (action.GetSkeletonName() != skeleton_name) continue;
        out.emplace_back();
        action.CopyTo(out.back());
    }
    out.shrink_to_fit();
    return !out.empty();
}

bool AssimpImporter::GetSkeletonActionByName(const std::string& skeleton_name, const std::string& action_name,
                                             SkeletonAction& action) const
{
    for (const ai_utils::ImportedAction& stored : private_->parts.actions) {
        if (stored.GetSkeletonName() == skeleton_name && stored.GetName() == action_name) {
            stored.CopyTo(action);
            return true;
        }
    }
    return false;
}

}  // namespace zolt
