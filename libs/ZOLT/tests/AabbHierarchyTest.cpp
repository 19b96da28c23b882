#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GEOM/GeometryFunctions.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/AabbHierarchy.h"

namespace {

using Box = geom::TAabb<3, float>;
using Hits = std::vector<glm::vec3>;

// The tree built node by node as a plain pointer structure, recursion and sorting as written down for the
// hierarchy: the oracle for hit values and their order.
struct ReferenceNode {
    Box box;
    std::unique_ptr<ReferenceNode> lower;
    std::unique_ptr<ReferenceNode> upper;
    std::vector<geom::Triangle3> triangles;
};

std::unique_ptr<ReferenceNode> BuildReference(std::vector<geom::Triangle3>& triangles, const Box& box,
                                              unsigned depth, unsigned retry)
{
    auto node = std::make_unique<ReferenceNode>();
    node->box = box;
    if (triangles.size() <= 10 || retry >= 3) {
        node->triangles = triangles;
        return node;
    }
    const int axis = depth % 3;
    std::sort(triangles.begin(), triangles.end(), [axis](const geom::Triangle3& a, const geom::Triangle3& b) {
        return a.GetCentroid()[axis] < b.GetCentroid()[axis];
    });
    const std::size_t n = triangles.size();
    const float split = triangles[n / 2].GetCentroid()[axis];
    glm::vec3 lower_max = box.max;
    lower_max[axis] = split;
    glm::vec3 upper_min = box.min;
    upper_min[axis] = split;
    std::vector<geom::Triangle3> lower;
    std::vector<geom::Triangle3> upper;
    for (const geom::Triangle3& t : triangles) {
        bool below = false;
        bool above = false;
        for (const glm::vec3& v : t.vertices) {
            below = below || v[axis] <= split;
            above = above || v[axis] > split;
        }
        if (below) {
            lower.push_back(t);
        }
        if (above) {
            upper.push_back(t);
        }
    }
    node->lower = BuildReference(lower, Box(box.min, lower_max), depth + 1, lower.size() < n ? 0 : retry + 1);
    node->upper = BuildReference(upper, Box(upper_min, box.max), depth + 1, upper.size() < n ? 0 : retry + 1);
    return node;
}

void QueryReference(const ReferenceNode& node, const geom::Line<3>& line, Hits& hits)
{
    if (!geom::GetIntersection(line, node.box)) {
        return;
    }
    if (node.triangles.empty()) {
        if (node.lower) {
            QueryReference(*node.lower, line, hits);
        }
        if (node.upper) {
            QueryReference(*node.upper, line, hits);
        }
        return;
    }
    for (const geom::Triangle3& t : node.triangles) {
        if (glm::dot(line.direction, t.GetNormal()) < 0.0f) {
            continue;
        }
        glm::vec3 hit(0.0f);
        if (geom::LineTriangleIntersection(t, line, hit)) {
            hits.push_back(hit);
        }
    }
}

// Every triangle that does not face against the line, tested along the whole line; with `ahead_only` just
// the crossings at or ahead of the line's point.
Hits BruteForce(const std::vector<geom::Triangle3>& triangles, const geom::Line<3>& line, bool ahead_only = false)
{
    Hits hits;
    for (const geom::Triangle3& t : triangles) {
        glm::vec3 hit(0.0f);
        if (glm::dot(line.direction, t.GetNormal()) >= 0.0f && geom::LineTriangleIntersection(t, line, hit) &&
            (!ahead_only || glm::dot(hit - line.point, line.direction) >= 0.0f)) {
            hits.push_back(hit);
        }
    }
    return hits;
}

// Whether every element of `part` is in `whole`; both sorted and unique.
bool IsSubset(const Hits& part, const Hits& whole)
{
    const auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return std::lexicographical_compare(&a.x, &a.x + 3, &b.x, &b.x + 3);
    };
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end(), less);
}

Hits Unique(Hits hits)
{
    const auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return std::lexicographical_compare(&a.x, &a.x + 3, &b.x, &b.x + 3);
    };
    std::sort(hits.begin(), hits.end(), less);
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return hits;
}

geom::Triangle3 MakeTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    geom::Triangle3 t;
    t.vertices[0] = a;
    t.vertices[1] = b;
    t.vertices[2] = c;
    return t;
}

// Small triangles of random orientation inside the cube (0, 0, 0)..(size, size, size), their edges scaled
// to the count so that a query meets a few of them. Centroids lie on shuffled grid positions per axis, so no
// two share a coordinate and every sort by centroid has one answer.
std::vector<geom::Triangle3> RandomSoup(std::size_t count, float size, std::mt19937& rng)
{
    const float reach = 0.25f * size / std::cbrt(static_cast<float>(std::max<std::size_t>(count, 1)));
    std::uniform_real_distribution<float> offset(-reach, reach);
    std::vector<float> grid[3];
    for (std::vector<float>& positions : grid) {
        for (std::size_t i = 0; i < count; ++i) {
            positions.push_back(2.0f * reach + (size - 4.0f * reach) * (static_cast<float>(i) + 0.5f) /
                                                   static_cast<float>(count));
        }
        std::shuffle(positions.begin(), positions.end(), rng);
    }
    std::vector<geom::Triangle3> soup(count);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 centre(grid[0][i], grid[1][i], grid[2][i]);
        const glm::vec3 a(offset(rng), offset(rng), offset(rng));
        const glm::vec3 b(offset(rng), offset(rng), offset(rng));
        soup[i] = MakeTriangle(centre + a, centre + b, centre - a - b);
    }
    return soup;
}

// A line that meets the triangle's centroid along its normal, starting in front of it: always a hit.
geom::Line<3> LineThrough(const geom::Triangle3& triangle)
{
    return geom::Line<3>(triangle.GetCentroid() - triangle.GetNormal(), triangle.GetNormal());
}

// Lines aimed at random triangles from random points, in both directions, plus a few random lines.
std::vector<geom::Line<3>> RandomLines(const std::vector<geom::Triangle3>& soup, float size, std::mt19937& rng)
{
    std::uniform_real_distribution<float> position(-size, 2.0f * size);
    std::vector<geom::Line<3>> lines;
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 from(position(rng), position(rng), position(rng));
        glm::vec3 to(position(rng), position(rng), position(rng));
        if (!soup.empty()) {
            to = soup[rng() % soup.size()].GetCentroid();
        }
        lines.emplace_back(from, to - from);
        lines.emplace_back(from, from - to);
    }
    return lines;
}


class AabbHierarchyTest : public utils::testing::LogCaptureTest {};

} // namespace

TEST_F(AabbHierarchyTest, MatchesReferenceTreeAndBruteForceOnRandomSoups)
{
    struct Case {
        std::size_t count;
        float size;
    };
    // Sizes around the leaf limit, a small soup and one big enough to split on several threads.
    const Case cases[] = {{0, 1.0f}, {7, 1.0f}, {10, 1.0f}, {11, 1.0f}, {300, 10.0f}, {40000, 100.0f}};
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<geom::Triangle3> soup = RandomSoup(c.count, c.size, rng);
        const Box box(glm::vec3(0.0f), glm::vec3(c.size));

        std::vector<geom::Triangle3> reference_input = soup;
        const auto reference = BuildReference(reference_input, box, 0, 0);
        std::vector<geom::Triangle3> input = soup;
        const zolt::AabbHierarchy hierarchy(input, box);

        // The caller's list ends as the root left it: sorted by centroid x once the root splits.
        ASSERT_EQ(reference_input.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(reference_input[i].vertices[k], input[i].vertices[k]) << i;
            }
        }

        std::size_t total_hits = 0;
        for (const geom::Line<3>& line : RandomLines(soup, c.size, rng)) {
            Hits expected;
            QueryReference(*reference, line, expected);
            Hits hits;
            hierarchy.GetIntersections(line, &hits);
            ASSERT_EQ(expected, hits);
            // No crossing ahead of the line's point is lost and none is invented. Boxes wholly behind the
            // point are not entered, while entered leaves test their triangles along the whole line.
            const Hits found = Unique(hits);
            ASSERT_TRUE(IsSubset(Unique(BruteForce(soup, line, true)), found));
            ASSERT_TRUE(IsSubset(found, Unique(BruteForce(soup, line))));
            total_hits += hits.size();
        }
        if (c.count > 100) {
            EXPECT_GT(total_hits, 0u);
        }
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(AabbHierarchyTest, SmallListIsOneLeafInCallersOrder)
{
    // Ten parallel triangles stacked along z in descending order; a line up the z axis crosses them all.
    std::vector<geom::Triangle3> triangles;
    for (int i = 9; i >= 0; --i) {
        const float z = static_cast<float>(i);
        triangles.push_back(MakeTriangle({-1, -1, z}, {1, -1, z}, {0, 1, z}));
    }
    const std::vector<geom::Triangle3> original = triangles;
    const zolt::AabbHierarchy hierarchy(triangles, Box({-1, -1, 0}, {1, 1, 9}));

    for (std::size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_EQ(original[i].vertices[0], triangles[i].vertices[0]);
    }
    Hits hits;
    hierarchy.GetIntersections(geom::Line<3>({0, 0, -5}, {0, 0, 1}), &hits);
    ASSERT_EQ(10u, hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(glm::vec3(0.0f, 0.0f, 9.0f - static_cast<float>(i)), hits[i]);
    }
    EXPECT_EQ(hits.size(), hits.capacity());
}

TEST_F(AabbHierarchyTest, TriangleStraddlingTheSplitIsReportedFromBothLeaves)
{
    // Eleven triangles side by side along x; triangle i spans x in [i, i + 1] and has centroid x = i + 1/3.
    // The root splits at 5 + 1/3, the centroid of the sixth: triangle 5 lies in both children.
    std::vector<geom::Triangle3> triangles;
    for (int i : {7, 2, 10, 5, 0, 9, 3, 6, 1, 8, 4}) {
        const float x = static_cast<float>(i);
        triangles.push_back(MakeTriangle({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}));
    }
    const zolt::AabbHierarchy hierarchy(triangles, Box({0, 0, -1}, {11, 1, 1}));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_EQ(static_cast<float>(i), triangles[i].vertices[0].x);
    }

    struct Case {
        glm::vec3 point;
        std::size_t count;
    };
    // Slanted lines from below the box enter the lower box (x <= 5 + 1/3) and/or the upper box on their way
    // up through z; `point` is where they cross the triangles.
    const Case cases[] = {
        {{5.5f, 0.25f, 0.0f}, 2}, // triangle 5, in both leaves, both boxes entered
        {{4.5f, 0.25f, 0.0f}, 1}, // triangle 4, lower leaf only, though the line also enters the upper box
        {{6.5f, 0.25f, 0.0f}, 1}, // triangle 6, upper box only
    };
    for (const Case& c : cases) {
        Hits hits;
        hierarchy.GetIntersections(geom::Line<3>(c.point - glm::vec3(1, 0, 1), {1, 0, 1}), &hits);
        ASSERT_EQ(c.count, hits.size()) << c.point.x;
        for (const glm::vec3& hit : hits) {
            EXPECT_NEAR(c.point.x, hit.x, 1e-5f);
            EXPECT_NEAR(c.point.y, hit.y, 1e-5f);
            EXPECT_NEAR(0.0f, hit.z, 1e-5f);
        }
    }
}

TEST_F(AabbHierarchyTest, TrianglesCrossingEverySplitEndInLeavesAfterThreeRetries)
{
    // Twelve large triangles that cross every split value on every axis, with distinct centroids.
    std::vector<geom::Triangle3> triangles;
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        triangles.push_back(MakeTriangle({-10.0f - 0.1f * f, -10.0f, -10.0f}, {10.0f, 10.0f + 0.05f * f, -10.0f},
                                         {0.0f, -10.0f, 10.0f + 0.07f * f}));
    }
    const std::vector<geom::Triangle3> soup = triangles;
    const Box box({-12, -12, -12}, {12, 12, 12});
    const zolt::AabbHierarchy hierarchy(triangles, box);

    // Splits on x, y and z (near the centroids, about (0, -3.3, -3.3)), each separating nothing, leave eight
    // octant leaves of all twelve triangles at depth 3. An axis-parallel line enters the two leaves split
    // on its axis: two leaves along z show that the third split happened, two along x that no fourth did.
    // The lines cross the triangles near (-3, -4, -8), well inside each, and run along their normals' side.
    const geom::Line<3> lines[] = {geom::Line<3>({-3, -4, 20}, {0, 0, -1}), geom::Line<3>({-20, -4, -8}, {1, 0, 0}),
                                   geom::Line<3>({-3, 20, -8}, {0, -1, 0})};
    for (const geom::Line<3>& line : lines) {
        const Hits once = BruteForce(soup, line);
        ASSERT_EQ(12u, once.size());
        Hits hits;
        hierarchy.GetIntersections(line, &hits);
        ASSERT_EQ(2 * once.size(), hits.size());
        EXPECT_EQ(Unique(once), Unique(hits));
    }
}

TEST_F(AabbHierarchyTest, SkipsTrianglesFacingAgainstTheLine)
{
    // Counter-clockwise seen from +z: the normal is (0, 0, 1).
    std::vector<geom::Triangle3> triangles = {MakeTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    const zolt::AabbHierarchy hierarchy(triangles, Box({0, 0, -1}, {1, 1, 1}));

    Hits from_front;
    hierarchy.GetIntersections(geom::Line<3>({0.25f, 0.25f, 1.0f}, {0, 0, -1}), &from_front);
    EXPECT_TRUE(from_front.empty());

    Hits from_behind;
    hierarchy.GetIntersections(geom::Line<3>({0.25f, 0.25f, -1.0f}, {0, 0, 1}), &from_behind);
    ASSERT_EQ(1u, from_behind.size());
    EXPECT_EQ(glm::vec3(0.25f, 0.25f, 0.0f), from_behind[0]);
}

TEST_F(AabbHierarchyTest, CameraRayReportsOnlyTheFarSideOfAClosedMesh)
{
    // A unit cube with outward, counter-clockwise faces; a camera on the +z side looks down -z at it. The
    // face it sees (z = 1) points back at the camera and is skipped; only the hidden face z = 0 is found.
    const glm::vec3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    std::vector<geom::Triangle3> cube;
    for (const auto& f : faces) {
        cube.push_back(MakeTriangle(c[f[0]], c[f[1]], c[f[2]]));
    }
    for (const geom::Triangle3& t : cube) {
        ASSERT_GT(glm::dot(t.GetNormal(), t.GetCentroid() - glm::vec3(0.5f)), 0.0f);
    }
    const zolt::AabbHierarchy hierarchy(cube, Box({0, 0, 0}, {1, 1, 1}));

    Hits hits;
    hierarchy.GetIntersections(geom::Line<3>({0.3f, 0.6f, 5.0f}, {0, 0, -1}), &hits);
    ASSERT_EQ(1u, hits.size());
    EXPECT_NEAR(0.0f, hits[0].z, 1e-6f);
}

TEST_F(AabbHierarchyTest, MissingTheRootAppendsNothingAndKeepsEarlierHits)
{
    std::mt19937 rng(5);
    std::vector<geom::Triangle3> soup = RandomSoup(200, 1.0f, rng);
    const zolt::AabbHierarchy hierarchy(soup, Box(glm::vec3(0.0f), glm::vec3(1.0f)));

    const Hits earlier = {{7, 7, 7}, {8, 8, 8}};
    Hits hits = earlier;
    // Beside the box, and ahead of a box that lies behind the line's point.
    hierarchy.GetIntersections(geom::Line<3>({3, 0.5f, 0.5f}, {0, 0, 1}), &hits);
    hierarchy.GetIntersections(geom::Line<3>({0.5f, 0.5f, 3}, {0, 0, 1}), &hits);
    EXPECT_EQ(earlier, hits);

    const geom::Line<3> through = LineThrough(soup[17]);
    hierarchy.GetIntersections(through, &hits);
    const Hits expected = BruteForce(soup, through);
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(hits.size(), 2u + expected.size());
    EXPECT_EQ(earlier[0], hits[0]);
    EXPECT_EQ(earlier[1], hits[1]);
    EXPECT_EQ(Unique(expected), Unique(Hits(hits.begin() + 2, hits.end())));
}

TEST_F(AabbHierarchyTest, NullHitsVectorIsRefused)
{
    std::vector<geom::Triangle3> triangles = {MakeTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    const zolt::AabbHierarchy hierarchy(triangles, Box({0, 0, -1}, {1, 1, 1}));
    hierarchy.GetIntersections(geom::Line<3>({0.25f, 0.25f, -1.0f}, {0, 0, 1}), nullptr);
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ(utils::LogEntry::Error, Logs()[0].type);
    EXPECT_EQ("zolt::AabbHierarchy::GetIntersections", Logs()[0].caller);
}

TEST_F(AabbHierarchyTest, MovedTreeAnswersAndSourceIsEmpty)
{
    std::mt19937 rng(9);
    std::vector<geom::Triangle3> soup = RandomSoup(500, 1.0f, rng);
    const Box box(glm::vec3(0.0f), glm::vec3(1.0f));
    zolt::AabbHierarchy source(soup, box);
    const geom::Line<3> line = LineThrough(soup[42]);
    Hits before;
    source.GetIntersections(line, &before);
    ASSERT_FALSE(before.empty());

    zolt::AabbHierarchy moved(std::move(source));
    Hits after;
    moved.GetIntersections(line, &after);
    EXPECT_EQ(before, after);
    Hits from_source;
    source.GetIntersections(line, &from_source); // NOLINT(bugprone-use-after-move): defined as empty
    EXPECT_TRUE(from_source.empty());

    std::vector<geom::Triangle3> none;
    zolt::AabbHierarchy assigned(none, box);
    assigned = std::move(moved);
    Hits assigned_hits;
    assigned.GetIntersections(line, &assigned_hits);
    EXPECT_EQ(before, assigned_hits);
}

TEST_F(AabbHierarchyTest, TrianglesWithNanCoordinatesDoNotDisturbTheOthers)
{
    // Sorting by a NaN centroid with a plain comparison is undefined; such triangles must neither break the
    // build nor hide finite triangles from a query.
    std::mt19937 rng(23);
    std::vector<geom::Triangle3> soup = RandomSoup(3000, 10.0f, rng);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < soup.size(); i += 7) {
        soup[i].vertices[i % 3] = glm::vec3(nan, soup[i].vertices[0].y, nan);
    }
    std::vector<geom::Triangle3> input = soup;
    const zolt::AabbHierarchy hierarchy(input, Box(glm::vec3(0.0f), glm::vec3(10.0f)));
    for (const geom::Line<3>& line : RandomLines(soup, 10.0f, rng)) {
        Hits hits;
        hierarchy.GetIntersections(line, &hits);
        for (const glm::vec3& expected : BruteForce(soup, line, true)) {
            EXPECT_NE(hits.end(), std::find(hits.begin(), hits.end(), expected));
        }
    }
}
