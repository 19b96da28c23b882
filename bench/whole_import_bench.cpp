// A whole import as a program does it, process start to exit: zolt::Importer::LoadFile (checks, Assimp in the
// confined model reader worker, our conversion, the record's crossing) against Assimp's own ReadFile with
// the same properties and the steps the importer asks of it (triangulate, optimise meshes), each in a process
// of its own. Files: a 1M-triangle COLLADA mesh, a 1M-triangle ASCII PLY mesh, a 2M-point ASCII PLY cloud
// and a 30 MB BVH capture.
// Run as is, it writes the files into a temporary folder and times, per file, pairs of the two processes
// one after the other (Assimp, then the import), so that both meet the same drifting machine; a row's time
// is the import's wall time, its counters the least of each side ("zolt_ms", "assimp_ms"), their ratio
// ("x_assimp", the target: at most 1.1) and the median of the pairs' ratios ("x_pairs"), over three pairs.
// The same processes can be started by hand, to time from outside:
//   whole_import_bench --write <folder>     writes the four files there and names them
//   whole_import_bench --zolt <file>        imports the file through zolt::Importer, then ends
//   whole_import_bench --assimp <file>      reads it with Assimp as the importer asks, then ends
// Either ends with status 0 once the file is read, 1 otherwise.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ModelTexts.h"
#include "ZOLT/src/io/Importer.h"

extern char** environ;

namespace {

// The importer's target: the whole import at most this much over Assimp's reading.
constexpr double MAX_IMPORT_SHARE = 1.1;

struct Model {
    const char* file;
    std::string (*text)();
};

const Model MODELS[] = {
    {"dae_mesh_1M.dae", [] { return bench::ColladaMesh(1000000); }},
    {"ply_mesh_1M.ply", [] { return bench::PlyMesh(1000000); }},
    {"ply_cloud_2M.ply", [] { return bench::PlyCloud(1600, 1250); }},
    {"bvh_30MB.bvh", [] { return bench::Bvh(20000); }},
};

int WriteModels(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    for (const Model& model : MODELS) {
        const std::string path = (std::filesystem::path(folder) / model.file).string();
        bench::WriteFile(path, model.text());
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int ImportWithZolt(const std::string& path)
{
    zolt::Importer importer;
    return importer.LoadFile(path) ? 0 : 1;
}

// As zolt::AssimpImporter asks Assimp: its properties, a plain read, then its steps.
int ReadWithAssimp(const std::string& path)
{
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    if (importer.ReadFile(path, 0) == nullptr) return 1;
    return importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_OptimizeMeshes) != nullptr ? 0 : 1;
}

// Seconds from the start of this program as `<mode> <path>` to its end; negative when it failed.
double TimeProcess(const char* mode, const std::string& path)
{
    const char* arguments[] = {"/proc/self/exe", mode, path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::filesystem::path& Folder() { return bench::ScratchFolder("zolt_whole_import_bench_"); }

struct Figures {
    double zolt = 0.0;
    double assimp = 0.0;
    double pairs = 0.0;
};

std::vector<std::pair<const Model*, Figures>>& Measured()
{
    static std::vector<std::pair<const Model*, Figures>> figures;
    return figures;
}

void RunModel(benchmark::State& state, const Model* model)
{
    const std::string path = (Folder() / model->file).string();
    if (!std::filesystem::exists(path)) bench::WriteFile(path, model->text());
    std::vector<double> zolt, assimp, ratios;
    for (auto _ : state) {
        const double theirs = TimeProcess("--assimp", path);
        const double ours = TimeProcess("--zolt", path);
        if (theirs <= 0.0 || ours <= 0.0) {
            state.SkipWithError(theirs <= 0.0 ? "Assimp does not read the file" : "the import fails");
            return;
        }
        state.SetIterationTime(ours);
        zolt.push_back(ours);
        assimp.push_back(theirs);
        ratios.push_back(ours / theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    Figures figures;
    figures.zolt = *std::min_element(zolt.begin(), zolt.end());
    figures.assimp = *std::min_element(assimp.begin(), assimp.end());
    figures.pairs = ratios[ratios.size() / 2];
    state.counters["zolt_ms"] = 1000.0 * figures.zolt;
    state.counters["assimp_ms"] = 1000.0 * figures.assimp;
    state.counters["x_assimp"] = figures.zolt / figures.assimp;
    state.counters["x_pairs"] = figures.pairs;
    Measured().emplace_back(model, figures);
}

void ReportTargets()
{
    std::printf("\nThe whole import over Assimp's reading, each the least of its processes (MISS marks a miss):\n");
    for (const auto& [model, figures] : Measured()) {
        const double ratio = figures.zolt / figures.assimp;
        std::printf("  %-18s import %7.1f ms  Assimp %7.1f ms  = %4.2fx %-4s (median of pairs %4.2fx)\n", model->file,
                    1000.0 * figures.zolt, 1000.0 * figures.assimp, ratio, ratio <= MAX_IMPORT_SHARE ? "" : "MISS",
                    figures.pairs);
    }
    std::printf("  limit: the import <= %.1fx Assimp's reading\n", MAX_IMPORT_SHARE);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return WriteModels(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--zolt") == 0) return ImportWithZolt(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--assimp") == 0) return ReadWithAssimp(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const Model& model : MODELS) {
        benchmark::RegisterBenchmark(model.file, RunModel, &model)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    ReportTargets();
    benchmark::Shutdown();
    return 0;
}
