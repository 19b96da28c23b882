// Opening a COLLADA file of 64 cubes (12 triangles each) against one mesh of the same 768 triangles, as
// the viewer opens files: read through zolt::Importer, every mesh handed to the mesh module, shown
// always in one view, and the first frames drawn. Reports the seconds per open and the growth of the
// resident memory while the resources are shown. Needs a display (Xvfb on machines without one).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NEVO/Nevo.h"
#include "NEVO/modules/MeshResource.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/Importer.h"

namespace {

constexpr int PARTS = 64;

std::string Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("nevo_many_parts_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

// Cube i of a 4 x 4 x 4 block, as positions and 12 triangles, indices starting at `first`.
void AddCube(int i, std::size_t first, std::string& positions, std::string& indices)
{
    const float x0 = static_cast<float>(i % 4), y0 = static_cast<float>(i / 4 % 4), z0 = static_cast<float>(i / 16);
    for (int corner = 0; corner < 8; ++corner) {
        positions += std::to_string(x0 + 0.8f * (corner >> 2 & 1)) + " " + std::to_string(y0 + 0.8f * (corner >> 1 & 1)) +
                     " " + std::to_string(z0 + 0.8f * (corner & 1)) + " ";
    }
    const int faces[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}, {0, 1, 3}, {0, 3, 2},
                              {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6}};
    for (const auto& face : faces) {
        for (int corner : face) indices += std::to_string(first + static_cast<std::size_t>(corner)) + " ";
    }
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

// The 64 cubes as 64 meshes in 64 nodes, or as one mesh.
std::string WriteFile(bool split)
{
    const std::string path = Folder() + (split ? "parts64.dae" : "parts1.dae");
    std::string geometries, nodes, positions, indices;
    for (int i = 0; i < PARTS; ++i) {
        AddCube(i, split ? 0 : static_cast<std::size_t>(8 * i), positions, indices);
        if (split || i == PARTS - 1) {
            const int id = split ? i : 0;
            const int cubes = split ? 1 : PARTS;
            geometries += Geometry(id, 8 * cubes, 12 * cubes, positions, indices);
            nodes += "<node id=\"n" + std::to_string(id) + "\"><instance_geometry url=\"#g" + std::to_string(id) +
                     "\"/></node>";
            positions.clear();
            indices.clear();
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

std::string Name(bool split, int i) { return std::string(split ? "parts64" : "parts1") + " mesh " + std::to_string(i); }

// One view that always shows every mesh of both files, as the viewer's look does.
bool Start()
{
    static const bool started = [] {
        std::string units;
        for (bool split : {false, true}) {
            for (int i = 0; i < (split ? PARTS : 1); ++i) {
                units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"MeshResource:" + Name(split, i) +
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

void BM_OpenFile(benchmark::State& state)
{
    const bool split = state.range(0) != 0;
    if (!Start()) {
        state.SkipWithError("the framework does not start (no display?)");
        return;
    }
    const std::string path = WriteFile(split);
    double growth = 0.0;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        zolt::Importer importer;
        if (!importer.LoadFile(path)) {
            state.SkipWithError("the file cannot be read");
            return;
        }
        for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
            zolt::Mesh mesh;
            importer.GetMesh(mesh, i);
            nevo::modules::AddMesh(Name(split, static_cast<int>(i)), mesh);
        }
        nevo::Update();
        nevo::Update();
        growth = std::max(growth, ResidentMegabytes() - before);
        state.PauseTiming();
        nevo::RemoveAllResources();
        nevo::Update();
        state.ResumeTiming();
    }
    state.counters["meshes"] = split ? PARTS : 1;
    state.counters["resident_MB_added"] = growth;
}
BENCHMARK(BM_OpenFile)->Arg(0)->Arg(1)->ArgName("split")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Start()) nevo::Terminate();
    std::filesystem::remove_all(Folder());
    return 0;
}
