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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ManyPartsFile.h"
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

std::string Name(int parts, int triangles, int i)
{
    return bench::ManyPartsFileName(parts, triangles) + " mesh " + std::to_string(i);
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
    const std::string path = bench::WriteManyPartsFile(Folder(), parts, triangles);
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
