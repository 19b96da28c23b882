// Opening a COLLADA file of thousands of one-triangle parts against one part holding the same triangles,
// as the viewer opens files: read through zolt::Importer, every mesh handed to the mesh module, shown
// always in one view, and the first frames drawn. Arguments: parts, triangles. Needs a display (Xvfb on
// machines without one).
//
// Each file is opened and closed once before it is timed: that first open pays what a process pays once
// (shader builds, the heap's first growth to the file's size, which in a virtual machine can cost more
// than the open itself) and is reported apart as first_open_ms. Memory: the growth of the allocated heap
// (the driver's buffers included) and of the resident size while the file is shown, and the resident
// size itself, which is the process's whole memory when the case runs alone (--benchmark_filter).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "NEVO/Nevo.h"
#include "NEVO/modules/MeshResource.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/Importer.h"

namespace {

// Benchmark arguments: the number of parts and the number of triangles they hold together.
const std::vector<std::pair<int, int>> CASES = {{1, 5000}, {5000, 5000}, {1, 20000}, {20000, 20000}};

std::string Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("nevo_many_parts_bench_" + std::to_string(getpid()));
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

std::string FileName(int parts, int triangles)
{
    return "parts" + std::to_string(parts) + "_of_" + std::to_string(triangles);
}

// The triangles as `parts` meshes in as many nodes, split as evenly as they go.
std::string WriteFile(int parts, int triangles)
{
    const std::string path = Folder() + FileName(parts, triangles) + ".dae";
    std::string geometries, nodes, positions, indices;
    int part = 0, inPart = 0;
    for (int i = 0; i < triangles; ++i) {
        AddTriangle(i, triangles, static_cast<std::size_t>(3 * inPart), positions, indices);
        ++inPart;
        const int last = static_cast<int>(static_cast<long long>(part + 1) * triangles / parts) - 1;
        if (i == last) {
            geometries += Geometry(part, 3 * inPart, inPart, positions, indices);
            nodes += "<node id=\"n" + std::to_string(part) + "\"><instance_geometry url=\"#g" + std::to_string(part) +
                     "\"/></node>";
            positions.clear();
            indices.clear();
            ++part;
            inPart = 0;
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

std::string Name(int parts, int triangles, int i)
{
    return FileName(parts, triangles) + " mesh " + std::to_string(i);
}

// One view that always shows every mesh of every file, as the viewer's look does.
bool Start()
{
    static const bool started = [] {
        std::string units;
        for (const auto& [parts, triangles] : CASES) {
            for (int i = 0; i < parts; ++i) {
                units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"MeshResource:" + Name(parts, triangles, i) +
                         "\", \"permanent\": true}";
            }
        }
        const std::string look = Folder() + "look.json";
        std::ofstream(look) << "{\"nevo\": {\"version\": \"1.0\", \"width\": 1280, \"height\": 800, \"views\": "
                               "[{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\", \"units\": ["
                            << units << "]}]}}";
        nevo::SetAssetDirectory(NEVO_ASSET_DIR);
        nevo::SetIntermediateDirectory(Folder() + "state/");
        return nevo::Initialize(look);
    }();
    return started;
}

double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes the allocator hands out at the moment, in MB: unlike the resident size, it does not miss
// what an open takes from pages that earlier opens gave back.
double HeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Reads the file and hands every part to the mesh module, then draws the first two frames.
bool Open(const std::string& path, int parts, int triangles)
{
    zolt::Importer importer;
    if (!importer.LoadFile(path)) return false;
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        importer.GetMesh(mesh, i);
        nevo::modules::AddMesh(Name(parts, triangles, static_cast<int>(i)), mesh);
    }
    nevo::Update();
    nevo::Update();
    return true;
}

void Close()
{
    nevo::RemoveAllResources();
    nevo::Update();
}

void BM_OpenFile(benchmark::State& state)
{
    const int parts = static_cast<int>(state.range(0));
    const int triangles = static_cast<int>(state.range(1));
    if (!Start()) {
        state.SkipWithError("the framework does not start (no display?)");
        return;
    }
    const std::string path = WriteFile(parts, triangles);
    const auto firstStart = std::chrono::steady_clock::now();
    if (!Open(path, parts, triangles)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    const std::chrono::duration<double, std::milli> firstOpen = std::chrono::steady_clock::now() - firstStart;
    Close();
    double growth = 0.0, heapGrowth = 0.0, resident = 0.0;
    for (auto _ : state) {
        const double before = ResidentMegabytes(), heapBefore = HeapMegabytes();
        if (!Open(path, parts, triangles)) {
            state.SkipWithError("the file cannot be read");
            return;
        }
        const double residentNow = ResidentMegabytes();
        resident = std::max(resident, residentNow);
        growth = std::max(growth, residentNow - before);
        heapGrowth = std::max(heapGrowth, HeapMegabytes() - heapBefore);
        state.PauseTiming();
        Close();
        state.ResumeTiming();
    }
    state.counters["meshes"] = parts;
    state.counters["resident_MB_added"] = growth;
    state.counters["heap_MB_added"] = heapGrowth;
    state.counters["resident_MB"] = resident;
    state.counters["first_open_ms"] = firstOpen.count();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& [parts, triangles] : CASES) {
        benchmark::RegisterBenchmark("BM_OpenFile", BM_OpenFile)
            ->Args({parts, triangles})
            ->ArgNames({"parts", "triangles"})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Start()) nevo::Terminate();
    std::filesystem::remove_all(Folder());
    return 0;
}
