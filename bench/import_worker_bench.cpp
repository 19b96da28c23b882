// Importing model files through the confined model reader worker against importing them in this process
// (the worker's own path, zolt::AssimpImporter::LoadFileInProcess), side by side: a 1M-triangle OBJ, a
// 1M-triangle ASCII PLY, a 2M-point ASCII PLY cloud, a BVH of 60 joints x 20,000 frames, a 1M-triangle
// COLLADA mesh and a 12-triangle OBJ. Times are wall-clock (the worker's work is not this process's
// processor time). Each case also reports the peak memory of one import in a fresh process: in-process,
// and host plus worker (the sum of each one's peak resident size, and the largest sum of their resident
// sizes at one moment, read every millisecond), as counters in MB.
// Two rows per way: "repeated" imports the file again and again in this process, a tenth of a second
// apart as a user opens one file after another (the worker started ahead of each import has started by
// then; the in-process import finds the memory the last one freed); "first" is the one import of a
// fresh process, as a viewer's first file (the worker starts with the import, and every page is new).
// Each row runs five times, the rows' runs shuffled among each other (Google Benchmark's random
// interleaving), so that the two ways of one file meet the same drifting machine; a command line may set
// other repetitions. The run ends with the targets, from the medians: through the worker at most 1.15x
// in-process (the 12-triangle file at most 20 ms more), host and worker together at most 1.5x the memory
// of the import in-process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStatus.h"
#include "Utils/Log.h"
#include "ZOLT/src/io/AssimpImporter.h"

extern char** environ;

namespace {

std::string Path(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("zolt_import_worker_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A grid of side x side vertices with two triangles per cell: 2 (side - 1)^2 triangles.
template <typename Vertex, typename Face>
void Grid(int side, Vertex vertex, Face face)
{
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) vertex(x * 0.01, y * 0.01, std::sin(x * 0.05) * std::cos(y * 0.05));
    }
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int i = y * side + x;
            face(i, i + 1, i + side + 1);
            face(i, i + side + 1, i + side);
        }
    }
}

constexpr int MESH_SIDE = 708;        // 998,978 triangles
constexpr int CLOUD_POINTS = 2000000;

std::string WriteObj(int side, const std::string& name)
{
    const std::string path = Path(name);
    std::ofstream out(path);
    out << "o grid\n";
    Grid(side, [&](double x, double y, double z) { out << "v " << x << ' ' << y << ' ' << z << '\n'; },
         [&](int a, int b, int c) { out << "f " << a + 1 << ' ' << b + 1 << ' ' << c + 1 << '\n'; });
    return path;
}

std::string WritePlyMesh()
{
    const std::string path = Path("mesh.ply");
    std::ofstream out(path);
    const long long faces = 2LL * (MESH_SIDE - 1) * (MESH_SIDE - 1);
    out << "ply\nformat ascii 1.0\nelement vertex " << MESH_SIDE * MESH_SIDE
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << faces
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    Grid(MESH_SIDE, [&](double x, double y, double z) { out << x << ' ' << y << ' ' << z << '\n'; },
         [&](int a, int b, int c) { out << "3 " << a << ' ' << b << ' ' << c << '\n'; });
    return path;
}

std::string WritePlyCloud()
{
    const std::string path = Path("cloud.ply");
    std::ofstream out(path);
    out << "ply\nformat ascii 1.0\nelement vertex " << CLOUD_POINTS
        << "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    for (int i = 0; i < CLOUD_POINTS; ++i) out << (i % 2000) * 0.01 << ' ' << (i / 2000) * 0.01 << ' ' << (i % 7) * 0.1 << '\n';
    return path;
}

std::string WriteCollada()
{
    const std::string path = Path("mesh.dae");
    std::ostringstream positions;
    std::ostringstream indices;
    int vertices = 0;
    int triangles = 0;
    Grid(MESH_SIDE,
         [&](double x, double y, double z) {
             positions << x << ' ' << y << ' ' << z << ' ';
             ++vertices;
         },
         [&](int a, int b, int c) {
             indices << a << ' ' << b << ' ' << c << ' ';
             ++triangles;
         });
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Z_UP</up_axis></asset>\n"
           "<library_geometries><geometry id=\"grid\" name=\"grid\"><mesh>\n"
           "<source id=\"grid-positions\"><float_array id=\"grid-positions-array\" count=\""
        << vertices * 3 << "\">" << positions.str()
        << "</float_array><technique_common><accessor source=\"#grid-positions-array\" count=\"" << vertices
        << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
           "<vertices id=\"grid-vertices\"><input semantic=\"POSITION\" source=\"#grid-positions\"/></vertices>\n"
           "<triangles count=\""
        << triangles << "\"><input semantic=\"VERTEX\" source=\"#grid-vertices\" offset=\"0\"/><p>" << indices.str()
        << "</p></triangles>\n</mesh></geometry></library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"grid-node\" name=\"grid\">"
           "<instance_geometry url=\"#grid\"/></node></visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    return path;
}

std::string WriteBvh()
{
    const std::string path = Path("motion.bvh");
    std::ofstream out(path);
    constexpr int JOINTS = 60;
    constexpr int FRAMES = 20000;
    out << "HIERARCHY\nROOT j0\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
           "Yrotation\n";
    for (int j = 1; j < JOINTS; ++j) {
        out << "JOINT j" << j << "\n{\n  OFFSET 0 1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n";
    }
    out << "End Site\n{\n  OFFSET 0 1 0\n}\n";
    for (int j = 0; j < JOINTS; ++j) out << "}\n";
    out << "MOTION\nFrames: " << FRAMES << "\nFrame Time: 0.0083333\n";
    for (int f = 0; f < FRAMES; ++f) {
        out << "0 " << f * 0.001 << " 0";
        for (int j = 0; j < JOINTS; ++j) out << ' ' << (f % 90) << ' ' << (j % 10) << " 0";
        out << '\n';
    }
    return path;
}

struct Case {
    const char* name;
    std::function<std::string()> write;
    // A file whose import is mostly the worker's start: its target is an added time, not a ratio.
    bool small = false;
};

const Case CASES[] = {
    {"obj_1M_triangles", [] { return WriteObj(MESH_SIDE, "mesh.obj"); }},
    {"ply_ascii_1M_triangles", WritePlyMesh},
    {"ply_ascii_2M_points", WritePlyCloud},
    {"bvh_60_joints_20000_frames", WriteBvh},
    {"dae_1M_triangles", WriteCollada},
    {"obj_12_triangles", [] { return WriteObj(3, "small.obj"); }, true},
};

// Each file once per run, written when first asked for.
const std::string& FileOf(const Case& model)
{
    static std::map<std::string, std::string> files;
    auto found = files.find(model.name);
    if (found == files.end()) found = files.emplace(model.name, model.write()).first;
    return found->second;
}

bool Import(bool in_worker, const std::string& path)
{
    zolt::AssimpImporter importer;
    return in_worker ? importer.LoadFile(path) : importer.LoadFileInProcess(path);
}

// Targets the figures are held to.
constexpr double MAX_WORKER_SHARE = 1.15;
constexpr double MAX_SMALL_FILE_EXTRA_MS = 20.0;
constexpr double MAX_MEMORY_SHARE = 1.5;

std::string RowName(const Case& model, bool in_worker, const char* mode)
{
    return std::string(model.name) + (in_worker ? "/worker/" : "/in_process/") + mode;
}

// Seconds of every timed import of the run, by row name.
std::map<std::string, std::vector<double>>& Times()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

struct Peaks {
    double own = 0.0;       // this process's peak resident size
    double worker = 0.0;    // its worker's
    double together = 0.0;  // the largest sum of the two resident sizes at one moment
};

// This program once more, importing the file once in a fresh process ("--measure" or "--time"), which
// writes what it found to report; true when it imported the file.
bool RunFresh(const char* what, bool in_worker, const std::string& path, const std::string& report)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string mode = in_worker ? "worker" : "in-process";
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(what), const_cast<char*>(mode.c_str()),
                    const_cast<char*>(path.c_str()), const_cast<char*>(report.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peaks of one import in a fresh process, in MB, measured once per file and way.
const Peaks& PeakMemory(bool in_worker, const std::string& path)
{
    static std::map<std::pair<bool, std::string>, Peaks> measured;
    auto found = measured.find({in_worker, path});
    if (found != measured.end()) return found->second;
    const std::string report = Path("peak.txt");
    Peaks peaks;
    if (RunFresh("--measure", in_worker, path, report)) {
        std::ifstream(report) >> peaks.own >> peaks.worker >> peaks.together;
    }
    return measured.emplace(std::pair{in_worker, path}, peaks).first->second;
}

void BM_Import(benchmark::State& state, const Case& model, bool in_worker)
{
    const std::string& path = FileOf(model);
    std::vector<double>& times = Times()[RowName(model, in_worker, "repeated")];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Import(in_worker, path)) state.SkipWithError("the import failed");
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
    }
    const Peaks& peaks = PeakMemory(in_worker, path);
    state.counters["peak_MB"] = peaks.own + peaks.worker;
    if (in_worker) {
        state.counters["host_peak_MB"] = peaks.own;
        state.counters["worker_peak_MB"] = peaks.worker;
        state.counters["together_peak_MB"] = peaks.together;
    }
}

// The wall time of one import in a fresh process, in seconds; negative when it failed.
double FirstImportSeconds(bool in_worker, const std::string& path)
{
    const std::string report = Path("time.txt");
    double seconds = -1.0;
    if (RunFresh("--time", in_worker, path, report)) std::ifstream(report) >> seconds;
    return seconds;
}

void BM_FirstImport(benchmark::State& state, const Case& model, bool in_worker)
{
    const std::string& path = FileOf(model);
    std::vector<double>& times = Times()[RowName(model, in_worker, "first")];
    for (auto _ : state) {
        const double seconds = FirstImportSeconds(in_worker, path);
        if (seconds < 0.0) state.SkipWithError("the import failed");
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
}

int Time(const std::string& mode, const std::string& path, const std::string& report)
{
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = Import(mode == "worker", path);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::ofstream(report) << seconds.count() << '\n';
    return loaded ? 0 : 1;
}

int Measure(const std::string& mode, const std::string& path, const std::string& report)
{
    // The worker's peak as it grows, read until it ends: the last reading comes just before its end. The
    // sizes of this process and its workers are added up at each reading.
    std::atomic<bool> done{false};
    double worker_peak = 0.0;
    double together = 0.0;
    std::thread watcher([&] {
        const std::string self = std::to_string(getpid());
        while (!done) {
            double now = bench::StatusMB("VmRSS:");
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream stat(entry.path() / "stat");
                std::string pid, name, state, parent;
                if (stat >> pid >> name >> state >> parent && parent == self) {
                    worker_peak = std::max(worker_peak, bench::StatusMB("VmHWM:", pid));
                    now += bench::StatusMB("VmRSS:", pid);
                }
            }
            together = std::max(together, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool loaded = Import(mode == "worker", path);
    done = true;
    watcher.join();
    std::ofstream(report) << bench::StatusMB("VmHWM:") << ' ' << worker_peak << ' ' << together << '\n';
    return loaded ? 0 : 1;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// The targets, from the medians of what this run timed.
void ReportTargets()
{
    std::printf("\nTargets, medians of all timed imports (MISS marks a miss):\n");
    for (const Case& model : CASES) {
        for (const char* mode : {"repeated", "first"}) {
            const double in_process = Median(Times()[RowName(model, false, mode)]);
            const double worker = Median(Times()[RowName(model, true, mode)]);
            if (in_process < 0.0 || worker < 0.0) continue;
            std::printf("  %-27s %-8s in-process %8.1f ms  worker %8.1f ms  ", model.name, mode, 1000.0 * in_process,
                        1000.0 * worker);
            if (model.small) {
                const double extra = 1000.0 * (worker - in_process);
                std::printf("%+7.1f ms %s\n", extra, extra <= MAX_SMALL_FILE_EXTRA_MS ? "" : "MISS");
            } else {
                std::printf("%5.2fx %s\n", worker / in_process, worker / in_process <= MAX_WORKER_SHARE ? "" : "MISS");
            }
        }
        // Measured with the repeated rows.
        if (Times()[RowName(model, false, "repeated")].empty() || Times()[RowName(model, true, "repeated")].empty()) continue;
        const double alone = PeakMemory(false, FileOf(model)).own;
        const double together = PeakMemory(true, FileOf(model)).together;
        if (alone > 0.0) {
            std::printf("  %-27s memory   in-process %8.1f MB  host and worker together %6.1f MB  %5.2fx %s\n",
                        model.name, alone, together, together / alone, together / alone <= MAX_MEMORY_SHARE ? "" : "MISS");
        }
    }
    std::printf("  limits: worker <= %.2fx in-process, or %.0f ms more on the 12-triangle file; memory <= %.1fx\n",
                MAX_WORKER_SHARE, MAX_SMALL_FILE_EXTRA_MS, MAX_MEMORY_SHARE);
}

}  // namespace

int main(int argc, char** argv)
{
    // The imports log nothing of interest here.
    ulog::InstallHandler(std::make_shared<ulog::IgnorantHandler>(ulog::Type::Critical));
    if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) return Measure(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--time") == 0) return Time(argv[2], argv[3], argv[4]);
    for (const Case& model : CASES) {
        for (const bool in_worker : {false, true}) {
            benchmark::RegisterBenchmark(RowName(model, in_worker, "repeated").c_str(), BM_Import, model, in_worker)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
            benchmark::RegisterBenchmark(RowName(model, in_worker, "first").c_str(), BM_FirstImport, model, in_worker)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseManualTime();
        }
    }
    // The defaults come first, so that the command line's own flags win.
    std::vector<char*> arguments = {argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                                    const_cast<char*>("--benchmark_repetitions=5")};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    // What only the first import of a process pays (Assimp sets itself up, the worker ahead of the next
    // import is not there yet) belongs to the "first" rows, not to the repeated ones.
    const std::string& small_file = FileOf(*std::find_if(std::begin(CASES), std::end(CASES), [](const Case& model) { return model.small; }));
    Import(false, small_file);
    Import(true, small_file);
    benchmark::RunSpecifiedBenchmarks();
    ReportTargets();
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::path(Path("x")).parent_path());
    return 0;
}
