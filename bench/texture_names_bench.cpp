// What the texture names of a model's materials cost the host: 10,000, 20,000 and 40,000 materials naming
// three distinct texture files each (diffuse, normal map, displacement map), answered by the test stand-in
// for the model reader, whose model file lists them. The files do not exist ("missing"), exist as tiny
// PNG pictures ("pictures"), or every other one exists ("mix"). Each import runs in a fresh process; the
// rows give its wall time (the "real" time, the workers' work included), the host's own processor time,
// its peak resident size past its size before the import, in MB, and the lines it logged.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStatus.h"
#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/worker/host/WorkerSetup.h"

namespace zolt::worker {

// The stand-in beside the installed worker, with the installed limits.
WorkerSetup CurrentWorkerSetup()
{
    const std::filesystem::path worker = InstalledWorkerProgram();
    return {(worker.parent_path() / "zolt_import_worker_standin").string(), WorkerLimits()};
}

}  // namespace zolt::worker

namespace {

enum class Files { Missing, Pictures, Mix };

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zolt_texture_names_bench_" + std::to_string(::getpid()));
    return folder;
}

// The folder of one case, with its model file: one material a line, three names split at tabs. Pictures
// are links to one tiny PNG, each a file of its own name.
std::string WriteModel(int materials, Files files)
{
    namespace fs = std::filesystem;
    const fs::path folder = Folder() / (std::to_string(materials) + "_" + std::to_string(int(files)));
    const fs::path model = folder / "m.obj";
    if (fs::exists(model)) return model.string();
    fs::create_directories(folder);
    // A file takes at most so many links.
    const auto picture = [&folder](int n) {
        const fs::path path = folder / ("picture_" + std::to_string(n / 50000) + ".png");
        if (!fs::exists(path)) {
            zolt::Image image(2, 2);
            image.SetPixel(0, 0, zolt::Color3b(200, 10, 10));
            image.SaveToFile(path.string());
        }
        return path;
    };
    std::ofstream out(model);
    out << "name-textures";
    for (int i = 0; i < materials; ++i) {
        out << '\n';
        for (int slot = 0; slot < 3; ++slot) {
            const std::string name = "texture_" + std::to_string(i) + "_" + std::to_string(slot) + ".png";
            const int n = i * 3 + slot;
            if (files == Files::Pictures || (files == Files::Mix && n % 2 == 0)) {
                fs::create_hard_link(picture(n), folder / name);
            }
            out << (slot > 0 ? "\t" : "") << name;
        }
    }
    out << '\n';
    return model.string();
}

double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One import in a forked child: wall seconds, host processor seconds, peak MB past the start.
struct Measured {
    double wall = 0;
    double processor = 0;
    double peak_mb = 0;
    int loaded = 0;
    long log_lines = 0;
};

// Counts the lines the import logs, in place of the console.
class CountingLog : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override { ++lines; }
    long lines = 0;
};

Measured ImportInChild(const std::string& model)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        const auto log = std::make_shared<CountingLog>();
        ulog::InstallHandler(log);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = bench::StatusMB("VmRSS:");
        const double processor = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        zolt::AssimpImporter importer;
        Measured measured;
        measured.loaded = importer.LoadFile(model) ? 1 : 0;
        measured.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        measured.processor = ProcessorSeconds() - processor;
        measured.peak_mb = bench::StatusMB("VmHWM:") - before;
        measured.log_lines = log->lines;
        const ssize_t written = ::write(pipe_fds[1], &measured, sizeof measured);
        ::_exit(written == sizeof measured ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    Measured measured;
    if (::read(pipe_fds[0], &measured, sizeof measured) != sizeof measured) measured = {};
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return measured;
}

void TextureNames(benchmark::State& state, Files files)
{
    const std::string model = WriteModel(static_cast<int>(state.range(0)), files);
    Measured last;
    for (auto _ : state) {
        last = ImportInChild(model);
        state.SetIterationTime(last.wall);
    }
    state.counters["host_cpu_s"] = last.processor;
    state.counters["host_peak_MB"] = last.peak_mb;
    state.counters["loaded"] = last.loaded;
    state.counters["log_lines"] = static_cast<double>(last.log_lines);
}

void Args(benchmark::internal::Benchmark* bench)
{
    bench->Arg(10000)->Arg(20000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_CAPTURE(TextureNames, missing, Files::Missing)->Apply(Args);
BENCHMARK_CAPTURE(TextureNames, pictures, Files::Pictures)->Apply(Args);
BENCHMARK_CAPTURE(TextureNames, mix, Files::Mix)->Apply(Args);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
