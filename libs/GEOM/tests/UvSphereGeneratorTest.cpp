/*
 * Checks a generator that builds a sphere from an n x n grid of cells: GenVertices places the grid
 * points and GenIndices joins them into triangles. Both use the same numbering, so the tests
 * verify counts, individual positions, index order and finally the two together, with triangles
 * that must face away from the centre.
 */
#include "GEOM/UvSphereGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance, const std::string& label)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << label;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << label;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << label;
}

TEST(UvSphereGeneratorTest, CountsFollowTheResolution)
{
    struct Case {
        std::uint32_t n;
        size_t vertices, triangles;
    };
    // A resolution n gives (n + 1) * (n + 1) vertices and 2 * n * n triangles, so 8 gives 81 and
    // 128. For 0 the vertex list is empty too, although the formula would give 1.
    const Case cases[] = {{8, 81, 128}, {1, 4, 2}, {2, 9, 8}, {5, 36, 50}, {0, 0, 0}};
    for (const Case& c : cases) {
        const geom::UvSphereGenerator generator(c.n);
        EXPECT_EQ(c.vertices, generator.GenVertices({0, 0, 0}, 1.0f).size()) << c.n;
        EXPECT_EQ(c.triangles, generator.GenIndices().size()) << c.n;
    }
    const geom::UvSphereGenerator by_default;
    EXPECT_EQ(81u, by_default.GenVertices({0, 0, 0}, 1.0f).size());

    geom::UvSphereGenerator assigned(3);
    assigned = geom::UvSphereGenerator(2);
    // 8 triangles belong to resolution 2; the former resolution 3 would give 18.
    EXPECT_EQ(8u, assigned.GenIndices().size());
}

TEST(UvSphereGeneratorTest, VerticesByIndex)
{
    const std::vector<glm::vec3> unit = geom::UvSphereGenerator(1).GenVertices({0, 0, 0}, 1.0f);
    // With n = 1 the two rows are the poles themselves, so the vertices coincide in pairs.
    ExpectVec({0, 0, -1}, unit[0], 1e-6f, "n=1 vertex 0");
    ExpectVec({0, 0, -1}, unit[1], 1e-6f, "n=1 vertex 1");
    ExpectVec({0, 0, 1}, unit[2], 1e-6f, "n=1 vertex 2");
    ExpectVec({0, 0, 1}, unit[3], 1e-6f, "n=1 vertex 3");

    const std::vector<glm::vec3> moved = geom::UvSphereGenerator(4).GenVertices({1, 2, 3}, 2.0f);
    // With n = 4 a row has 5 vertices and the index is 5 * row + column. Index 10 is row 2, column
    // 0: on the equator, 2 along x from the centre.
    ExpectVec({3, 2, 3}, moved[10], 1e-5f, "u = 0, v = 0.5");
    ExpectVec({1, 4, 3}, moved[11], 1e-5f, "u = 0.25, v = 0.5");
    ExpectVec({1, 2, 1}, moved[0], 1e-5f, "south pole");
    ExpectVec({1, 2, 5}, moved[24], 1e-5f, "north pole");
    for (size_t j = 0; j < 5; ++j) {
        ExpectVec(moved[5 * j], moved[5 * j + 4], 1e-5f, "seam repeats column 0");
    }
    for (const glm::vec3& p : moved) {
        EXPECT_NEAR(2.0f, glm::distance(p, glm::vec3(1, 2, 3)), 1e-5f);
    }
}

TEST(UvSphereGeneratorTest, TrianglesRunCellByCellAndFaceOutwards)
{
    const std::vector<glm::uvec3> one = geom::UvSphereGenerator(1).GenIndices();
    EXPECT_EQ(glm::uvec3(0, 1, 3), one[0]);
    EXPECT_EQ(glm::uvec3(3, 2, 0), one[1]);

    const std::vector<glm::uvec3> two = geom::UvSphereGenerator(2).GenIndices();
    EXPECT_EQ(glm::uvec3(0, 1, 4), two[0]);
    EXPECT_EQ(glm::uvec3(4, 3, 0), two[1]);
    // The second cell starts at vertex 3, one row up, so cells advance along v before they advance
    // along u.
    EXPECT_EQ(glm::uvec3(3, 4, 7), two[2]);

    const geom::UvSphereGenerator generator(6);
    const glm::vec3 center(0.5f, -1, 2);
    const std::vector<glm::vec3> vertices = generator.GenVertices(center, 3.0f);
    size_t degenerate = 0;
    for (const glm::uvec3& t : generator.GenIndices()) {
        ASSERT_LT(t.x, vertices.size());
        ASSERT_LT(t.y, vertices.size());
        ASSERT_LT(t.z, vertices.size());
        const glm::vec3 normal = glm::cross(vertices[t.y] - vertices[t.x], vertices[t.z] - vertices[t.x]);
        // The cross product has twice the triangle's area as its length; near zero there is no
        // direction to test.
        if (glm::length(normal) < 1e-5f) {
            ++degenerate;
            continue;
        }
        const glm::vec3 centroid = (vertices[t.x] + vertices[t.y] + vertices[t.z]) / 3.0f;
        EXPECT_GT(glm::dot(normal, centroid - center), 0.0f);
    }
    // One triangle of every pole cell collapses: n cells at each pole.
    EXPECT_EQ(12u, degenerate);
}

} // namespace
