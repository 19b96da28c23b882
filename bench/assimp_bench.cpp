// Importing a 10^6-vertex binary PLY mesh and a 10^6-point PLY cloud through zolt::Importer, against
// Assimp's own aiImportFile of the same files (with the same post-processing, and reading only), against
// Open3D's reader when it is installed, and against reading the same data from ".zolt" block files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#ifdef ZOLT_BENCH_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/PointCloudIO.h>
#include <open3d/io/TriangleMeshIO.h>
#endif

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"
#include "GridMeshData.h"

namespace {

// Times how long several readers need to bring the same generated grid back from disk. GetFiles
// builds the grid on its first call and writes it as a mesh and as a cloud, each in two formats;
// the static it returns deletes them again at exit. The BM_ functions are thin wrappers that pair
// one of these files with one reader loop, and each loop opens, reads and frees everything once
// per iteration, so rows for the same file can be compared directly.
constexpr std::uint32_t SIDE = 1000;  // SIDE * SIDE vertices

// AssimpOwn alone passes these flags, while AssimpReadOnly passes 0, so the gap between their rows
// is the price of these steps.
const unsigned int kFlags = aiProcess_ValidateDataStructure | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                            aiProcess_GenSmoothNormals | aiProcess_OptimizeMeshes;

std::string Path(const std::string& name) { return bench::ScratchPath("zolt_assimp_bench_", name); }

// Point i lies at column i % SIDE and row i / SIDE: i = 2500 gives (500, 2, 0). The faces from
// bench::GridFaces(SIDE) index into this order, so the two must change together.
zolt::PointCloud MakeGrid()
{
    zolt::PointCloud cloud;
    cloud.Resize(SIDE * SIDE);
    cloud.AddNormals();
    for (std::uint32_t i = 0; i < SIDE * SIDE; ++i) {
        cloud.GetPositions()[i] = glm::vec3(static_cast<float>(i % SIDE), static_cast<float>(i / SIDE), 0.0f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    return cloud;
}

// Writes the four files once per run.
struct Files {
    std::string mesh_ply = Path("mesh.ply");
    std::string mesh_zolt = Path("mesh.zolt");
    std::string cloud_ply = Path("cloud.ply");
    std::string cloud_zolt = Path("cloud.zolt");

    Files()
    {
        zolt::Mesh mesh;
        mesh.points = std::make_shared<zolt::PointCloud>(MakeGrid());
        mesh.triangulation = std::make_shared<zolt::Triangulation>();
        mesh.triangulation->SetFaces(bench::GridFaces(SIDE));
        // One exporter saves twice and only the path differs, so the file ending is what selects
        // PLY or block format.
        zolt::Exporter meshes;
        meshes.AddMesh(mesh);
        meshes.SaveToFile(mesh_ply);
        meshes.SaveToFile(mesh_zolt);
        zolt::Exporter clouds;
        clouds.AddPointCloud(*mesh.points);
        clouds.SaveToFile(cloud_ply);
        clouds.SaveToFile(cloud_zolt);
    }
    // Deletes the whole directory around mesh_ply, not just the four files, so Path must keep
    // pointing into a directory that holds nothing else worth keeping.
    ~Files() { std::filesystem::remove_all(std::filesystem::path(mesh_ply).parent_path()); }
};

// The static is built on the first call and destroyed at normal program exit, which is what
// triggers the clean-up in ~Files.
const Files& GetFiles()
{
    static const Files files;
    return files;
}

void ImporterMesh(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // Importer and mesh are both created inside the loop, so opening, conversion, allocation
        // and release all count, whichever call does the reading.
        zolt::Importer importer(path);
        zolt::Mesh mesh;
        benchmark::DoNotOptimize(importer.GetMesh(mesh, 0));
    }
}

void ImporterCloud(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        zolt::Importer importer(path);
        zolt::PointCloud cloud;
        benchmark::DoNotOptimize(importer.GetPointCloud(cloud, 0));
    }
}

void AssimpOwn(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const aiScene* scene = aiImportFile(path.c_str(), kFlags);
        benchmark::DoNotOptimize(scene);
        // Released within the iteration; otherwise a full import would stay in memory for every
        // pass.
        aiReleaseImport(scene);
    }
}

// The floor for anything built on Assimp: its reader without post-processing.
void AssimpReadOnly(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const aiScene* scene = aiImportFile(path.c_str(), 0);
        benchmark::DoNotOptimize(scene);
        aiReleaseImport(scene);
    }
}

// GetFiles() is evaluated as an argument, before the loop inside ImporterMesh starts, so writing
// the files is not timed here.
void BM_MeshPly_Importer(benchmark::State& state) { ImporterMesh(state, GetFiles().mesh_ply); }
void BM_MeshPly_AssimpOwn(benchmark::State& state) { AssimpOwn(state, GetFiles().mesh_ply); }
void BM_MeshPly_AssimpReadOnly(benchmark::State& state) { AssimpReadOnly(state, GetFiles().mesh_ply); }
void BM_MeshZolt_Importer(benchmark::State& state) { ImporterMesh(state, GetFiles().mesh_zolt); }
void BM_CloudPly_Importer(benchmark::State& state) { ImporterCloud(state, GetFiles().cloud_ply); }
void BM_CloudPly_AssimpOwn(benchmark::State& state) { AssimpOwn(state, GetFiles().cloud_ply); }
void BM_CloudPly_AssimpReadOnly(benchmark::State& state) { AssimpReadOnly(state, GetFiles().cloud_ply); }
void BM_CloudZolt_Importer(benchmark::State& state) { ImporterCloud(state, GetFiles().cloud_zolt); }

BENCHMARK(BM_MeshPly_Importer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshPly_AssimpOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshPly_AssimpReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshZolt_Importer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudPly_Importer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudPly_AssimpOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudPly_AssimpReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudZolt_Importer)->Unit(benchmark::kMillisecond);

#ifdef ZOLT_BENCH_OPEN3D
void BM_MeshPly_Open3D(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh mesh per pass matches ImporterMesh, so allocation counts on both sides.
        open3d::geometry::TriangleMesh mesh;
        benchmark::DoNotOptimize(open3d::io::ReadTriangleMesh(GetFiles().mesh_ply, mesh));
    }
}

void BM_CloudPly_Open3D(benchmark::State& state)
{
    for (auto _ : state) {
        open3d::geometry::PointCloud cloud;
        benchmark::DoNotOptimize(open3d::io::ReadPointCloud(GetFiles().cloud_ply, cloud));
    }
}

BENCHMARK(BM_MeshPly_Open3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudPly_Open3D)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
