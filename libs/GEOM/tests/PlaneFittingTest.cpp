/*
 * Checks plane fitting and principal component analysis on point sets whose answer is known,
 * either a few exact corners or seeded random samples around a given plane. The fitted directions
 * may point either way, so most comparisons go through ExpectParallel, which ignores the sign. The
 * later tests cover the mapping between space and plane coordinates, projection onto a plane and
 * the 3x3 determinant. Empty input is part of the contract, and what happens to the outputs then
 * differs from function to function.
 */
#include "GEOM/PlaneFitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using glm::vec3;

// Passes for either sign of the direction. Only `expected` is normalised here, so `actual` must
// already have unit length, which the second check states on its own.
void ExpectParallel(const vec3& expected, const vec3& actual, float tolerance, const std::string& label)
{
    EXPECT_NEAR(1.0f, std::abs(glm::dot(glm::normalize(expected), actual)), tolerance) << label;
    EXPECT_NEAR(1.0f, glm::length(actual), 1e-5f) << label;
}

// Points on the plane through `origin` spanned by u (spread su) and v (spread sv), off it by up to `noise`.
std::vector<vec3> SamplePlane(const vec3& origin, const vec3& u, const vec3& v, float su, float sv, float noise,
                              size_t count, unsigned int seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The normal is normalised here, but u and v are used as given: su and sv are true distances
    // only when the caller passes unit vectors.
    const vec3 normal = glm::normalize(glm::cross(u, v));
    std::vector<vec3> points;
    for (size_t i = 0; i < count; ++i) {
        points.push_back(origin + u * (su * unit(random)) + v * (sv * unit(random)) + normal * (noise * unit(random)));
    }
    return points;
}

TEST(PlaneFittingTest, Centroid)
{
    const vec3 centroid = geom::GetCentroid({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}});
    EXPECT_FLOAT_EQ(2.0f / 3.0f, centroid.x);
    EXPECT_FLOAT_EQ(4.0f / 3.0f, centroid.y);
    EXPECT_FLOAT_EQ(0.0f, centroid.z);
    // Summed in double: a large offset does not swamp small differences.
    const vec3 far = geom::GetCentroid({{1e7f, 1, 0}, {1e7f, 2, 0}, {1e7f, 3, 0}, {1e7f, 6, 0}});
    EXPECT_FLOAT_EQ(1e7f, far.x);
    EXPECT_FLOAT_EQ(3.0f, far.y);
    // An empty list has no centroid and gives a value that is not finite, so callers have to rule
    // that case out themselves.
    EXPECT_FALSE(std::isfinite(geom::GetCentroid({}).x));
}

TEST(PlaneFittingTest, FitPlaneFindsTheLeastSpreadDirection)
{
    const geom::Plane square = geom::FitPlane({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    EXPECT_NEAR(1.0f, std::abs(square.normal.z), 1e-6f);
    EXPECT_NEAR(square.normal.z, square.d, 1e-6f); // d = +-1 with the normal's sign: the plane z = 1

    struct Case {
        const char* name;
        vec3 origin, u, v;
        float su, sv, noise;
        size_t count;
    };
    // Each case strains something else: a slanted plane, coordinates large against the noise, a
    // middle spread of 1 beside a largest one of 50, and the minimum of three points without
    // noise.
    const Case cases[] = {
        {"tilted", {1, 2, 3}, {1, 1, 0}, {-1, 1, 1}, 5.0f, 3.0f, 0.01f, 500},
        {"far from the origin", {1000, -2000, 500}, {0, 1, 0}, {0, 0, 1}, 2.0f, 2.0f, 0.001f, 200},
        {"thin strip", {0, 0, 0}, {1, 0, 0}, {0, 1, 0.2f}, 50.0f, 1.0f, 0.01f, 300},
        {"exact plane", {0, 0, -4}, {3, 0, 4}, {0, 1, 0}, 1.0f, 1.0f, 0.0f, 3},
    };
    for (const Case& c : cases) {
        const std::vector<vec3> points = SamplePlane(c.origin, glm::normalize(c.u), glm::normalize(c.v), c.su, c.sv,
                                                     c.noise, c.count, 7u);
        const geom::Plane plane = geom::FitPlane(points);
        // The u and v of each case are perpendicular, and their lengths do not matter for the
        // direction of the cross product.
        const vec3 normal = glm::normalize(glm::cross(c.u, c.v));
        ExpectParallel(normal, plane.normal, 1e-4f, c.name);
        const vec3 centroid = geom::GetCentroid(points);
        // A point x of the plane satisfies dot(normal, x) = d, and the fitted plane runs through
        // the centroid. Comparing with the fitted normal makes the check independent of its sign.
        EXPECT_NEAR(glm::dot(plane.normal, centroid), plane.d, 1e-3f) << c.name;
    }

    // No points give the plane z = 0 rather than values that are not finite.
    const geom::Plane empty = geom::FitPlane({});
    EXPECT_EQ(0.0f, empty.d);
    EXPECT_EQ(vec3(0, 0, 1), empty.normal);
}

// The order is not descending: `first` is the middle spread, `second` the largest and `third` the
// least. The corners below have mean squares of 100 along x, 1 along y and 0 along z, so the three
// outputs lie along y, x and z.
TEST(PlaneFittingTest, TangentPlaneOrdersDirectionsBySpread)
{
    vec3 normal, first, second, third;
    geom::GetTangentPlanePCA({{10, 1, 0}, {10, -1, 0}, {-10, 1, 0}, {-10, -1, 0}}, normal, first, second, third);
    ExpectParallel({0, 1, 0}, first, 1e-6f, "first");
    ExpectParallel({1, 0, 0}, second, 1e-6f, "second");
    ExpectParallel({0, 0, 1}, third, 1e-6f, "third");
    // This compares the vectors themselves, so the normal must be first x second including its
    // sign.
    EXPECT_NEAR(0.0f, glm::distance(glm::normalize(glm::cross(first, second)), normal), 1e-6f);

    const vec3 u = glm::normalize(vec3(1, 2, 0));
    const vec3 v = glm::normalize(vec3(-2, 1, 1));
    const std::vector<vec3> points = SamplePlane({3, 3, 3}, u, v, 8.0f, 2.0f, 0.05f, 400, 11u);
    geom::GetTangentPlanePCA(points, normal, first, second, third);
    ExpectParallel(v, first, 1e-3f, "middle spread");
    ExpectParallel(u, second, 1e-3f, "largest spread");
    ExpectParallel(glm::cross(u, v), third, 1e-3f, "least spread");
    ExpectParallel(third, normal, 1e-5f, "normal");

    // An empty list leaves the outputs alone.
    const vec3 marker(7, 7, 7);
    // One marker value in the four outputs shows any write that an empty list might cause.
    normal = first = second = third = marker;
    geom::GetTangentPlanePCA({}, normal, first, second, third);
    EXPECT_EQ(marker, normal);
    EXPECT_EQ(marker, third);
}

// Whatever the vector held before (0, 7 or 2 entries), it ends with exactly four axes, the fourth
// being zero. Without points the axes are still reset to zero, but the centroid keeps the caller's
// value.
TEST(PlaneFittingTest, CalculatePCAAlwaysGivesFourAxes)
{
    struct Case {
        size_t previous;
        std::vector<vec3> points;
    };
    const Case cases[] = {
        {0, {{10, 1, 0}, {10, -1, 0}, {-10, 1, 0}, {-10, -1, 0}}},
        {7, {{10, 1, 2}, {10, -1, 2}, {-10, 1, 2}, {-10, -1, 2}}},
        {2, {}},
    };
    for (const Case& c : cases) {
        std::vector<vec3> axes(c.previous, vec3(5.0f));
        vec3 centroid(-1.0f);
        geom::CalculatePCA(c.points, axes, centroid);
        ASSERT_EQ(4u, axes.size());
        EXPECT_EQ(vec3(0.0f), axes[3]);
        if (c.points.empty()) {
            EXPECT_EQ(vec3(0.0f), axes[0]);
            EXPECT_EQ(vec3(-1.0f), centroid);
            continue;
        }
        // The corner coordinates cancel exactly in x and y, so plain equality is right here.
        EXPECT_EQ(vec3(0, 0, c.points[0].z), centroid);
        ExpectParallel({0, 1, 0}, axes[0], 1e-6f, "axis 0");
        ExpectParallel({1, 0, 0}, axes[1], 1e-6f, "axis 1");
        ExpectParallel({0, 0, 1}, axes[2], 1e-6f, "axis 2");
    }
}

TEST(PlaneFittingTest, PlaneProjectionAppendsCoordinatesInThePrincipalFrame)
{
    const std::vector<vec3> points = {{1, 1, 5}, {21, 1, 5}, {1, 3, 5}, {21, 3, 5}, {11, 2, 5}};
    // The existing entry must survive, since the function appends. Point i therefore lands at
    // coords[1 + 2 * i] and the entry after it.
    std::vector<float> coords = {99.0f};
    std::vector<float> axis1(4, 0.5f);
    std::vector<float> axis2(3, 0.5f);
    geom::PlaneProjectionUsingPCA(points, coords, axis1, axis2);
    ASSERT_EQ(1u + 2 * points.size(), coords.size());
    EXPECT_EQ(99.0f, coords[0]);
    // Coordinates are measured from point 0, so its own pair is exactly zero.
    EXPECT_EQ(0.0f, coords[1]);
    EXPECT_EQ(0.0f, coords[2]);
    EXPECT_EQ(0.5f, axis1[3]); // only three entries written
    ExpectParallel({0, 1, 0}, {axis1[0], axis1[1], axis1[2]}, 1e-6f, "axis1");
    ExpectParallel({1, 0, 0}, {axis2[0], axis2[1], axis2[2]}, 1e-6f, "axis2");
    // Point 1 lies 20 along x from point 0: the second coordinate (along axis2) carries it.
    EXPECT_NEAR(0.0f, coords[3], 1e-5f);
    EXPECT_NEAR(20.0f, std::abs(coords[4]), 1e-4f);
    // Point 2 lies 2 along y from point 0, so its first coordinate (along axis1) carries the
    // distance and the second is zero.
    EXPECT_NEAR(2.0f, std::abs(coords[5]), 1e-5f);
    EXPECT_NEAR(0.0f, coords[6], 1e-5f);

    // Axis vectors shorter than three entries are grown instead of overrun.
    std::vector<float> short_axis1;
    std::vector<float> short_axis2(1, 0.0f);
    std::vector<float> more;
    geom::PlaneProjectionUsingPCA(points, more, short_axis1, short_axis2);
    EXPECT_EQ(3u, short_axis1.size());
    EXPECT_EQ(3u, short_axis2.size());
    EXPECT_EQ(2 * points.size(), more.size());

    std::vector<float> none;
    geom::PlaneProjectionUsingPCA({}, none, short_axis1, short_axis2);
    EXPECT_TRUE(none.empty());
}

TEST(PlaneFittingTest, FrameConversions)
{
    struct Case {
        vec3 p, origin, u, v;
        glm::vec2 q;
    };
    // The expected q holds the dot products of p - origin with u and v. In the last case 2 * 0.6 +
    // 7 * 0.8 = 6.8 along u, and nothing along v.
    const Case cases[] = {
        {{3, 4, 5}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {2, 3}},
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0}},
        {{0, 2, 7}, {0, 0, 0}, {0, 0.6f, 0.8f}, {1, 0, 0}, {6.8f, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec2 q = geom::Space2Plane(c.p, c.origin, c.u, c.v);
        EXPECT_NEAR(c.q.x, q.x, 1e-5f);
        EXPECT_NEAR(c.q.y, q.y, 1e-5f);
    }
    // The way back gives origin + 2u + 3v. The first case above started at z = 5 and returns at z
    // = 1, because the part off the plane is lost.
    EXPECT_EQ(vec3(3, 4, 1), geom::Plane2Space({2, 3}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(vec3(3, 4, 0), geom::ProjectPointIntoPlane({3, 4, 5}, {1, 1, 0}, {0, 0, 1}));
    // Neither the side on which the point lies nor the direction of the normal matters: the offset
    // along the normal is -7 * -1 = 7, and removing it takes z from -5 to 2.
    EXPECT_EQ(vec3(3, 4, 2), geom::ProjectPointIntoPlane({3, 4, -5}, {0, 0, 2}, {0, 0, -1}));

    struct DeterminantCase {
        vec3 a, b, c;
        float determinant;
    };
    // Swapping two rows flips the sign, and proportional rows give zero. For the last case b x c =
    // (12, -4, 1), so the result is 2 * 12 + 0 * -4 + 1 * 1 = 25.
    const DeterminantCase determinants[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, -1.0f},
        {{1, 2, 3}, {2, 4, 6}, {0, 1, 5}, 0.0f},
        {{2, 0, 1}, {1, 3, 0}, {0, 1, 4}, 25.0f},
    };
    for (const DeterminantCase& c : determinants) {
        EXPECT_FLOAT_EQ(c.determinant, geom::DeterminantInPlane(c.a, c.b, c.c));
        EXPECT_FLOAT_EQ(glm::dot(c.a, glm::cross(c.b, c.c)), geom::DeterminantInPlane(c.a, c.b, c.c));
    }
}

} // namespace
