// Frames per second of the render system at 1280 x 720 with a scene of 10^6 coloured points, with and
// without anti-aliasing. The points go through the simple-colour program, the plainest path of the
// render system; the element renderers are measured against this baseline. Needs a display.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Uniforms.h"
#include "QOR/Window.h"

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
struct Fixture {
    Fixture() {
        qor::Window::InitParameters parameters;
        parameters.resolution = SIZE;
        parameters.hidden = true;
        parameters.samples = 0;
        parameters.swapInterval = 0;
        window = std::make_unique<qor::Window>(parameters);
        renderSystem = std::make_unique<nevo::draw::RenderSystem>(SIZE, nevo::draw::RenderSystem::Mode::Visualization);
        renderSystem->SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "shaders/");
        auto scene = std::make_shared<nevo::draw::Scene>(0, 0, static_cast<int>(SIZE.x), static_cast<int>(SIZE.y));
        scene->GetCamera()->SetPositionAndLookAt({2.5f, -3.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        scene->groundGrid = nevo::draw::GROUND_GRID_XY;
        scene->AddInstance(std::make_shared<PointsRenderer>(1000000), std::make_shared<PointsStyle>(), 0);
        renderSystem->AddScene(scene);
        qor::FrameBuffer::Settings target;
        target.width = SIZE.x;
        target.height = SIZE.y;
        target.depthKind = qor::FrameBuffer::NoDepth;
        target.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
        output = qor::FrameBuffer::Create(target);
    }
    ~Fixture() {
        output.reset();
        renderSystem.reset();
    }

    std::unique_ptr<qor::Window> window;
    std::unique_ptr<nevo::draw::RenderSystem> renderSystem;
    std::shared_ptr<qor::FrameBuffer> output;
};

Fixture* SharedFixture() {
    static std::unique_ptr<Fixture> fixture = [] {
        try {
            return std::make_unique<Fixture>();
        } catch (const std::exception&) {
            return std::unique_ptr<Fixture>();
        }
    }();
    return fixture.get();
}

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

}  // namespace

BENCHMARK_MAIN();
