// Frames per second of the render system at 1280 x 720 with a scene of 10^6 coloured points, with and
// without anti-aliasing. The points go through the simple-colour program, the plainest path of the
// render system; the element renderers are measured against this baseline. Then the cost of thousands
// of one-triangle parts against one part of as many triangles: making their renderers (time and heap),
// a program load after one more part, the first load of them all, and a frame. Needs a display.

#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glbinding/gl/gl.h>

#include "HiddenRenderTarget.h"

#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/ProgramList.h"
#include "QOR/Uniforms.h"
#include "QOR/Window.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Triangulation.h"

namespace {

constexpr glm::uvec2 SIZE(1280, 720);

struct PointsStyle : nevo::draw::Style {};

// A cloud of points in the unit cube around the origin, coloured by position.
class PointsRenderer : public nevo::draw::Renderer {
public:
    explicit PointsRenderer(std::uint32_t count) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        std::vector<glm::vec3> positions(count);
        std::vector<glm::vec3> colours(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            positions[i] = {coordinate(random), coordinate(random), coordinate(random)};
            colours[i] = positions[i] * 0.5f + 0.5f;
        }
        points_ = qor::ArrayObject::Create(count);
        points_->SetDrawMode(qor::DrawMode::Points);
        points_->Bind();
        points_->AddBufferBinding3f(0, positions.data());
        points_->AddBufferBinding3f(1, colours.data());
        points_->Unbind();
    }

    bool IsCompatibileWithStyle(const nevo::draw::Style* style) override {
        return dynamic_cast<const PointsStyle*>(style) != nullptr;
    }

protected:
    void OnRenderSimple() override {
        qor::SetUniform(7, 0u);
        qor::SetUniform(12, 0);
        points_->Bind();
        points_->Draw();
        points_->Unbind();
    }

private:
    std::shared_ptr<qor::ArrayObject> points_;
};

// One window, render system and cloud for all runs.
struct Fixture : HiddenRenderTarget {
    Fixture() : HiddenRenderTarget(SIZE) {
        auto scene = std::make_shared<nevo::draw::Scene>(0, 0, static_cast<int>(SIZE.x), static_cast<int>(SIZE.y));
        scene->GetCamera()->SetPositionAndLookAt({2.5f, -3.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        scene->groundGrid = nevo::draw::GROUND_GRID_XY;
        scene->AddInstance(std::make_shared<PointsRenderer>(1000000), std::make_shared<PointsStyle>(), 0);
        renderSystem->AddScene(scene);
    }
};

Fixture* SharedFixture() { return SharedOrNull<Fixture>(); }

void BM_RenderMillionPoints(benchmark::State& state) {
    Fixture* fixture = SharedFixture();
    if (fixture == nullptr) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    auto& renderSystem = *fixture->renderSystem;
    renderSystem.SetAntiAliasingMethod(static_cast<nevo::draw::AntiAliasing>(state.range(0)));
    renderSystem.LoadShaders();
    state.SetLabel("anti-aliasing " + std::to_string(static_cast<int>(renderSystem.GetAntiAliasingMethod())));
    for (auto _ : state) {
        fixture->output->Bind();
        renderSystem.Render();
        // Waits for the GPU so that a frame's time is its whole drawing.
        gl::glFinish();
    }
    if (!qor::GetError().empty()) {
        state.SkipWithError("OpenGL error during the frames");
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderMillionPoints)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Triangles first to first + count - 1 of a square grid of `total` triangles in the unit square.
zolt::Mesh GridTriangles(int first, int count, int total) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(total))));
    const float cell = 2.0f / static_cast<float>(side);
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(static_cast<std::uint32_t>(3 * count));
    glm::vec3* positions = mesh.points->GetPositions();
    std::vector<glm::uvec3> faces;
    for (int i = 0; i < count; ++i) {
        const float x = -1.0f + cell * static_cast<float>((first + i) % side);
        const float y = -1.0f + cell * static_cast<float>((first + i) / side);
        positions[3 * i] = {x, y, 0.0f};
        positions[3 * i + 1] = {x + 0.8f * cell, y, 0.0f};
        positions[3 * i + 2] = {x, y + 0.8f * cell, 0.0f};
        const auto corner = static_cast<unsigned int>(3 * i);
        faces.emplace_back(corner, corner + 1, corner + 2);
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(faces);
    return mesh;
}

double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The triangles as `parts` parts, each with its own renderer and style, in one scene of its own render system.
struct Parts {
    Parts(int parts, int triangles) {
        system = std::make_unique<nevo::draw::RenderSystem>(SIZE, nevo::draw::RenderSystem::Mode::Visualization);
        system->SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "shaders/");
        scene = std::make_shared<nevo::draw::Scene>(0, 0, static_cast<int>(SIZE.x), static_cast<int>(SIZE.y));
        scene->GetCamera()->SetPositionAndLookAt({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        system->AddScene(scene);
        std::vector<zolt::Mesh> meshes;
        for (int part = 0; part < parts; ++part) {
            const int first = static_cast<int>(static_cast<long long>(part) * triangles / parts);
            const int next = static_cast<int>(static_cast<long long>(part + 1) * triangles / parts);
            meshes.push_back(GridTriangles(first, next - first, triangles));
        }
        const double heapBefore = HeapBytes();
        for (const zolt::Mesh& mesh : meshes) {
            scene->AddInstance(std::make_shared<nevo::draw::MeshRenderer>(mesh), std::make_shared<nevo::draw::GeometryStyle>(), 0);
        }
        heapPerPart = (HeapBytes() - heapBefore) / parts;
        system->LoadShaders();
    }

    std::unique_ptr<nevo::draw::RenderSystem> system;
    std::shared_ptr<nevo::draw::Scene> scene;
    double heapPerPart = 0.0;
};

void BM_MakeParts(benchmark::State& state) {
    if (SharedFixture() == nullptr) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    double heapPerPart = 0.0;
    for (auto _ : state) {
        Parts parts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        heapPerPart = parts.heapPerPart;
        state.PauseTiming();
        parts.system.reset();
        parts.scene.reset();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_part"] = heapPerPart;
}

// The load that follows one more part, as the framework loads after every new renderer.
void BM_LoadAfterOneMorePart(benchmark::State& state) {
    if (SharedFixture() == nullptr) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    Parts parts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const zolt::Mesh extra = GridTriangles(0, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        const int id = parts.scene->AddInstance(std::make_shared<nevo::draw::MeshRenderer>(extra),
                                                std::make_shared<nevo::draw::GeometryStyle>(), 0);
        state.ResumeTiming();
        parts.system->LoadShaders();
        state.PauseTiming();
        parts.scene->RemoveInstance(id);
        state.ResumeTiming();
    }
}

// The first load of a scene of parts, which asks every part for its programs, with the programs built already.
void BM_FirstLoadOfParts(benchmark::State& state) {
    if (SharedFixture() == nullptr) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    Parts parts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto programs = std::make_shared<qor::ProgramList>();
    nevo::draw::RenderSystem(SIZE, programs, nevo::draw::RenderSystem::Mode::Visualization).AddScene(parts.scene);
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<nevo::draw::RenderSystem>(SIZE, programs, nevo::draw::RenderSystem::Mode::Visualization);
        state.ResumeTiming();
        system->AddScene(parts.scene);
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
}

void BM_PartsFrame(benchmark::State& state) {
    Fixture* fixture = SharedFixture();
    if (fixture == nullptr) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    Parts parts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fixture->output->Bind();
        parts.system->Render();
        gl::glFinish();
    }
    if (!qor::GetError().empty()) {
        state.SkipWithError("OpenGL error during the frames");
    }
}

// Arguments: parts, triangles in all.
BENCHMARK(BM_MakeParts)->Args({1, 20000})->Args({20000, 20000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadAfterOneMorePart)->Args({1, 20000})->Args({20000, 20000})->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(BM_FirstLoadOfParts)->Args({1, 20000})->Args({20000, 20000})->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_PartsFrame)->Args({1, 20000})->Args({20000, 20000})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
