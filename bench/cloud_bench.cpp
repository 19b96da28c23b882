// Speed of the point cloud's bulk editing (erase, append, change of space) and of the scan depth map,
// each beside a plain memory copy of the bytes it has to touch, which is the limit it can approach.

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"

namespace {

constexpr std::uint32_t POINTS = 10'000'000;
constexpr std::uint32_t SCAN_WIDTH = 1920;
constexpr std::uint32_t SCAN_HEIGHT = 1200;
// positions, normals and colours: three floats each.
constexpr std::size_t BYTES_PER_POINT = 36;

const zolt::PointCloud& FullCloud()
{
    static const zolt::PointCloud cloud = [] {
        zolt::PointCloud built;
        built.Resize(POINTS);
        built.AddNormals();
        built.AddColors();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (std::uint32_t i = 0; i < POINTS; ++i) {
            built.GetPositions()[i] = {unit(random), unit(random), unit(random) + 2.0f};
            built.GetNormals()[i] = glm::normalize(glm::vec3(unit(random), unit(random), 1.0f));
            built.GetColors()[i] = {0.5f, 0.25f, 1.0f};
        }
        return built;
    }();
    return cloud;
}

std::vector<std::uint32_t> TenPercentRandomIndices()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> pick(0, POINTS - 1);
    std::vector<std::uint32_t> indices(POINTS / 10);
    for (auto& index : indices) {
        index = pick(random);
    }
    return indices;
}

void BM_EraseTenPercentRandom(benchmark::State& state)
{
    const std::vector<std::uint32_t> indices = TenPercentRandomIndices();
    for (auto _ : state) {
        state.PauseTiming();
        zolt::PointCloud cloud(FullCloud());
        state.ResumeTiming();
        cloud.Erase(indices, nullptr);
        benchmark::DoNotOptimize(cloud.GetPositions());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_EraseTenPercentRandom)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain copy of the given number of bytes: the floor of an operation that reads and writes them once.
// Erasing moves at most the erased tenth of the points; a change of space rewrites positions and normals.
void BM_Memcpy(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> source(bytes, 1), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)
    ->Arg(static_cast<std::int64_t>(POINTS / 10 * BYTES_PER_POINT))
    ->Arg(std::int64_t{POINTS} * 24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AppendToEmpty(benchmark::State& state)
{
    for (auto _ : state) {
        zolt::PointCloud cloud;
        cloud.AddNormals();
        cloud.AddColors();
        cloud.Append(FullCloud());
        benchmark::DoNotOptimize(cloud.GetPositions());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(POINTS * BYTES_PER_POINT));
}
BENCHMARK(BM_AppendToEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fresh buffers of the same size filled by memcpy: what an append has to do at least.
void BM_MallocAndMemcpyCloud(benchmark::State& state)
{
    const zolt::PointCloud& source = FullCloud();
    for (auto _ : state) {
        for (const auto& property : source.GetProperties()) {
            const std::size_t bytes = POINTS * property.element_size;
            void* target = std::malloc(bytes);
            std::memcpy(target, property.data, bytes);
            benchmark::DoNotOptimize(target);
            std::free(target);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(POINTS * BYTES_PER_POINT));
}
BENCHMARK(BM_MallocAndMemcpyCloud)->Unit(benchmark::kMillisecond)->UseRealTime();

// Millimetre device camera to metre library camera and back, positions and normals.
void BM_TransformToSpace(benchmark::State& state)
{
    zolt::PointCloud cloud(FullCloud());
    cloud.SetSpace(utils::MEVTA_CAMERA_SPACE);
    bool towards_zolt = true;
    for (auto _ : state) {
        cloud.TransformToSpace(towards_zolt ? utils::ZOLT_CAMERA_SPACE : utils::MEVTA_CAMERA_SPACE);
        towards_zolt = !towards_zolt;
        benchmark::DoNotOptimize(cloud.GetPositions());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_TransformToSpace)->Unit(benchmark::kMillisecond)->UseRealTime();

const zolt::Scan& FullScan()
{
    static const zolt::Scan scan = [] {
        zolt::Scan built;
        built.SetResolution({SCAN_WIDTH, SCAN_HEIGHT});
        std::vector<glm::uvec2> pixels;
        pixels.reserve(std::size_t{SCAN_WIDTH} * SCAN_HEIGHT);
        for (std::uint32_t y = 0; y < SCAN_HEIGHT; ++y) {
            for (std::uint32_t x = 0; x < SCAN_WIDTH; ++x) {
                pixels.emplace_back(x, y);
            }
        }
        built.AddPointsAt(pixels);
        for (std::uint32_t i = 0; i < built.GetSize(); ++i) {
            const glm::uvec2 pixel = pixels[i];
            built.GetPositions()[i] = {static_cast<float>(pixel.x) * 0.001f, static_cast<float>(pixel.y) * 0.001f, -1.5f};
        }
        return built;
    }();
    return scan;
}

void BM_ScanDepthMap(benchmark::State& state)
{
    const zolt::Scan& scan = FullScan();
    for (auto _ : state) {
        auto map = zolt::Scan::ComputeDepthMap(scan);
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(state.iterations() * scan.GetSize());
}
BENCHMARK(BM_ScanDepthMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading positions and coordinates and writing one float per pixel.
void BM_MemcpyDepthMapInputs(benchmark::State& state)
{
    const std::size_t pixels = std::size_t{SCAN_WIDTH} * SCAN_HEIGHT;
    const std::size_t bytes = pixels * (12 + 8);
    std::vector<unsigned char> source(bytes, 1), target(bytes);
    std::vector<float> depth(pixels);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        std::memset(depth.data(), 0, pixels * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels));
}
BENCHMARK(BM_MemcpyDepthMapInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
