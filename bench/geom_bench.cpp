// Hot paths of the geometry library that hosts call in loops: the line-triangle test and the slab test
// of ray picking, and the plane fit of large point sets, each beside a peer implementation.

#include <benchmark/benchmark.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/intersect.hpp>

#include <Eigen/Dense>

#include <random>
#include <vector>

#include "GEOM/GeometryFunctions.h"
#include "GEOM/PlaneFitting.h"

namespace {

// Times intersection tests and plane fits on fixed random data. The intersection benchmarks hand a
// small lambda to RunBatch, which runs it over the cached entries of GetScene, pairing line i with
// triangle i or box i. The plane benchmarks loop over one shared point set from GetPlanePoints,
// each run as a whole per iteration. Seeds are fixed, so peers within a run get identical input,
// and the data is made before the timed loops start.
constexpr size_t BATCH = 1024;

struct Scene {
    std::vector<geom::Triangle3> triangles;
    std::vector<geom::Line<3>> lines;
    std::vector<geom::TAabb<3, float>> boxes;
};

const Scene& GetScene()
{
    // Built once on the first call; the three vectors all hold BATCH entries, which RunBatch
    // relies on when it indexes without a check.
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(42u);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        auto point = [&] { return glm::vec3(coordinate(random), coordinate(random), coordinate(random)); };
        for (size_t i = 0; i < BATCH; ++i) {
            s.triangles.push_back(geom::Triangle3{{point(), point(), point()}});
            // Lines from outside towards the middle: about half of them hit their triangle.
            s.lines.emplace_back(point() * 4.0f, point() * 0.3f - point() * 4.0f);
            s.boxes.emplace_back(point(), point());
        }
        return s;
    }();
    return scene;
}

// Runs one test per scene entry and counts the hits, so that no answer can be optimised away.
template <typename Test>
void RunBatch(benchmark::State& state, Test test)
{
    const Scene& scene = GetScene();
    size_t hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < BATCH; ++i) {
            // The result only has to convert to bool, so tests may return different types.
            hits += test(scene, i) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    // One item is one test, so the rate reads as tests per second: 10 iterations count as 10,240
    // items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BATCH));
}

void BM_LineTriangleIntersection(benchmark::State& state)
{
    RunBatch(state, [](const Scene& scene, size_t i) {
        glm::vec3 hit;
        const bool answer = geom::LineTriangleIntersection(scene.triangles[i], scene.lines[i], hit);
        // RunBatch sees only the yes or no, so the hit point is kept alive here; otherwise inlined
        // work on it could be dropped.
        benchmark::DoNotOptimize(hit);
        return answer;
    });
}
BENCHMARK(BM_LineTriangleIntersection);

// Peer: glm's Moller-Trumbore ray-triangle test (one-sided along the ray, so it answers fewer hits).
void BM_GlmRayTriangle(benchmark::State& state)
{
    RunBatch(state, [](const Scene& scene, size_t i) {
        const geom::Triangle3& t = scene.triangles[i];
        glm::vec2 barycentric(0.0f);
        float distance = 0.0f;
        const bool answer = glm::intersectRayTriangle(scene.lines[i].point, scene.lines[i].direction, t.vertices[0],
                                                      t.vertices[1], t.vertices[2], barycentric, distance);
        benchmark::DoNotOptimize(distance);
        return answer;
    });
}
BENCHMARK(BM_GlmRayTriangle);

void BM_SlabTest(benchmark::State& state)
{
    RunBatch(state, [](const Scene& scene, size_t i) { return geom::GetIntersection(scene.lines[i], scene.boxes[i]); });
}
BENCHMARK(BM_SlabTest);

// Reference: the textbook branch-light slab test with precomputed inverse directions, inlined.
void BM_ReferenceSlab(benchmark::State& state)
{
    // Filled in the order of the lines, so inverse[i] belongs to lines[i]. The divisions happen
    // before timing and are not part of this row's cost.
    std::vector<glm::vec3> inverse;
    for (const geom::Line<3>& line : GetScene().lines) {
        inverse.push_back(1.0f / line.direction);
    }
    RunBatch(state, [&inverse](const Scene& scene, size_t i) {
        const glm::vec3 t0 = (scene.boxes[i].min - scene.lines[i].point) * inverse[i];
        const glm::vec3 t1 = (scene.boxes[i].max - scene.lines[i].point) * inverse[i];
        // A negative direction swaps the two crossings of an axis, and min and max put them back
        // in order. With a slab from 0 to 1, origin 2 and direction -1, t0 is 2 and t1 is 1, so
        // near is 1 and far is 2.
        const glm::vec3 near_t = glm::min(t0, t1);
        const glm::vec3 far_t = glm::max(t0, t1);
        // The line is inside the box only after it has entered all three slabs and before it
        // leaves the first one, hence the largest near and the smallest far value.
        const float entry = glm::max(glm::max(near_t.x, near_t.y), near_t.z);
        const float exit = glm::min(glm::min(far_t.x, far_t.y), far_t.z);
        // A negative exit means the box lies wholly behind the start point. A start inside the box
        // gives a negative entry and a positive exit, which counts as a hit.
        return exit >= 0.0f && entry <= exit;
    });
}
BENCHMARK(BM_ReferenceSlab);

// Keeps one point set and rebuilds it only when the count changes. The returned reference is to
// that single vector, so a call with another count replaces the points under earlier holders.
const std::vector<glm::vec3>& GetPlanePoints(size_t count)
{
    static std::vector<glm::vec3> points;
    if (points.size() != count) {
        std::mt19937 random(7u);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        std::normal_distribution<float> noise(0.0f, 0.01f);
        points.clear();
        for (size_t i = 0; i < count; ++i) {
            // Separate statements fix the order in which x and y are drawn; as arguments of one
            // call, their order would be up to the compiler.
            const float x = coordinate(random);
            const float y = coordinate(random);
            // Points scatter around z = 0.3x - 0.2y + 5 with a deviation of 0.01 along z; x = 10,
            // y = -10 lies near z = 10.
            points.emplace_back(x, y, 0.3f * x - 0.2f * y + 5.0f + noise(random));
        }
    }
    return points;
}

void BM_FitPlane(benchmark::State& state)
{
    const std::vector<glm::vec3>& points = GetPlanePoints(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(geom::FitPlane(points));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// The three plane benchmarks use the same count, so the points are generated once and reused.
BENCHMARK(BM_FitPlane)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TangentPlanePCA(benchmark::State& state)
{
    const std::vector<glm::vec3>& points = GetPlanePoints(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        glm::vec3 normal, first, second, third;
        geom::GetTangentPlanePCA(points, normal, first, second, third);
        benchmark::DoNotOptimize(normal);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TangentPlanePCA)->Arg(100000)->Unit(benchmark::kMillisecond);

// Peer and lower bound: one pass to a 3x3 covariance in double, then Eigen's 3x3 symmetric solver.
void BM_EigenCovariancePlane(benchmark::State& state)
{
    const std::vector<glm::vec3>& points = GetPlanePoints(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Eigen::Vector3d sum = Eigen::Vector3d::Zero();
        Eigen::Matrix3d products = Eigen::Matrix3d::Zero();
        for (const glm::vec3& p : points) {
            const Eigen::Vector3d q(p.x, p.y, p.z);
            sum += q;
            // noalias skips a temporary, which is allowed because q does not overlap products.
            products.noalias() += q * q.transpose();
        }
        const double n = static_cast<double>(points.size());
        const Eigen::Vector3d mean = sum / n;
        // Covariance as the mean of the products less the product of the means, which needs no
        // second pass. The subtraction cancels leading digits, so the sums are kept in double.
        const Eigen::Matrix3d covariance = products / n - mean * mean.transpose();
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
        // Eigen sorts eigenvalues in increasing order, so column 0 is the direction of least
        // spread, the plane's normal. Reading one entry of it keeps the solve from being dropped.
        benchmark::DoNotOptimize(solver.eigenvectors()(0, 0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EigenCovariancePlane)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
