// Import record throughput against the physical limit measured in the same run: the parts of a
// 1M-triangle mesh (500k vertices with normals and uvs) and of a 60-bone capture of 20,000 frames are
// written and read back in memory and through a pipe (a writer thread, as the import worker is, copying its
// arrays into the pipe or lending them to it), beside copying the same bytes through the same pipe.
// Counters give the record's size and the bytes per second.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/tests/ImportRecordTestSupport.h"

namespace {

class SilentHandler : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override {}
};

ai_utils::ImportedParts MeshParts()
{
    ai_utils::ImportedParts parts;
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    zolt::PointCloud& points = *mesh.points;
    constexpr std::uint32_t side = 708;  // 708^2 vertices, 2 * 707^2 ~ 1M triangles
    points.Resize(side * side);
    points.AddNormals();
    points.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    auto* uvs = points.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
    for (std::uint32_t i = 0; i < points.GetSize(); ++i) {
        const glm::vec2 uv(static_cast<float>(i % side) / side, static_cast<float>(i / side) / side);
        points.GetPositions()[i] = glm::vec3(uv, 0.0f);
        points.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
        uvs[i] = uv;
    }
    auto& faces = mesh.triangulation->GetFaces();
    for (std::uint32_t y = 0; y + 1 < side; ++y) {
        for (std::uint32_t x = 0; x + 1 < side; ++x) {
            const std::uint32_t i = y * side + x;
            faces.emplace_back(i, i + 1, i + side);
            faces.emplace_back(i + 1, i + side + 1, i + side);
        }
    }
    parts.materials.emplace_back();
    parts.meshes.Add("grid", 0, std::move(mesh));
    return parts;
}

ai_utils::ImportedParts CaptureParts()
{
    ai_utils::ImportedParts parts;
    parts.skeletons.emplace_back();
    zolt::Skeleton& skeleton = *parts.skeletons.back().Built();
    skeleton.SetName("capture");
    zolt::SkeletonAction action;
    action.name = "take";
    action.skeleton_name = "capture";
    action.frame_rate = 120.0f;
    for (int bone = 0; bone < 60; ++bone) {
        const std::string name = "joint" + std::to_string(bone);
        if (bone == 0) {
            skeleton.AddBoneToRoot(name, zolt::BoneTransform());
        } else {
            skeleton.AddBone(name, "joint" + std::to_string(bone - 1), zolt::BoneTransform());
        }
        auto& rotation = action.bone_channels[name].rotation.keyframes;
        for (int frame = 0; frame < 20000; ++frame) {
            rotation.push_back({glm::quat(1.0f, 0.0f, 0.0f, 0.0f), static_cast<float>(frame) / 120.0f});
        }
    }
    parts.actions.emplace_back(std::move(action));
    return parts;
}

const ai_utils::ImportedParts& Parts(int which)
{
    static const ai_utils::ImportedParts mesh = MeshParts();
    static const ai_utils::ImportedParts capture = CaptureParts();
    return which == 0 ? mesh : capture;
}

const std::string& Record(int which)
{
    static std::string records[2];
    std::string& record = records[which];
    if (record.empty()) {
        zolt::worker::WriteImportRecord(Parts(which), [&record](const void* data, std::size_t size) {
            record.append(static_cast<const char*>(data), size);
            return true;
        });
    }
    return record;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = zolt::system_calls::RetryOnInterrupt([&] { return write(fd, bytes, size); });
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

class PipeSource : public zolt::worker::RecordSource {
public:
    explicit PipeSource(int fd) : fd_(fd) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        const ssize_t got = zolt::system_calls::RetryOnInterrupt([&] { return read(fd_, data, size); });
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    int fd_;
};

void SetBytes(benchmark::State& state, int which)
{
    const auto bytes = static_cast<double>(Record(which).size());
    state.counters["record_MB"] = bytes / 1e6;
    state.counters["bytes_per_second"] =
        benchmark::Counter(bytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WriteToMemory(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    std::string record;
    record.reserve(Record(which).size());
    for (auto _ : state) {
        record.clear();
        zolt::worker::WriteImportRecord(Parts(which), [&record](const void* data, std::size_t size) {
            record.append(static_cast<const char*>(data), size);
            return true;
        });
        benchmark::DoNotOptimize(record.data());
    }
    SetBytes(state, which);
}

void BM_ReadFromMemory(benchmark::State& state)
{
    ulog::InstallHandler(std::make_shared<SilentHandler>());
    const int which = static_cast<int>(state.range(0));
    const std::string& record = Record(which);
    for (auto _ : state) {
        ai_utils::ImportedParts parts;
        if (!zolt::worker::ReadImportRecord(record.data(), record.size(), parts).empty()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(parts.meshes.Size());
    }
    SetBytes(state, which);
}

// The worker's path without the spawning: parts written into a pipe by one thread as the worker writes
// them, copied (argument 1: 0) or lent to the pipe (1), and read into parts by another.
void BM_ThroughPipe(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const bool lent = state.range(1) != 0;
    Record(which);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) state.SkipWithError("no pipe");
        fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);  // as the host sets the worker's pipe
        std::thread writer([&] {
            zolt::worker::PipeSink sink(fds[1]);
            const auto write = [&](const void* data, std::size_t size) { return sink.Write(data, size); };
            const auto lend = [&](const void* data, std::size_t size) { return sink.Lend(data, size); };
            zolt::worker::WriteImportRecord(Parts(which), write, lent ? zolt::worker::RecordSink(lend) : nullptr);
            sink.Flush();
            close(fds[1]);
        });
        PipeSource source(fds[0]);
        ai_utils::ImportedParts parts;
        if (!zolt::worker::ReadImportRecord(source, parts).empty()) state.SkipWithError("refused");
        writer.join();
        close(fds[0]);
        benchmark::DoNotOptimize(parts.meshes.Size());
    }
    SetBytes(state, which);
}

// The floor: the record's bytes copied through a pipe into a buffer of their size.
void BM_PipeCopyFloor(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::string& record = Record(which);
    std::string target(record.size(), '\0');
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) state.SkipWithError("no pipe");
        fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);  // as the host sets the worker's pipe
        std::thread writer([&] {
            WriteAll(fds[1], record.data(), record.size());
            close(fds[1]);
        });
        PipeSource source(fds[0]);
        if (!source.ReadAll(target.data(), target.size())) state.SkipWithError("cut short");
        writer.join();
        close(fds[0]);
        benchmark::DoNotOptimize(target.data());
    }
    SetBytes(state, which);
}

}  // namespace

// Argument 0: the 1M-triangle mesh; 1: the 60-joint capture of 20,000 frames.
BENCHMARK(BM_WriteToMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughPipe)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PipeCopyFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
