// Triangle AABB hierarchy on a one-million-triangle surface: building, and line queries against testing
// every triangle (the same facing and line-triangle tests, without the tree).

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "GEOM/GeometryFunctions.h"
#include "ZOLT/src/AabbHierarchy.h"

namespace {

using Box = geom::TAabb<3, float>;

// A wavy height field of side x side quads, two triangles each, counter-clockwise seen from above
// (normals up), like a range scan of a terrain: 708 x 708 quads give 1,002,528 triangles.
struct Surface {
    std::vector<geom::Triangle3> triangles;
    // Normals computed once, so brute force pays only for the tests, as the hierarchy does.
    std::vector<glm::vec3> normals;
    Box box;
};

const Surface& GetSurface()
{
    static const Surface surface = [] {
        constexpr int side = 708;
        Surface s;
        const auto height = [](float x, float y) {
            return 20.0f * std::sin(x * 0.02f) * std::cos(y * 0.015f) + 3.0f * std::sin(x * 0.3f + y * 0.2f);
        };
        const auto vertex = [&](int i, int j) {
            const float x = static_cast<float>(i);
            const float y = static_cast<float>(j);
            return glm::vec3(x, y, height(x, y));
        };
        s.triangles.reserve(2u * side * side);
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                const glm::vec3 a = vertex(i, j);
                const glm::vec3 b = vertex(i + 1, j);
                const glm::vec3 c = vertex(i + 1, j + 1);
                const glm::vec3 d = vertex(i, j + 1);
                geom::Triangle3 first;
                first.vertices[0] = a;
                first.vertices[1] = b;
                first.vertices[2] = c;
                geom::Triangle3 second;
                second.vertices[0] = a;
                second.vertices[1] = c;
                second.vertices[2] = d;
                s.triangles.push_back(first);
                s.triangles.push_back(second);
            }
        }
        for (const geom::Triangle3& t : s.triangles) {
            s.normals.push_back(t.GetNormal());
            for (const glm::vec3& v : t.vertices) {
                s.box.Extend(v);
            }
        }
        return s;
    }();
    return surface;
}

// Lines from below the surface pointing up (steep, so each crosses it about once) and lines in random
// directions through random points of the box.
std::vector<geom::Line<3>> MakeLines(const Box& box)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<geom::Line<3>> lines;
    for (int i = 0; i < 512; ++i) {
        const glm::vec3 p = box.min + glm::vec3(unit(rng), unit(rng), unit(rng)) * box.GetSize();
        if (i % 2 == 0) {
            lines.emplace_back(glm::vec3(p.x, p.y, box.min.z - 10.0f),
                               glm::vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, 4.0f));
        } else {
            lines.emplace_back(p, glm::vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f));
        }
    }
    return lines;
}

void BM_AabbHierarchyBuild(benchmark::State& state)
{
    const Surface& surface = GetSurface();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<geom::Triangle3> triangles = surface.triangles;
        state.ResumeTiming();
        zolt::AabbHierarchy hierarchy(triangles, surface.box);
        benchmark::DoNotOptimize(hierarchy);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(surface.triangles.size()));
}

// Runs one query per iteration, cycling through the lines, and reports the mean number of hits.
template <typename Query>
void RunLineQueries(benchmark::State& state, const Query& query)
{
    const std::vector<geom::Line<3>> lines = MakeLines(GetSurface().box);
    std::size_t next = 0;
    std::size_t hit_count = 0;
    std::vector<glm::vec3> hits;
    for (auto _ : state) {
        hits.clear();
        query(lines[next], hits);
        hit_count += hits.size();
        next = (next + 1) % lines.size();
    }
    state.counters["hits_per_line"] = static_cast<double>(hit_count) / static_cast<double>(state.iterations());
}

void BM_AabbHierarchyLineQuery(benchmark::State& state)
{
    const Surface& surface = GetSurface();
    std::vector<geom::Triangle3> triangles = surface.triangles;
    const zolt::AabbHierarchy hierarchy(triangles, surface.box);
    RunLineQueries(state, [&](const geom::Line<3>& line, std::vector<glm::vec3>& hits) {
        hierarchy.GetIntersections(line, &hits);
    });
}

void BM_BruteForceLineQuery(benchmark::State& state)
{
    const Surface& surface = GetSurface();
    RunLineQueries(state, [&](const geom::Line<3>& line, std::vector<glm::vec3>& hits) {
        for (std::size_t i = 0; i < surface.triangles.size(); ++i) {
            if (glm::dot(line.direction, surface.normals[i]) < 0.0f) {
                continue;
            }
            glm::vec3 hit(0.0f);
            if (geom::LineTriangleIntersection(surface.triangles[i], line, hit)) {
                hits.push_back(hit);
            }
        }
    });
}

} // namespace

BENCHMARK(BM_AabbHierarchyBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AabbHierarchyLineQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceLineQuery)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
