// Saving a grid mesh of SIDE x SIDE vertices (with normals) and the same points as a cloud through
// zolt::Exporter to every format Assimp writes for it, against Assimp's own exporter writing a scene of the
// same data into memory (the floor for anything built on it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/Exporter.h"
#include "GridMeshData.h"

namespace {

// Times the zolt exporter saving to disk and Assimp's exporter writing to a memory blob, both fed
// from one grid. GetMesh builds that grid once and keeps it for the whole program; ExportMesh and
// ExportCloud read it directly, while AssimpOwn first has AssimpScene copy it into Assimp's own
// structures, outside the timed loop. Files go to a scratch folder that is deleted when the
// program ends.
constexpr std::uint32_t SIDE = 300;

std::string Path(const std::string& name) { return bench::ScratchPath("zolt_export_bench_", name); }

// The files go with the program.
const struct RemovedAtExit {
    // Runs at static destruction, after main has returned, and deletes the parent folder with
    // everything in it, so nothing worth keeping belongs there.
    ~RemovedAtExit() { std::filesystem::remove_all(std::filesystem::path(Path("")).parent_path()); }
} removed_at_exit;

// A gently curved grid, so that facets and smooth normals differ.
zolt::PointCloud MakeGrid()
{
    zolt::PointCloud cloud;
    cloud.Resize(SIDE * SIDE);
    cloud.AddNormals();
    for (std::uint32_t i = 0; i < SIDE * SIDE; ++i) {
        // Points lie row by row: i = 301 gives x = 1, y = 1. The faces index the points in this
        // order.
        const float x = static_cast<float>(i % SIDE);
        const float y = static_cast<float>(i / SIDE);
        cloud.GetPositions()[i] = glm::vec3(x, y, 0.001f * x * y);
        // For z = 0.001xy the upward normal is (-dz/dx, -dz/dy, 1), so changing the height formula
        // means changing this line too.
        cloud.GetNormals()[i] = glm::normalize(glm::vec3(-0.001f * y, -0.001f * x, 1.0f));
    }
    return cloud;
}

const zolt::Mesh& GetMesh()
{
    // Built on the first call and constant afterwards, so the rows compare the same data and
    // references into it stay valid.
    static const zolt::Mesh mesh = [] {
        zolt::Mesh made;
        made.points = std::make_shared<zolt::PointCloud>(MakeGrid());
        made.triangulation = std::make_shared<zolt::Triangulation>();
        made.triangulation->SetFaces(bench::GridFaces(SIDE));
        made.material = std::make_shared<zolt::MaterialModel>();
        return made;
    }();
    return mesh;
}

void ExportMesh(benchmark::State& state, const std::string& extension)
{
    const std::string path = Path("mesh." + extension);
    for (auto _ : state) {
        // A new exporter per iteration starts with nothing added; its construction and destruction
        // count in the time.
        zolt::Exporter exporter;
        exporter.AddMesh(GetMesh());
        // The extension in the path is the only hint of the format that the exporter gets.
        benchmark::DoNotOptimize(exporter.SaveToFile(path));
    }
}

void ExportCloud(benchmark::State& state, const std::string& extension)
{
    const std::string path = Path("cloud." + extension);
    for (auto _ : state) {
        zolt::Exporter exporter;
        exporter.AddPointCloud(*GetMesh().points);
        benchmark::DoNotOptimize(exporter.SaveToFile(path));
    }
}

// The mesh, or its points with a face of one corner each, as one Assimp scene.
std::unique_ptr<aiScene> AssimpScene(bool triangles)
{
    const zolt::PointCloud& points = *GetMesh().points;
    auto scene = std::make_unique<aiScene>();
    // The scene's destructor frees nodes, materials, meshes and their arrays, so each must come
    // from new or new[] and none may be shared.
    scene->mRootNode = new aiNode();
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned int[1]{0};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
    auto* mesh = new aiMesh();
    mesh->mNumVertices = points.GetSize();
    mesh->mVertices = new aiVector3D[points.GetSize()];
    mesh->mNormals = new aiVector3D[points.GetSize()];
    for (std::uint32_t i = 0; i < points.GetSize(); ++i) {
        const glm::vec3 p = points.GetPositions()[i];
        const glm::vec3 n = points.GetNormals()[i];
        mesh->mVertices[i] = aiVector3D(p.x, p.y, p.z);
        mesh->mNormals[i] = aiVector3D(n.x, n.y, n.z);
    }
    const std::vector<glm::uvec3>& faces = GetMesh().triangulation->GetFaces();
    // As a cloud, each of the 90,000 points gets its own face.
    mesh->mNumFaces = triangles ? static_cast<unsigned int>(faces.size()) : points.GetSize();
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned int i = 0; i < mesh->mNumFaces; ++i) {
        mesh->mFaces[i].mNumIndices = triangles ? 3 : 1;
        mesh->mFaces[i].mIndices =
            triangles ? new unsigned int[3]{faces[i].x, faces[i].y, faces[i].z} : new unsigned int[1]{i};
    }
    // The flag must agree with the number of indices per face set above.
    mesh->mPrimitiveTypes = triangles ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POINT;
    scene->mNumMeshes = 1;
    // From here the scene owns the mesh.
    scene->mMeshes = new aiMesh*[1]{mesh};
    return scene;
}

void AssimpOwn(benchmark::State& state, const std::string& format_id, bool triangles)
{
    const std::unique_ptr<aiScene> scene = AssimpScene(triangles);
    for (auto _ : state) {
        Assimp::Exporter exporter;
        // The blob belongs to the exporter and goes with it at the end of the iteration. The 0u
        // asks for no extra post-processing.
        benchmark::DoNotOptimize(exporter.ExportToBlob(scene.get(), format_id, 0u, nullptr));
    }
}

}  // namespace

BENCHMARK_CAPTURE(ExportMesh, ply, std::string("ply"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssimpOwn, mesh_plyb, std::string("plyb"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportMesh, stl, std::string("stl"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssimpOwn, mesh_stl, std::string("stl"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportMesh, dae, std::string("dae"))->Unit(benchmark::kMillisecond);
// Assimp picks the writer by format id, not by extension: collada is its id for dae, and plyb for
// binary ply.
BENCHMARK_CAPTURE(AssimpOwn, mesh_collada, std::string("collada"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportMesh, obj, std::string("obj"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportMesh, fbx, std::string("fbx"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportCloud, ply, std::string("ply"))->Unit(benchmark::kMillisecond);
// False selects the faces of one corner, to match the ExportCloud row above.
BENCHMARK_CAPTURE(AssimpOwn, cloud_plyb, std::string("plyb"), false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
