// Frames per second of Open3D's visualizer (0.16) drawing the data of element_bench at 1280 x 720:
// 10^6 and 10^7 coloured points at 1 and 5 pixels and a lit sphere of 10^6 triangles, from about the
// same view. The reference the element renderers are compared with; needs a display (xvfb-run).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "ElementBenchData.h"

#if defined(NEVO_HAVE_OPEN3D)
// Open3D brings GLEW, which declares glFinish.
#include <open3d/Open3D.h>

namespace {

// Draws one frame on request (the visualizer's own loop draws only after events).
class FrameVisualizer : public open3d::visualization::Visualizer {
public:
    void DrawFrame() { Render(); }
};

Eigen::Vector3d ToEigen(const glm::vec3& v) { return {v.x, v.y, v.z}; }

template <typename Geometry>
void Frames(benchmark::State& state, const std::shared_ptr<Geometry>& geometry, double pointSize) {
    FrameVisualizer visualizer;
    if (!visualizer.CreateVisualizerWindow("open3d bench", bench::WIDTH, bench::HEIGHT, 0, 0, false)) {
        state.SkipWithError("no OpenGL window (run under a display or xvfb-run)");
        return;
    }
    visualizer.GetRenderOption().point_size_ = pointSize;
    visualizer.AddGeometry(geometry);
    auto& view = visualizer.GetViewControl();
    view.SetLookat(ToEigen(bench::TARGET));
    view.SetFront(ToEigen(glm::normalize(bench::EYE - bench::TARGET)));
    view.SetUp(ToEigen(bench::UP));
    view.SetZoom(0.9);
    // Two untimed frames first: the driver compiles its shader variants at their first draws.
    visualizer.DrawFrame();
    visualizer.DrawFrame();
    glFinish();
    for (auto _ : state) {
        visualizer.DrawFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    visualizer.DestroyVisualizerWindow();
}

void BM_Open3dPoints(benchmark::State& state) {
    auto cloud = std::make_shared<open3d::geometry::PointCloud>();
    {
        const bench::Cloud data = bench::RandomCloud(static_cast<std::uint32_t>(state.range(0)));
        cloud->points_.reserve(data.positions.size());
        cloud->colors_.reserve(data.colors.size());
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            cloud->points_.push_back(ToEigen(data.positions[i]));
            cloud->colors_.push_back(ToEigen(data.colors[i]));
        }
    }
    Frames(state, cloud, static_cast<double>(state.range(1)));
}

void BM_Open3dMesh(benchmark::State& state) {
    auto mesh = std::make_shared<open3d::geometry::TriangleMesh>();
    {
        const bench::Sphere sphere = bench::MillionTriangleSphere();
        for (std::size_t i = 0; i < sphere.positions.size(); ++i) {
            mesh->vertices_.push_back(ToEigen(sphere.positions[i]));
            mesh->vertex_normals_.push_back(ToEigen(sphere.normals[i]));
        }
        for (const glm::uvec3& t : sphere.triangles) {
            mesh->triangles_.emplace_back(static_cast<int>(t.x), static_cast<int>(t.y), static_cast<int>(t.z));
        }
        mesh->PaintUniformColor({0.7, 0.7, 0.7});
    }
    Frames(state, mesh, 1.0);
}

}  // namespace

BENCHMARK(BM_Open3dPoints)->Args({1000000, 1})->Args({1000000, 5})->Args({10000000, 1})->Args({10000000, 5})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Open3dMesh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

#else

namespace {

void BM_Open3dMissing(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("built without Open3D (libopen3d-dev)");
}
BENCHMARK(BM_Open3dMissing);

}  // namespace

#endif

BENCHMARK_MAIN();
