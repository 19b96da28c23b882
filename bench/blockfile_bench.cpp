// Block file throughput against the physical limit measured in the same run: writing and reading a
// 10^7-point cloud (positions, normals, colours) and a full 1920x1200 scan, beside a plain fwrite/fread
// of the same number of bytes to the same directory (page cache warm).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockExporter.h"
#include "ZOLT/src/io/DataBlockImporter.h"

namespace {

// Compares the block file exporter and importer with bare stdio on equal byte counts, reporting
// bytes per second. Argument 0 or 1 selects LargeCloud or FullScan, each built once on first use,
// and with it the file name under kDirectory. The block benchmarks write that file through Write;
// the plain ones only look up its size or read it, so a block row has to come first, as the
// registrations at the end arrange. The files are left in place after the run.
const std::string kDirectory = std::filesystem::temp_directory_path().string() + "/blockfile_bench";

// Drops each message it is handed, so that log text and the cost of printing it stay out of the
// results.
class SilentHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override {}
};

// At 36 bytes a point (three vectors of three floats) this holds about 360 MB until the program
// exits. The benchmarks first call it before their timed loops, so building it is not measured.
const zolt::PointCloud& LargeCloud() {
    static const zolt::PointCloud cloud = [] {
        zolt::PointCloud c;
        c.Resize(10'000'000);
        c.AddNormals();
        c.AddColors();
        for (std::uint32_t i = 0; i < c.GetSize(); ++i) {
            c.GetPositions()[i] = glm::vec3(static_cast<float>(i), 1.0f, 2.0f);
            c.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
            c.GetColors()[i] = zolt::Color3f(0.5f, 0.5f, 0.5f);
        }
        c.SetSpace(utils::ZOLT_CAMERA_SPACE);
        return c;
    }();
    return cloud;
}

const zolt::Scan& FullScan() {
    static const zolt::Scan scan = [] {
        zolt::Scan s;
        s.SetResolution({1920, 1200});
        s.AddNormals();
        std::vector<glm::uvec2> pixels;
        for (std::uint32_t y = 0; y < 1200; ++y) {
            // Row by row, so pixel (x, y) becomes entry y * 1920 + x: (5, 2) is entry 3845 of
            // 2,304,000.
            for (std::uint32_t x = 0; x < 1920; ++x) pixels.emplace_back(x, y);
        }
        s.AddPointsAt(pixels);
        for (std::uint32_t i = 0; i < s.GetSize(); ++i) s.GetPositions()[i] = glm::vec3(1.0f, 2.0f, 3.0f);
        s.SetSpace(utils::ZOLT_CAMERA_SPACE);
        return s;
    }();
    return scan;
}

std::string Path(const std::string& name) {
    std::filesystem::create_directories(kDirectory);
    return kDirectory + "/" + name;
}

// The cast below is unchecked: is_scan may be true only when cloud really refers to a Scan.
std::uintmax_t Write(const zolt::PointCloud& cloud, bool is_scan, const std::string& path) {
    zolt::io::DataBlockExporter exporter;
    exporter.OpenFile(path, true);
    if (is_scan) {
        exporter.WriteScan(static_cast<const zolt::Scan&>(cloud));
    } else {
        exporter.WritePointCloud(cloud);
    }
    // Closed before the size is taken, so that no bytes still buffered by the exporter are missed.
    exporter.CloseFile();
    return std::filesystem::file_size(path);
}

void BM_BlockFileWrite(benchmark::State& state) {
    const bool is_scan = state.range(0) == 1;
    // Both branches are lvalues and Scan derives from PointCloud, so the reference binds to the
    // static object itself. Nothing is copied or sliced, and the cast back to Scan in Write stays
    // valid.
    const zolt::PointCloud& cloud = is_scan ? FullScan() : LargeCloud();
    const std::string path = Path(is_scan ? "scan.zolt" : "cloud.zolt");
    std::uintmax_t bytes = 0;
    for (auto _ : state) bytes = Write(cloud, is_scan, path);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_BlockFileRead(benchmark::State& state) {
    const bool is_scan = state.range(0) == 1;
    const std::string path = Path(is_scan ? "scan.zolt" : "cloud.zolt");
    // Written here, outside the timed loop, so the read row does not depend on an earlier write
    // row.
    const std::uintmax_t bytes = Write(is_scan ? FullScan() : LargeCloud(), is_scan, path);
    for (auto _ : state) {
        zolt::io::DataBlockImporter importer;
        importer.OpenFile(path);
        if (is_scan) {
            zolt::Scan scan;
            benchmark::DoNotOptimize(importer.ReadScan(scan, 0));
        } else {
            zolt::PointCloud cloud;
            benchmark::DoNotOptimize(importer.ReadPointCloud(cloud, 0));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// The limit: the same number of bytes through one fwrite or fread of a buffer that already exists.
void BM_PlainWrite(benchmark::State& state) {
    const bool is_scan = state.range(0) == 1;
    // file_size throws if the block file does not exist yet.
    const std::uintmax_t bytes = std::filesystem::file_size(Path(is_scan ? "scan.zolt" : "cloud.zolt"));
    // Filling the buffer touches its pages now, which keeps the first-touch cost out of the timed
    // writes.
    std::vector<char> buffer(bytes, 1);
    const std::string path = Path("plain.bin");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_PlainRead(benchmark::State& state) {
    const bool is_scan = state.range(0) == 1;
    const std::string path = Path(is_scan ? "scan.zolt" : "cloud.zolt");
    const std::uintmax_t bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        // A fresh buffer each time, as the reader fills a fresh object.
        std::unique_ptr<char[]> buffer(new char[bytes]);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // new char[bytes] leaves the memory unwritten, so fread also pays for touching it first; a
        // zero-filled buffer would add a second pass over it.
        benchmark::DoNotOptimize(std::fread(buffer.get(), 1, bytes, file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// The variable exists only for its initializer, which installs the handler before main starts the
// benchmarks.
const bool silenced = [] {
    ulog::InstallHandler(std::make_shared<SilentHandler>());
    return true;
}();

}  // namespace

// Argument 0: the 10^7-point cloud; 1: the 1920x1200 scan. Each plain row follows the block rows of
// the same file, whose size it uses.
BENCHMARK(BM_BlockFileWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is what counts here, since time spent waiting for the file system would not show up as
// CPU time.
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockFileRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
