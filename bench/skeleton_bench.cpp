// The steps of one frame of a played skeleton at 2,000, 20,000 and 200,000 bones, each of which must grow
// linearly with the bones: reading a BVH capture of that many joints (Assimp alone and the whole import),
// copying the skeleton, the skeleton resource with its action box, matching the action to the bones and
// sampling it into a pose, posing the skeleton, the matrices the renderer uploads, and under a display
// (Xvfb on machines without one) the renderer's SetPose with its upload and a whole frame of the render
// system.
//
// The capture is a wide tree: a root with every other joint as its child, each ending in an End Site,
// four frames of motion, as a hand-made stress file has it. The per-bone figure
// ("s_per_bone") of a step stays the same from 2,000 to 200,000 bones when the step is linear.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <glbinding/gl/gl.h>

#include "HiddenRenderTarget.h"

#include "NEVO/modules/SkeletonResource.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/SkeletonRenderer.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/SkeletonActionSampler.h"
#include "ZOLT/src/io/Importer.h"

namespace {

constexpr int FRAMES = 4;
constexpr glm::uvec2 SIZE(1280, 720);  // that of the hidden target

void OverBoneCounts(benchmark::internal::Benchmark* family)
{
    family->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The BVH text of a root and joints - 1 joints hanging from it, each with an End Site.
std::string WideCapture(int joints)
{
    std::ostringstream text;
    text << "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
            "Yrotation\n";
    for (int j = 1; j < joints; ++j) {
        text << "JOINT j" << j << "\n{\nOFFSET " << (j % 7 - 3) << " 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
             << "End Site\n{\nOFFSET 0 1 0\n}\n}\n";
    }
    text << "}\nMOTION\nFrames: " << FRAMES << "\nFrame Time: 0.1\n";
    for (int f = 0; f < FRAMES; ++f) {
        text << "0 0 0 " << f * 5 << " 0 0";
        for (int j = 1; j < joints; ++j) {
            text << ' ' << (f * 3 + j) % 20 << " 0 " << (j + f) % 9;
        }
        text << '\n';
    }
    return text.str();
}

// The capture of that many joints as a file, written once per run.
const std::string& CapturePath(int joints)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[joints];
    if (path.empty()) {
        const auto dir = std::filesystem::temp_directory_path() / ("skeleton_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / ("wide" + std::to_string(joints) + ".bvh")).string();
        std::ofstream(path, std::ios::binary) << WideCapture(joints);
    }
    return path;
}

struct Capture {
    zolt::Skeleton skeleton;
    zolt::SkeletonAction action;
};

// The skeleton and first action of the capture, imported once per run.
const Capture& Imported(int joints)
{
    static std::map<int, std::unique_ptr<Capture>> captures;
    std::unique_ptr<Capture>& capture = captures[joints];
    if (!capture) {
        capture = std::make_unique<Capture>();
        zolt::Importer importer;
        std::vector<zolt::SkeletonAction> actions;
        if (importer.LoadFile(CapturePath(joints)) && importer.GetSkeleton(capture->skeleton, 0)) {
            importer.GetAllSkeletonActions(capture->skeleton.GetName(), actions);
        }
        if (!actions.empty()) capture->action = actions.front();
    }
    return *capture;
}

// Rejects a run whose import went wrong, and labels the others with their time per bone.
bool Usable(benchmark::State& state, const Capture& capture)
{
    if (capture.skeleton.GetBoneCount() == 0 || capture.action.IsEmpty()) {
        state.SkipWithError("the capture did not import");
        return false;
    }
    return true;
}

// The time per bone ("s_per_bone", with SI prefixes), which stays the same over the bone counts when the
// step is linear.
void PerBone(benchmark::State& state, std::uint32_t bones)
{
    state.counters["bones"] = bones;
    state.counters["s_per_bone"] =
        benchmark::Counter(static_cast<double>(bones) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AssimpReadsCapture(benchmark::State& state)
{
    const std::string& path = CapturePath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // As the import asks: no mesh of bone shapes for a file that holds only a skeleton.
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_OptimizeMeshes);
        benchmark::DoNotOptimize(scene);
    }
    PerBone(state, static_cast<std::uint32_t>(state.range(0)));
}
BENCHMARK(BM_AssimpReadsCapture)->Apply(OverBoneCounts);

void BM_ImportCapture(benchmark::State& state)
{
    const std::string& path = CapturePath(static_cast<int>(state.range(0)));
    std::uint32_t bones = 0;
    for (auto _ : state) {
        zolt::Importer importer;
        zolt::Skeleton skeleton;
        std::vector<zolt::SkeletonAction> actions;
        importer.LoadFile(path);
        importer.GetSkeleton(skeleton, 0);
        importer.GetAllSkeletonActions(skeleton.GetName(), actions);
        bones = skeleton.GetBoneCount();
    }
    if (bones == 0) state.SkipWithError("the capture did not import");
    PerBone(state, bones);
}
BENCHMARK(BM_ImportCapture)->Apply(OverBoneCounts);

void BM_CopySkeleton(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    for (auto _ : state) {
        zolt::Skeleton copy(capture.skeleton);
        benchmark::DoNotOptimize(copy.GetBoneCount());
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_CopySkeleton)->Apply(OverBoneCounts);

// What the viewer does once per skeleton before its first frame: the resource with its rest pose and the
// box over the whole action.
void BM_MakeSkeletonResource(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    for (auto _ : state) {
        nevo::modules::SkeletonResource resource("capture", capture.skeleton, capture.action);
        benchmark::DoNotOptimize(resource.GetActionBoundingBox());
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_MakeSkeletonResource)->Apply(OverBoneCounts);

// Matching the action's channels to the bones, once per view that plays it.
void BM_MatchAction(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    for (auto _ : state) {
        const zolt::SkeletonActionSampler sampler(capture.action, capture.skeleton);
        benchmark::DoNotOptimize(&sampler);
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_MatchAction)->Apply(OverBoneCounts);

// Sampling the action between two of its keys into the pose a played skeleton keeps from frame to frame.
void BM_SampleAction(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    const zolt::SkeletonActionSampler sampler(capture.action, capture.skeleton);
    zolt::SkeletonPose pose;
    float time = 0.0f;
    for (auto _ : state) {
        sampler.AdjustPoseToTime(time, &pose);
        time = time > 0.25f ? 0.0f : time + 0.01f;
        benchmark::DoNotOptimize(pose.bone_transforms.data());
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_SampleAction)->Apply(OverBoneCounts);

void BM_ApplyPose(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    zolt::Skeleton skeleton(capture.skeleton);
    zolt::SkeletonPose pose;
    capture.action.AdjustPoseToTime(0.15f, capture.skeleton, &pose);
    for (auto _ : state) {
        skeleton.ApplyPose(pose, false);
        benchmark::DoNotOptimize(skeleton.GetBone(0u)->GetTail());
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_ApplyPose)->Apply(OverBoneCounts);

void BM_RendererMatrices(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    for (auto _ : state) {
        const nevo::draw::internal::SkeletonMatrices matrices = nevo::draw::internal::ComputeSkeletonMatrices(capture.skeleton);
        benchmark::DoNotOptimize(matrices.bones.data());
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_RendererMatrices)->Apply(OverBoneCounts);

// One hidden window and render system for all runs; null without a display.
HiddenRenderTarget* SharedDisplay() { return SharedOrNull<HiddenRenderTarget>(); }

// Posing the renderer's copy and uploading its matrices, as every played frame does.
void BM_RendererSetPose(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    if (SharedDisplay() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    nevo::draw::SkeletonRenderer renderer(capture.skeleton);
    zolt::SkeletonPose pose;
    capture.action.AdjustPoseToTime(0.15f, capture.skeleton, &pose);
    for (auto _ : state) {
        renderer.SetPose(pose);
        gl::glFinish();
    }
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_RendererSetPose)->Apply(OverBoneCounts);

// A whole frame of the render system with the skeleton in view, drawn as octahedra with joints (the
// default look) while it is posed anew.
void BM_RenderFrame(benchmark::State& state)
{
    const Capture& capture = Imported(static_cast<int>(state.range(0)));
    if (!Usable(state, capture)) return;
    HiddenRenderTarget* display = SharedDisplay();
    if (display == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    auto renderer = std::make_shared<nevo::draw::SkeletonRenderer>(capture.skeleton);
    auto scene = std::make_shared<nevo::draw::Scene>(0, 0, static_cast<int>(SIZE.x), static_cast<int>(SIZE.y));
    const geom::TAabb<3, float> box = zolt::GetAabb3(capture.skeleton);
    const glm::vec3 centre = 0.5f * (box.min + box.max);
    scene->GetCamera()->SetPositionAndLookAt(centre + (box.max - box.min) + glm::vec3(0.0f, 0.0f, 1.0f), centre,
                                             {0.0f, 0.0f, 1.0f});
    scene->AddInstance(renderer, std::make_shared<nevo::draw::SkeletonStyle>(), 0);
    display->renderSystem->AddScene(scene);
    display->renderSystem->LoadShaders();
    const zolt::SkeletonActionSampler sampler(capture.action, capture.skeleton);
    zolt::SkeletonPose pose;
    float time = 0.0f;
    // The first frame loads the programs.
    display->output->Bind();
    display->renderSystem->Render();
    gl::glFinish();
    for (auto _ : state) {
        sampler.AdjustPoseToTime(time, &pose);
        renderer->SetPose(pose);
        display->output->Bind();
        display->renderSystem->Render();
        gl::glFinish();
        time = time > 0.25f ? 0.0f : time + 0.01f;
    }
    display->renderSystem->RemoveScene(scene);
    PerBone(state, capture.skeleton.GetBoneCount());
}
BENCHMARK(BM_RenderFrame)->Apply(OverBoneCounts);

}  // namespace

BENCHMARK_MAIN();
