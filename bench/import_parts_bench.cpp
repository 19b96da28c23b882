// Reading a COLLADA file of thousands of one-triangle parts through zolt::Importer, without a window:
// the whole read (LoadFile) and the hand-out of every mesh (GetMesh), against one part holding the same
// triangles and against Assimp's reader alone on the same file, which is the floor our own steps add to.
// Also the heap that the meshes keep per part. Arguments: parts, triangles.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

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

// Triangle i of a square grid of `count` triangles, as positions and indices starting at `first`.
void AddTriangle(int i, int count, std::size_t first, std::string& positions, std::string& indices)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float x = static_cast<float>(i % side), y = static_cast<float>(i / side);
    const float corners[3][2] = {{x, y}, {x + 0.8f, y}, {x, y + 0.8f}};
    for (const auto& corner : corners) {
        positions += std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " 0 ";
    }
    for (std::size_t corner = 0; corner < 3; ++corner) indices += std::to_string(first + corner) + " ";
}

std::string Geometry(int id, int vertices, int triangles, const std::string& positions, const std::string& indices)
{
    const std::string g = "g" + std::to_string(id);
    return "<geometry id=\"" + g + "\"><mesh><source id=\"" + g + "p\"><float_array id=\"" + g + "a\" count=\"" +
           std::to_string(3 * vertices) + "\">" + positions + "</float_array><technique_common><accessor source=\"#" + g +
           "a\" count=\"" + std::to_string(vertices) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/></accessor></technique_common></source><vertices id=\"" + g +
           "v\"><input semantic=\"POSITION\" source=\"#" + g + "p\"/></vertices><triangles count=\"" +
           std::to_string(triangles) + "\"><input semantic=\"VERTEX\" source=\"#" + g + "v\" offset=\"0\"/><p>" +
           indices + "</p></triangles></mesh></geometry>";
}

// The triangles as `parts` meshes in as many nodes, split as evenly as they go.
std::string WriteFile(int parts, int triangles)
{
    const std::string path = Folder() + "parts" + std::to_string(parts) + "_of_" + std::to_string(triangles) + ".dae";
    if (std::filesystem::exists(path)) return path;
    std::string geometries, nodes, positions, indices;
    int part = 0, in_part = 0;
    for (int i = 0; i < triangles; ++i) {
        AddTriangle(i, triangles, static_cast<std::size_t>(3 * in_part), positions, indices);
        ++in_part;
        const int last = static_cast<int>(static_cast<long long>(part + 1) * triangles / parts) - 1;
        if (i == last) {
            geometries += Geometry(part, 3 * in_part, in_part, positions, indices);
            nodes += "<node id=\"n" + std::to_string(part) + "\"><instance_geometry url=\"#g" + std::to_string(part) +
                     "\"/></node>";
            positions.clear();
            indices.clear();
            ++part;
            in_part = 0;
        }
    }
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"><asset><up_axis>Y_UP"
                           "</up_axis></asset><library_geometries>"
                        << geometries << "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" << nodes
                        << "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene>"
                           "</COLLADA>";
    return path;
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
    const std::string path = WriteFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    const std::string path = WriteFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    const std::string path = WriteFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    const std::string path = WriteFile(parts, static_cast<int>(state.range(1)));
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
