// Reading a COLLADA file of thousands of one-triangle parts through zolt::Importer, without a window:
// the whole read (LoadFile) and the hand-out of every mesh (GetMesh), against one part holding the same
// triangles and against Assimp's reader alone on the same file, which is the floor our own steps add to.
// Also the heap that the meshes keep per part. Arguments: parts, triangles.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ManyPartsFile.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/Importer.h"

namespace {

const std::vector<std::pair<int, int>> CASES = {{1, 5000}, {5000, 5000}, {1, 20000}, {20000, 20000}};

std::string Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("zolt_import_parts_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

// Seconds per part, printed with an SI prefix (u for microseconds).
void SetPerPart(benchmark::State& state)
{
    state.counters["per_part"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Assimp's reader with the post-processing the importer asks of it: the part of a read that is not ours.
void BM_AssimpReadFile(benchmark::State& state)
{
    const std::string path = bench::WriteManyPartsFile(Folder(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Assimp::Importer importer;
        importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
        importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
        constexpr unsigned int steps = aiProcess_Triangulate | aiProcess_OptimizeMeshes;
        if (importer.ReadFile(path, 0) == nullptr || importer.ApplyPostProcessing(steps) == nullptr) {
            state.SkipWithError("Assimp cannot read the file");
            return;
        }
        benchmark::DoNotOptimize(importer.GetScene());
    }
    SetPerPart(state);
}

void BM_ImporterLoadFile(benchmark::State& state)
{
    const std::string path = bench::WriteManyPartsFile(Folder(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        zolt::Importer importer;
        if (!importer.LoadFile(path)) {
            state.SkipWithError("the file cannot be read");
            return;
        }
        benchmark::DoNotOptimize(importer.GetMeshCount());
    }
    SetPerPart(state);
}

// Every mesh handed out, as a host takes them after the read.
void BM_ImporterGetMesh(benchmark::State& state)
{
    const std::string path = bench::WriteManyPartsFile(Folder(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    zolt::Importer importer;
    if (!importer.LoadFile(path)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    std::vector<zolt::Mesh> meshes(importer.GetMeshCount());
    for (auto _ : state) {
        for (std::size_t i = 0; i < meshes.size(); ++i) importer.GetMesh(meshes[i], i);
        benchmark::DoNotOptimize(meshes.data());
    }
    SetPerPart(state);
}

// Bytes the allocator hands out at the moment.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The heap that the meshes of a read keep once the importer is gone, as a host holds them: per part, the
// vertex cloud, faces and material of a one-triangle mesh.
void BM_MeshesKept(benchmark::State& state)
{
    const int parts = static_cast<int>(state.range(0));
    const std::string path = bench::WriteManyPartsFile(Folder(), parts, static_cast<int>(state.range(1)));
    double kept = 0.0;
    for (auto _ : state) {
        const double before = HeapBytes();
        std::vector<zolt::Mesh> meshes;
        {
            zolt::Importer importer;
            if (!importer.LoadFile(path)) {
                state.SkipWithError("the file cannot be read");
                return;
            }
            meshes = importer.GetAllMeshes();
        }
        kept = HeapBytes() - before;
        benchmark::DoNotOptimize(meshes.data());
    }
    state.counters["kept_bytes_per_part"] = kept / parts;
    SetPerPart(state);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& [parts, triangles] : CASES) {
        for (const auto& [name, function] :
             {std::pair{"BM_AssimpReadFile", BM_AssimpReadFile}, std::pair{"BM_ImporterLoadFile", BM_ImporterLoadFile},
              std::pair{"BM_ImporterGetMesh", BM_ImporterGetMesh}, std::pair{"BM_MeshesKept", BM_MeshesKept}}) {
            benchmark::RegisterBenchmark(name, function)
                ->Args({parts, triangles})
                ->ArgNames({"parts", "triangles"})
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
