// The checks that run before Assimp reads a COLLADA, PLY or BVH file, against Assimp's own reading and
// against the whole import, file by file in one run. Per file five rows:
//   Assimp/<file>  Assimp's ReadFile with the importer's properties and the steps it still asks of Assimp
//                  (read, then triangulate and optimise meshes);
//   AssimpAllSteps/<file>  Assimp's ReadFile with every step the import's result takes: its own vertex
//                  joining and smooth normals besides, which the importer replaced with faster ones of
//                  its own. This is what the import would cost if Assimp did all of it;
//   Check/<file>   the check alone on the mapped file, called as the importer calls it;
//   Import/<file>  zolt::Importer::LoadFile, check and conversion included (the reading in the model
//                  reader worker);
//   InProcess/<file>  the same import in this process, as the worker runs it: what our own steps add to
//                  Assimp's reading, without the worker's start and the record's crossing.
// The check and import rows carry their time over Assimp's ("x_assimp"; measured once more when the Assimp
// row is filtered out), the COLLADA size series its check's cost per MB ("check_ms_per_MB"). The run ends
// with the targets: each check at most 0.3x Assimp's read, the check's cost per MB within 1.5x from 1 to
// 40 MB, the import at most 1.3x Assimp doing all the steps; beside it the import over Assimp's read with
// only its own two steps, which leaves out the joining the import does itself.
// The files are written once per run into a temporary folder, each when first needed, so that a filter
// runs parts quickly: --benchmark_filter='dae_(1|4)MB', --benchmark_filter='^(Assimp|Check)/ply'.
// Times are the CPU time of the thread that runs a stage (each runs on one) and of the model reader worker
// it starts, which other work on a shared machine leaves nearly as it is. By default the stages run in this process on a heap that keeps what it
// once took, so a row measures the work and not the page faults its allocations meet (which hang on what
// ran before it); --fresh_process runs every stage in a new process instead, as the first file a viewer
// opens. Use --benchmark_repetitions=3 on a busy machine: the targets take the least of the repetitions.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ModelTexts.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/assimp/internal/ModelFileChecks.h"

namespace {

using bench::Bvh;
using bench::ColladaMesh;
using bench::ColladaMeshOfSize;
using bench::ColladaParts;
using bench::MB;
using bench::PlyCloud;
using bench::PlyMesh;
using bench::WriteFile;

// Targets the figures are held to.
constexpr double MAX_CHECK_SHARE = 0.3;
constexpr double MAX_PER_MB_SPREAD = 1.5;
constexpr double MAX_IMPORT_SHARE = 1.3;

// ---- The files ----

struct Model {
    const char* name;
    const char* extension;
    // Member of the COLLADA size series, whose cost per MB is compared.
    bool series;
    int iterations;
    std::string (*text)();
};

// The motion's values without their whole digits ("-12.3456" as "-.3456"), which Assimp reads alike.
std::string LeadingFractions(std::string text)
{
    std::size_t at = text.find('\n', text.find("Frame Time:"));
    std::string out = text.substr(0, at);
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const bool word_start = out.empty() || out.back() == ' ' || out.back() == '\n' || out.back() == '-';
        if (word_start && c >= '0' && c <= '9') {
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
            if (at == text.size() || text[at] != '.') out += '0';
            --at;
            continue;
        }
        out += c;
    }
    return out;
}

const Model MODELS[] = {
    {"dae_mesh_1M", "dae", false, 1, [] { return ColladaMesh(1000000); }},
    {"dae_nodes_2000", "dae", false, 1, [] { return ColladaParts(2000, 128); }},
    {"ply_mesh_1M", "ply", false, 1, [] { return PlyMesh(1000000); }},
    {"ply_cloud_2M", "ply", false, 1, [] { return PlyCloud(1600, 1250); }},
    {"ply_cloud_2M_short_rows", "ply", false, 1, [] { return PlyCloud(1600, 1250, true); }},
    {"bvh_60x20000", "bvh", false, 1, [] { return Bvh(20000); }},
    // Every value with a leading fraction (".5"), as some writers give them.
    {"bvh_60x20000_fractions", "bvh", false, 1, [] { return LeadingFractions(Bvh(20000)); }},
    {"dae_1MB", "dae", true, 5, [] { return ColladaMeshOfSize(1 * MB); }},
    {"dae_4MB", "dae", true, 3, [] { return ColladaMeshOfSize(4 * MB); }},
    {"dae_16MB", "dae", true, 1, [] { return ColladaMeshOfSize(16 * MB); }},
    {"dae_40MB", "dae", true, 1, [] { return ColladaMeshOfSize(40 * MB); }},
};

const std::filesystem::path& Folder() { return bench::ScratchFolder("zolt_model_check_bench_"); }

std::string AssimpStage(const std::string& path);

// Set by --fresh_process: every stage runs in a process of its own, as a viewer's first file does.
bool fresh_process = false;

// The model's file, written when first asked for. In one process it is read once by Assimp as well,
// so that no row pays for bringing the heap in.
const std::string& PathOf(const Model& model)
{
    static std::map<const Model*, std::string> written;
    auto found = written.find(&model);
    if (found == written.end()) {
        const std::string path = (Folder() / (std::string(model.name) + "." + model.extension)).string();
        WriteFile(path, model.text());
        if (!fresh_process) AssimpStage(path);
        found = written.emplace(&model, path).first;
    }
    return found->second;
}

// ---- The three stages; each gives the reason it failed, or empty ----

// The checks as the importer runs them: one mapping, the PLY header parsed once, and the binary reader
// tried first (it declines text files at once).
std::string CheckStage(const std::string& path)
{
    ai_utils::BinaryPlyScene own_read;
    std::vector<char> filled_text;
    return ai_utils::ReadOwnOrCheck(path, file_types::GetTypeFromPath(path), own_read, filled_text);
}

// Assimp with the importer's properties: the file read with `read_steps`, then `later_steps` applied.
std::string RunAssimp(const std::string& path, unsigned int read_steps, unsigned int later_steps)
{
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    if (importer.ReadFile(path, read_steps) == nullptr) return std::string("Assimp: ") + importer.GetErrorString();
    if (later_steps != 0 && importer.ApplyPostProcessing(later_steps) == nullptr) {
        return std::string("Assimp's steps: ") + importer.GetErrorString();
    }
    benchmark::DoNotOptimize(importer.GetScene());
    return {};
}

// As AssimpImporter::AiImport asks Assimp: the same properties, a plain read, then the same steps.
std::string AssimpStage(const std::string& path)
{
    return RunAssimp(path, 0, aiProcess_Triangulate | aiProcess_OptimizeMeshes);
}

// Every step the import's result takes, done by Assimp: what importing the file with Assimp alone costs.
std::string AssimpAllStepsStage(const std::string& path)
{
    return RunAssimp(path,
                     aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                         aiProcess_OptimizeMeshes,
                     0);
}

std::string InProcessStage(const std::string& path)
{
    zolt::AssimpImporter importer;
    if (!importer.LoadFileInProcess(path)) return "the import fails (see the log)";
    benchmark::DoNotOptimize(importer.GetMeshCount());
    return {};
}

std::string ImportStage(const std::string& path)
{
    zolt::Importer importer;
    if (!importer.LoadFile(path)) return "the import fails (see the log)";
    benchmark::DoNotOptimize(importer.GetMeshCount());
    return {};
}

enum class Stage { Assimp, Check, Import, InProcess, AssimpAllSteps };
constexpr int STAGE_COUNT = 5;

// CPU seconds of the calling thread and of the child processes it has waited for: the stages run on one
// thread, the import's reading in the model reader worker. On a machine shared with other work their wall
// time grows with that work while their CPU time stays what an idle machine shows.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + 1e-6 * static_cast<double>(time.tv_usec);
    };
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

// The stage on the file, timed; the reason it failed, or empty.
std::string TimeStage(Stage stage, const std::string& path, double& seconds)
{
    const double start = ThreadSeconds();
    std::string problem;
    switch (stage) {
    case Stage::Assimp: problem = AssimpStage(path); break;
    case Stage::Check: problem = CheckStage(path); break;
    case Stage::Import: problem = ImportStage(path); break;
    case Stage::InProcess: problem = InProcessStage(path); break;
    case Stage::AssimpAllSteps: problem = AssimpAllStepsStage(path); break;
    }
    seconds = ThreadSeconds() - start;
    return problem;
}

// The program itself, started as `--stage <stage> <path>`, runs the stage once and writes its
// seconds, or "error: " and the reason, to its output.
int RunStageAlone(const char* stage, const char* path)
{
    double seconds = 0.0;
    const std::string problem = TimeStage(static_cast<Stage>(std::atoi(stage)), path, seconds);
    if (problem.empty()) {
        std::printf("%.9f\n", seconds);
    } else {
        std::printf("error: %s\n", problem.c_str());
    }
    return 0;
}

std::string TimeStageInFreshProcess(Stage stage, const std::string& path, double& seconds)
{
    const std::string stage_text = std::to_string(static_cast<int>(stage));
    const char* arguments[] = {"/proc/self/exe", "--stage", stage_text.c_str(), path.c_str(), nullptr};
    int out[2];
    if (pipe(out) != 0) return "no pipe for the stage's process";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; !failed && (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the stage's process failed";
    }
    // The line the stage wrote last; the import's log may come before it.
    const std::size_t last = said.find_last_of('\n', said.size() >= 2 ? said.size() - 2 : 0);
    const std::string line = said.substr(last == std::string::npos ? 0 : last + 1);
    if (line.rfind("error: ", 0) == 0) return line.substr(7, line.size() - 8);
    seconds = std::atof(line.c_str());
    return {};
}

std::string RunStage(Stage stage, const std::string& path, double& seconds)
{
    if (fresh_process) return TimeStageInFreshProcess(stage, path, seconds);
    return TimeStage(stage, path, seconds);
}

// ---- Figures of the run ----

struct Figures {
    double megabytes = 0.0;
    // Mean seconds per stage, the least of the repetitions (--benchmark_repetitions); negative when the
    // stage did not run. Other work on the machine only ever adds.
    double seconds[STAGE_COUNT] = {-1.0, -1.0, -1.0, -1.0, -1.0};
};

std::map<const Model*, Figures>& Measured()
{
    static std::map<const Model*, Figures> figures;
    return figures;
}

// A baseline's time for the model in this run (Assimp's read, or Assimp doing all the steps), measured
// once here when its own row did not run.
double BaselineSeconds(const Model& model, Stage baseline)
{
    double& seconds = Measured()[&model].seconds[static_cast<int>(baseline)];
    if (seconds < 0.0 && !RunStage(baseline, PathOf(model), seconds).empty()) seconds = 0.0;
    return seconds;
}

void RunModel(benchmark::State& state, const Model* model, Stage stage)
{
    const std::string& path = PathOf(*model);
    Figures& figures = Measured()[model];
    figures.megabytes = static_cast<double>(std::filesystem::file_size(path)) / MB;
    double total = 0.0;
    for (auto _ : state) {
        double seconds = 0.0;
        const std::string problem = RunStage(stage, path, seconds);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.error_occurred() || state.iterations() == 0) return;
    const double mean = total / static_cast<double>(state.iterations());
    double& least = figures.seconds[static_cast<int>(stage)];
    least = least < 0.0 ? mean : std::min(least, mean);
    state.counters["MB"] = figures.megabytes;
    if (stage == Stage::Assimp || stage == Stage::AssimpAllSteps) return;
    const double assimp = BaselineSeconds(*model, Stage::Assimp);
    if (assimp > 0.0) state.counters["x_assimp"] = mean / assimp;
    if (stage == Stage::Check) {
        if (model->series) state.counters["check_ms_per_MB"] = 1000.0 * mean / figures.megabytes;
        return;
    }
    const double all_steps = BaselineSeconds(*model, Stage::AssimpAllSteps);
    if (all_steps > 0.0) state.counters["x_all_steps"] = mean / all_steps;
}

void RegisterModels()
{
    for (const Model& model : MODELS) {
        for (const auto& [stage, label] :
             {std::pair{Stage::Assimp, "Assimp/"}, std::pair{Stage::AssimpAllSteps, "AssimpAllSteps/"},
              std::pair{Stage::Check, "Check/"}, std::pair{Stage::Import, "Import/"},
              std::pair{Stage::InProcess, "InProcess/"}}) {
            benchmark::RegisterBenchmark((label + std::string(model.name)).c_str(), RunModel, &model, stage)
                ->UseManualTime()
                ->Iterations(model.iterations)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The targets, from what this run measured.
void ReportTargets()
{
    std::printf("\nTargets (MISS marks a miss); the import's times over Assimp doing all the steps, then over its read:\n");
    double least_per_mb = 0.0, most_per_mb = 0.0;
    for (const Model& model : MODELS) {
        const auto found = Measured().find(&model);
        if (found == Measured().end()) continue;
        const Figures& figures = found->second;
        const auto seconds = [&](Stage stage) { return figures.seconds[static_cast<int>(stage)]; };
        const double assimp = seconds(Stage::Assimp);
        const double all_steps = seconds(Stage::AssimpAllSteps);
        const double check = seconds(Stage::Check);
        if (assimp <= 0.0) continue;
        std::printf("  %-15s %5.1f MB  Assimp read %7.1f ms", model.name, figures.megabytes, 1000.0 * assimp);
        if (all_steps > 0.0) std::printf(", all steps %7.1f ms", 1000.0 * all_steps);
        if (check >= 0.0) {
            std::printf("  check %6.1f ms = %4.2fx %-4s", 1000.0 * check, check / assimp,
                        check / assimp <= MAX_CHECK_SHARE ? "" : "MISS");
        }
        for (const auto& [stage, label] : {std::pair{Stage::Import, "import"}, std::pair{Stage::InProcess, "in-process"}}) {
            const double import = seconds(stage);
            if (import < 0.0 || all_steps <= 0.0) continue;
            std::printf("  %s %7.1f ms = %4.2fx %-4s (%4.2fx read)", label, 1000.0 * import, import / all_steps,
                        import / all_steps <= MAX_IMPORT_SHARE ? "" : "MISS", import / assimp);
        }
        std::printf("\n");
        if (model.series && check >= 0.0) {
            const double per_mb = 1000.0 * check / figures.megabytes;
            least_per_mb = least_per_mb == 0.0 ? per_mb : std::min(least_per_mb, per_mb);
            most_per_mb = std::max(most_per_mb, per_mb);
        }
    }
    if (least_per_mb > 0.0) {
        std::printf("  COLLADA check per MB: %.2f to %.2f ms, spread %.2fx %s\n", least_per_mb, most_per_mb,
                    most_per_mb / least_per_mb, most_per_mb / least_per_mb <= MAX_PER_MB_SPREAD ? "" : "MISS");
    }
    std::printf("  limits: check <= %.1fx Assimp's read, import (either way) <= %.1fx Assimp doing all the steps, "
                "per-MB spread <= %.1fx\n",
                MAX_CHECK_SHARE, MAX_IMPORT_SHARE, MAX_PER_MB_SPREAD);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--stage") == 0) return RunStageAlone(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh_process") == 0) {
            fresh_process = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!fresh_process) {
        // Freed memory stays with the process: the readers' large buffers would otherwise be mapped
        // afresh on every run, and what a row measures would hang on what ran before it.
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    }
    RegisterModels();
    benchmark::RunSpecifiedBenchmarks();
    ReportTargets();
    benchmark::Shutdown();
    return 0;
}
