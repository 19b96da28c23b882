// Speed of colour-mapping large value arrays (against a plain copy of the colour bytes as the limit) and
// of baking a skeleton action into per-frame poses and of adding many key frames at once.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>
#include <omp.h>

#include "ZOLT/src/ColorMap.h"
#include "ZOLT/src/Interpolator.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"

namespace {

constexpr std::size_t kValueCount = 10'000'000;

const std::vector<float>& Values() {
    static const std::vector<float> values = [] {
        std::vector<float> v(kValueCount);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::fmod(static_cast<float>(i) * 0.6180339f, 1.0f);
        return v;
    }();
    return values;
}

void SetColorBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(kValueCount * sizeof(zolt::Color3f)));
    state.counters["threads"] = omp_get_max_threads();
}

// The limit: copying as many colour bytes as the mapping writes, on one thread.
void BM_CopyColorBytes(benchmark::State& state) {
    const std::vector<zolt::Color3f> source(kValueCount, zolt::Color3f(0.1f, 0.2f, 0.3f));
    std::vector<zolt::Color3f> target(kValueCount);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kValueCount * sizeof(zolt::Color3f));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetColorBytes(state);
}
BENCHMARK(BM_CopyColorBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit for a function that hands back a new array: allocating it and copying the colour bytes in.
void BM_CopyColorBytesIntoNewArray(benchmark::State& state) {
    const std::vector<zolt::Color3f> source(kValueCount, zolt::Color3f(0.1f, 0.2f, 0.3f));
    for (auto _ : state) {
        std::vector<zolt::Color3f> target(source);
        benchmark::DoNotOptimize(target.data());
    }
    SetColorBytes(state);
}
BENCHMARK(BM_CopyColorBytesIntoNewArray)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key list of few keys, one of many keys, and the hash.
void OverMaps(benchmark::internal::Benchmark* family) {
    for (zolt::ColorMap map : {zolt::ColorMap::Rainbow, zolt::ColorMap::Colorful, zolt::ColorMap::Scattered}) {
        family->Arg(int(map));
    }
    family->Unit(benchmark::kMillisecond)->UseRealTime();
}

// One value at a time on the calling thread.
void BM_MapValueToColorSerial(benchmark::State& state) {
    const auto map = static_cast<zolt::ColorMap>(state.range(0));
    const std::vector<float>& values = Values();
    std::vector<zolt::Color3f> colors(kValueCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kValueCount; ++i) colors[i] = zolt::MapValueToColor(values[i], map);
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(zolt::ColorMapToString(map));
    SetColorBytes(state);
}
BENCHMARK(BM_MapValueToColorSerial)->Apply(OverMaps);

// The array form on all OpenMP threads, result allocation included.
void BM_MapValuesToColorsParallel(benchmark::State& state) {
    const auto map = static_cast<zolt::ColorMap>(state.range(0));
    const std::vector<float>& values = Values();
    for (auto _ : state) {
        std::vector<zolt::Color3f> colors = zolt::MapValuesToColors(values, map);
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetLabel(zolt::ColorMapToString(map));
    SetColorBytes(state);
}
BENCHMARK(BM_MapValuesToColorsParallel)->Apply(OverMaps);

// The normalising form, as the framework's gadgets call it.
void BM_MapValuesToColorsNormalised(benchmark::State& state) {
    const std::vector<float>& values = Values();
    const auto normalise = [](float value) { return (value - 0.25f) * 2.0f; };
    for (auto _ : state) {
        std::vector<zolt::Color3f> colors = zolt::MapValuesToColors(values, normalise, zolt::ColorMap::Rainbow);
        benchmark::DoNotOptimize(colors.data());
    }
    SetColorBytes(state);
}
BENCHMARK(BM_MapValuesToColorsNormalised)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixty bones in chains of ten under six root bones; every bone has a rotation and a position track
// with one key per second over a minute, and the action is baked at 120 poses per second.
constexpr int kBones = 60;
constexpr float kSeconds = 60.0f;

zolt::Skeleton MakeSkeleton() {
    zolt::Skeleton skeleton;
    for (int chain = 0; chain < 6; ++chain) {
        std::string parent;
        for (int link = 0; link < kBones / 6; ++link) {
            const std::string name = "bone_" + std::to_string(chain) + "_" + std::to_string(link);
            const glm::vec3 tail(float(chain), float(link + 1), 0.5f * float(link));
            if (parent.empty()) {
                skeleton.AddBoneToRoot(name, tail);
            } else {
                skeleton.AddBone(name, parent, tail);
            }
            parent = name;
        }
    }
    return skeleton;
}

zolt::SkeletonAction MakeAction(const zolt::Skeleton& skeleton) {
    zolt::SkeletonAction action;
    action.name = "bench";
    action.frame_rate = 120.0f;
    for (const std::string& name : skeleton.GetAllBoneCaptions()) {
        zolt::SkeletonAction::BoneChannels& channels = action.bone_channels[name];
        for (int second = 0; second <= int(kSeconds); ++second) {
            const float time = float(second);
            channels.rotation.AddKeyframe(time, glm::angleAxis(0.1f * time, glm::vec3(0.0f, 0.0f, 1.0f)));
            channels.position.AddKeyframe(time, glm::vec3(0.0f, 0.01f * time, 0.0f));
        }
    }
    for (int second = 0; second <= int(kSeconds); ++second) {
        action.root_position.AddKeyframe(float(second), glm::vec3(float(second), 0.0f, 0.0f));
    }
    return action;
}

void BM_BakeAction(benchmark::State& state) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    const zolt::SkeletonAction action = MakeAction(skeleton);
    std::size_t poses = 0;
    for (auto _ : state) {
        std::vector<zolt::SkeletonPose> baked = action.BakePoseAnimation(skeleton);
        poses = baked.size();
        benchmark::DoNotOptimize(baked.data());
    }
    state.counters["poses"] = double(poses);
    state.counters["bone_transforms_per_s"] =
        benchmark::Counter(double(poses) * kBones * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BakeAction)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Key frames read from a file in descending time order, added with one sort (one by one, each would
// go to the front of the list, which is quadratic).
static void BM_AddKeyframesDescending(benchmark::State& state)
{
    std::vector<zolt::Interpolator<glm::vec3>::Keyframe> keys;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        keys.push_back({glm::vec3(static_cast<float>(i)), static_cast<float>(state.range(0) - i)});
    }
    for (auto _ : state) {
        zolt::Interpolator<glm::vec3> interpolator;
        interpolator.AddKeyframes(keys);
        benchmark::DoNotOptimize(interpolator.keyframes.data());
    }
}
BENCHMARK(BM_AddKeyframesDescending)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
