// Frames per second of the element renderers at 1280 x 720 (points of 10^6 and 10^7 coloured points at
// 1 and 5 pixels, a lit sphere of 10^6 triangles), against a bare-GL floor drawing the same data from
// the same view: one interleaved buffer, the simplest shader, one glDrawArrays / glDrawElements.
// Open3D's visualizer draws the same data in open3d_bench. Needs a display (xvfb-run).

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glbinding/gl/gl.h>

#include "ElementBenchData.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/ProgramList.h"
#include "QOR/Window.h"
#include "ZOLT/src/Triangulation.h"

using namespace gl;

namespace {

// Measures the frame rates of the nevo renderers and of a hand-written GL floor in one hidden
// window. SharedWindow creates that window on its first call and, if creation threw, gives a null
// pointer from then on, which is why each benchmark tests it before touching GL.
// RenderSystemFrames sets up a render system around one renderer and style, whereas Floor holds
// raw buffers and a program. Both take their camera from ViewScene and their frame buffer from
// Target, and both sides pass a draw callback to Frames, which does the timing.
std::unique_ptr<qor::Window>& SharedWindow() {
    static std::unique_ptr<qor::Window> window = [] {
        qor::Window::InitParameters parameters;
        parameters.resolution = glm::uvec2(bench::WIDTH, bench::HEIGHT);
        parameters.hidden = true;
        parameters.samples = 0;
        parameters.swapInterval = 0;
        try {
            return std::make_unique<qor::Window>(parameters);
        } catch (const std::exception&) {
            // The empty pointer is stored in the static like a real window, so creation is not
            // tried again by later benchmarks.
            return std::unique_ptr<qor::Window>();
        }
    }();
    return window;
}

// Each call makes a new frame buffer, but with one size and one colour format (four 8-bit
// channels), so the renderers and the floor fill the same kind of pixels.
std::shared_ptr<qor::FrameBuffer> Target() {
    qor::FrameBuffer::Settings settings;
    settings.width = bench::WIDTH;
    settings.height = bench::HEIGHT;
    settings.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
    return qor::FrameBuffer::Create(settings);
}

// The single source of the view. Floor multiplies the matrices out of this scene and
// RenderSystemFrames draws the scene itself, so a change of camera here reaches both sides and
// keeps them comparable.
std::shared_ptr<nevo::draw::Scene> ViewScene() {
    auto scene = std::make_shared<nevo::draw::Scene>(0, 0, bench::WIDTH, bench::HEIGHT);
    // The floor draws no axes, so they would count against the render system only.
    scene->showAxes = false;
    scene->SetProjectionPersp(bench::FOV_Y, bench::NEAR, bench::FAR);
    scene->GetCamera()->SetPositionAndLookAt(bench::EYE, bench::TARGET, bench::UP);
    return scene;
}

// Runs the frames, each ended by glFinish so that its time is the whole drawing. Two untimed frames
// first: the driver compiles its shader variants at their first draws.
template <typename Draw>
void Frames(benchmark::State& state, Draw&& draw) {
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        draw();
        glFinish();
    }
    for (auto _ : state) {
        draw();
        glFinish();
    }
    // Checked once after the loop, so the query is not part of the timed frames. An error marks
    // the row as failed instead of letting its frame rate pass as a result.
    if (!qor::GetError().empty()) {
        state.SkipWithError("OpenGL error during the frames");
    }
    // kIsRate divides the count by the elapsed time, which is wall time because the rows use
    // UseRealTime: 120 frames in 2 seconds give 60.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Everything that belongs to setup (light, instance, scene, anti-aliasing method, shaders) is done
// before Frames is called, so only binding the target and Render are timed. The antiAliasing
// number is cast to the enum unchecked, so callers must pass a value the enum defines.
void RenderSystemFrames(benchmark::State& state, const std::shared_ptr<nevo::draw::Renderer>& renderer,
                        const std::shared_ptr<nevo::draw::Style>& style, int antiAliasing) {
    nevo::draw::RenderSystem renderSystem(glm::uvec2(bench::WIDTH, bench::HEIGHT),
                                          nevo::draw::RenderSystem::Mode::Visualization);
    renderSystem.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "shaders/");
    auto scene = ViewScene();
    scene->AddLight(renderSystem.AddLight(
        nevo::shader::Light::CreateLight({-0.4f, -0.5f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.15f, true)));
    scene->AddInstance(renderer, style, 0);
    renderSystem.AddScene(scene);
    renderSystem.SetAntiAliasingMethod(static_cast<nevo::draw::AntiAliasing>(antiAliasing));
    renderSystem.LoadShaders();
    auto output = Target();
    // The label is read back from the render system rather than taken from the argument, so it
    // shows the method actually set.
    state.SetLabel("anti-aliasing " + std::to_string(static_cast<int>(renderSystem.GetAntiAliasingMethod())));
    Frames(state, [&] {
        output->Bind();
        renderSystem.Render();
    });
    // output is released when this function returns, so it is unbound first.
    output->Unbind();
}

void BM_NevoPoints(benchmark::State& state) {
    if (!SharedWindow()) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    std::shared_ptr<nevo::draw::PointCloudRenderer> renderer;
    {
        // The generated data and the cloud live only in this inner scope. Both are gone before the
        // first frame, so their memory is not held during the measurement; only the renderer is
        // carried out.
        const bench::Cloud data = bench::RandomCloud(static_cast<std::uint32_t>(state.range(0)));
        zolt::PointCloud cloud;
        cloud.Resize(static_cast<std::uint32_t>(data.positions.size()));
        cloud.AddColors();
        std::copy(data.positions.begin(), data.positions.end(), cloud.GetPositions());
        // The cast treats the colour array as glm::vec3, which holds only as long as Color3f is
        // exactly three packed floats in the same order. AddColors must have run first, so that
        // there is an array to fill.
        std::copy(data.colors.begin(), data.colors.end(), reinterpret_cast<glm::vec3*>(cloud.GetColors()));
        renderer = std::make_shared<nevo::draw::PointCloudRenderer>(cloud);
    }
    auto style = std::make_shared<nevo::draw::PointCloudStyle>();
    style->points.pointSize = static_cast<float>(state.range(1));
    style->points.colorSource = 3;
    RenderSystemFrames(state, renderer, style, static_cast<int>(state.range(2)));
}

void BM_NevoMesh(benchmark::State& state) {
    if (!SharedWindow()) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    std::shared_ptr<nevo::draw::MeshRenderer> renderer;
    {
        const bench::Sphere sphere = bench::MillionTriangleSphere();
        zolt::Mesh mesh;
        mesh.points = std::make_shared<zolt::PointCloud>();
        // Resize comes before the copies, because std::copy writes through plain pointers and does
        // not grow the target. AddNormals likewise has to precede the copy into GetNormals.
        mesh.points->Resize(static_cast<std::uint32_t>(sphere.positions.size()));
        mesh.points->AddNormals();
        std::copy(sphere.positions.begin(), sphere.positions.end(), mesh.points->GetPositions());
        std::copy(sphere.normals.begin(), sphere.normals.end(), mesh.points->GetNormals());
        mesh.triangulation = std::make_shared<zolt::Triangulation>();
        mesh.triangulation->SetFaces(sphere.triangles);
        renderer = std::make_shared<nevo::draw::MeshRenderer>(mesh);
    }
    auto style = std::make_shared<nevo::draw::GeometryStyle>();
    // The sphere brings its own normals, and the floor shades with per-vertex normals too, so both
    // light the same input.
    style->normalSource = nevo::draw::FacesStyle::PointNormals;
    RenderSystemFrames(state, renderer, style, static_cast<int>(state.range(0)));
}

// The render system's own share of a frame: the same scene with the cloud's style hidden.
void BM_NevoFrameWithoutData(benchmark::State& state) {
    if (!SharedWindow()) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    auto style = std::make_shared<nevo::draw::PointCloudStyle>();
    style->visible = false;
    // The renderer is default-constructed and given no cloud, so what remains in the frame is the
    // render system's fixed work for this anti-aliasing method.
    RenderSystemFrames(state, std::make_shared<nevo::draw::PointCloudRenderer>(), style, static_cast<int>(state.range(0)));
}

// The floor: one program, one buffer, one draw call into a frame buffer of the same size.
const char* const FLOOR_VERT = R"(#version 450 core
layout(location = 0) uniform mat4 viewProjection;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 vertexValue;
layout(location = 0) out vec3 value;
void main() {
    value = vertexValue;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";
// Stages are matched by location, not by name: color here receives the vertex shader's output
// value at location 0.
const char* const FLOOR_POINTS_FRAG = R"(#version 450 core
layout(location = 0) in vec3 color;
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(color, 1.0); }
)";
// Normals are normalized again because interpolation across a triangle shortens them. The grey
// runs from 0.7 * 0.15 = 0.105 facing away from the light to 0.7 * 1.15 = 0.805 facing it.
const char* const FLOOR_LIT_FRAG = R"(#version 450 core
layout(location = 0) in vec3 normal;
layout(location = 0) out vec4 outColor;
void main() {
    float diffuse = max(dot(normalize(normal), normalize(vec3(0.4, -0.5, 1.0))), 0.0);
    outColor = vec4(vec3(0.7) * (0.15 + diffuse), 1.0);
}
)";

// Owns the raw GL objects of one floor benchmark. The constructor uploads the vertices and records
// their layout, Begin prepares a frame, and the caller issues the draw call. It needs a current GL
// context from construction to destruction.
struct Floor {
    Floor(const char* fragment, const std::vector<glm::vec3>& interleaved) {
        qor::ShaderPipeline pipeline;
        pipeline.SetVert(FLOOR_VERT);
        pipeline.SetFrag(fragment);
        programs.AddFromSource("FLOOR", pipeline, {});
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(glm::vec3)), interleaved.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Each vertex takes 24 bytes: 12 for the position, then 12 for the colour or normal.
        // Vertex 2 thus has its position at byte 48 and its second value at byte 60. Interleave
        // must keep producing this layout.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
        target = Target();
        const auto scene = ViewScene();
        viewProjection = scene->GetProjectionMat().mat * scene->GetCamera()->GetViewMatrix().mat;
    }
    ~Floor() {
        glBindVertexArray(0);
        glDeleteBuffers(1, &buffer);
        // Zero means that no index buffer was made, as in the points benchmark.
        if (elements != 0) {
            glDeleteBuffers(1, &elements);
        }
        glDeleteVertexArrays(1, &array);
    }
    // Sets the state a floor frame depends on, so it must run before each draw call. Its cost is
    // part of the timed frame.
    void Begin() {
        target->Bind();
        glViewport(0, 0, bench::WIDTH, bench::HEIGHT);
        glEnable(GL_DEPTH_TEST);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The program has to be in use before the matrix is set, since glUniformMatrix4fv writes
        // to the current program. Location 0 is fixed in FLOOR_VERT, and GL_FALSE fits because glm
        // stores matrices by column, as GL expects.
        programs.Use("FLOOR");
        glUniformMatrix4fv(0, 1, GL_FALSE, &viewProjection[0][0]);
        glBindVertexArray(array);
    }

    qor::ProgramList programs;
    GLuint array = 0;
    GLuint buffer = 0;
    // Filled in by BM_FloorMesh after construction; from then on the destructor deletes it.
    GLuint elements = 0;
    std::shared_ptr<qor::FrameBuffer> target;
    glm::mat4 viewProjection{1.0f};
};

// Turns {a0, a1} and {b0, b1} into a0, b0, a1, b1. b must be at least as long as a, because the
// loop runs over a and reads b at the same index.
std::vector<glm::vec3> Interleave(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    std::vector<glm::vec3> interleaved;
    interleaved.reserve(2 * a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        interleaved.push_back(a[i]);
        interleaved.push_back(b[i]);
    }
    return interleaved;
}

void BM_FloorPoints(benchmark::State& state) {
    if (!SharedWindow()) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    const auto count = static_cast<GLsizei>(state.range(0));
    std::unique_ptr<Floor> floor;
    {
        const bench::Cloud data = bench::RandomCloud(static_cast<std::uint32_t>(count));
        floor = std::make_unique<Floor>(FLOOR_POINTS_FRAG, Interleave(data.positions, data.colors));
    }
    // The point size is context state that Begin leaves alone, so setting it once covers all the
    // frames.
    glPointSize(static_cast<float>(state.range(1)));
    Frames(state, [&] {
        floor->Begin();
        // count is the number of vertices, not of vectors in the buffer, which holds two per
        // vertex.
        glDrawArrays(GL_POINTS, 0, count);
    });
    floor->target->Unbind();
}

void BM_FloorMesh(benchmark::State& state) {
    if (!SharedWindow()) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    std::unique_ptr<Floor> floor;
    GLsizei indices = 0;
    {
        const bench::Sphere sphere = bench::MillionTriangleSphere();
        floor = std::make_unique<Floor>(FLOOR_LIT_FRAG, Interleave(sphere.positions, sphere.normals));
        glGenBuffers(1, &floor->elements);
        // The index buffer binding is stored in the bound vertex array object. This must therefore
        // run while the floor's array is still bound from its constructor; Begin then brings the
        // indices back by binding the array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, floor->elements);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.triangles.size() * sizeof(glm::uvec3)),
                     sphere.triangles.data(), GL_STATIC_DRAW);
        // glDrawElements counts indices, not triangles: 1,000,000 triangles need 3,000,000.
        indices = static_cast<GLsizei>(3 * sphere.triangles.size());
    }
    Frames(state, [&] {
        floor->Begin();
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
    });
    floor->target->Unbind();
}

// Arguments: point count, point size in pixels, anti-aliasing method (0 off, 2 MSAA 4x, 5 FXAA).
BENCHMARK(BM_NevoPoints)->Args({1000000, 1, 0})->Args({1000000, 5, 0})->Args({10000000, 1, 0})->Args({10000000, 5, 0})
    ->Args({1000000, 1, 2})->Args({1000000, 5, 2})->Args({10000000, 1, 5})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_NevoFrameWithoutData)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// The floor has no anti-aliasing argument, so its rows compare with the BM_NevoPoints rows of
// equal count and size whose third argument is 0.
BENCHMARK(BM_FloorPoints)->Args({1000000, 1})->Args({1000000, 5})->Args({10000000, 1})->Args({10000000, 5})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// The argument is the anti-aliasing method, numbered as for BM_NevoPoints; only the row with 0
// matches the floor below.
BENCHMARK(BM_NevoMesh)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FloorMesh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
