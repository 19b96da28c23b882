/*
 * Checks the geometry functions against tables of inputs with expected answers: conversions to
 * boxes, lines and planes, then projections, intersections and capsule collisions. Output
 * arguments are filled with a known value before the call, so one comparison covers both the
 * written result of a hit and the untouched output of a miss. Where the output is an optional
 * pointer, the query is repeated with null and must give the same answer. Lines are built either
 * with a normalised direction or with the components as written, because some results depend on
 * that difference.
 */
#include "GEOM/GeometryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using glm::vec2;
using glm::vec3;

// Preset for output points. Rows that expect a miss name it as their expected point, so the
// comparison after the call fails if a function writes its output and then answers false.
const vec3 SENTINEL(-99.0f, -99.0f, -99.0f);

// Compares component by component, so a failure shows which axis is off. A NaN component also
// fails, because its difference is never within the tolerance.
void ExpectVec(const vec3& expected, const vec3& actual, float tolerance, const std::string& label)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << label;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << label;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << label;
}

// Goes through the constructor, which normalises the direction, so rows can write {1, 0, 1}
// without working out a unit vector. A zero direction would become non-finite here; RawLine takes
// that case.
geom::Line<3> MakeLine(const vec3& point, const vec3& direction)
{
    return geom::Line<3>(point, direction);
}

// A line as given, without normalising its direction (the slab test accepts any direction).
geom::Line<3> RawLine(const vec3& point, const vec3& direction)
{
    // Assigning the fields of a default line bypasses the normalising constructor. Zero, tiny and
    // negative-zero components therefore reach the function under test exactly as the row gives
    // them.
    geom::Line<3> line;
    line.point = point;
    line.direction = direction;
    return line;
}

// A line or segment against a plane or half-plane: the answer, and the point written only on a hit.
template <typename Query>
struct PointCase {
    Query query;
    bool hit;
    // Must be SENTINEL when hit is false, since the point is compared after misses too.
    vec3 point;
};

// Query has to be named by the caller, because it cannot be deduced from a braced list of rows;
// Target is deduced from the plane or half-plane passed in.
template <typename Query, typename Target>
void ExpectPointHits(const std::vector<PointCase<Query>>& cases, const Target& target, const std::string& label)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const PointCase<Query>& c = cases[i];
        // Reset for each row, otherwise a point left by an earlier hit could hide a missing write.
        vec3 point = SENTINEL;
        EXPECT_EQ(c.hit, geom::GetIntersection(c.query, target, &point)) << label << " case " << i;
        ExpectVec(c.point, point, 1e-6f, label + " case " + std::to_string(i));
        // The point is optional: without it the answer must be the same and nothing may be written
        // through the null pointer.
        EXPECT_EQ(c.hit, geom::GetIntersection(c.query, target, nullptr)) << label << " case " << i;
    }
}

TEST(ConversionTest, BoxesLinesAndPlanes)
{
    // No points gives an inverted box, min at the largest float and max at its negative. Any
    // ordinary point then replaces both corners when the box grows.
    const geom::TAabb<3, float> empty = geom::GetAabb(std::vector<vec3>{});
    EXPECT_EQ(vec3(3.4028235e38f), empty.min);
    EXPECT_EQ(vec3(-3.4028235e38f), empty.max);

    const geom::TAabb<3, float> single = geom::GetAabb(std::vector<vec3>{{1, 2, 3}});
    EXPECT_EQ(vec3(1, 2, 3), single.min);
    EXPECT_EQ(vec3(1, 2, 3), single.max);

    // No input point is a corner of the result. The maximum takes x from the first point, y from
    // the second and z from the third, so the components have to be reduced independently.
    const geom::TAabb<3, float> many = geom::GetAabb(std::vector<vec3>{{1, 2, 3}, {-1, 5, 0}, {0, 0, 4}});
    EXPECT_EQ(vec3(-1, 0, 0), many.min);
    EXPECT_EQ(vec3(1, 5, 4), many.max);

    struct CapsuleCase {
        geom::ConicalCapsule capsule;
        vec3 min, max;
    };
    // The box encloses both end spheres. In the first row x runs from 0 - 1 to 10 + 2, while y and
    // z take the larger radius, 2. The second row swaps the ends and must give the same box; the
    // third has coinciding ends and reduces to one sphere.
    const CapsuleCase capsule_cases[] = {
        {{{0, 0, 0}, 1.0f, {10, 0, 0}, 2.0f}, {-1, -2, -2}, {12, 2, 2}},
        {{{10, 0, 0}, 2.0f, {0, 0, 0}, 1.0f}, {-1, -2, -2}, {12, 2, 2}},
        {{{0, 5, 0}, 0.5f, {0, 5, 0}, 0.5f}, {-0.5f, 4.5f, -0.5f}, {0.5f, 5.5f, 0.5f}},
    };
    for (const CapsuleCase& c : capsule_cases) {
        const geom::TAabb<3, float> box = geom::GetAabb(c.capsule);
        EXPECT_EQ(c.min, box.min);
        EXPECT_EQ(c.max, box.max);
    }

    // The start of the segment becomes the point of the line, and the vector (0, 0, 3) is
    // normalised to (0, 0, 1), so the length of the segment is lost.
    const geom::Line<3> line = geom::ToLine(geom::LineSegment3({1, 1, 1}, {1, 1, 4}));
    EXPECT_EQ(vec3(1, 1, 1), line.point);
    EXPECT_EQ(vec3(0, 0, 1), line.direction);

    // The last two members are directions, not points: (2, 0, 0) x (0, 5, 0) = (0, 0, 10), which
    // normalises to (0, 0, 1). d is the normal dotted with the first member, here 3.
    const geom::Plane half = geom::ToPlane(geom::HalfPlane{{0, 0, 3}, {2, 0, 0}, {0, 5, 0}});
    EXPECT_EQ(vec3(0, 0, 1), half.normal);
    EXPECT_FLOAT_EQ(3.0f, half.d);

    // The winding decides the sign. The edges (0, 1, 0) and (1, 0, 0) from the first vertex have a
    // cross product pointing to -z, so d = (0, 0, -1) . (0, 0, -2) = +2 although the plane lies at
    // z = -2.
    const geom::Plane tri = geom::ToPlane(geom::Triangle3{{{0, 0, -2}, {0, 1, -2}, {1, 0, -2}}});
    EXPECT_EQ(vec3(0, 0, -1), tri.normal);
    EXPECT_FLOAT_EQ(2.0f, tri.d);
}

TEST(ProjectionTest, SegmentLineAndPlane)
{
    const geom::LineSegment3 segment({0, 0, 0}, {2, 0, 0});
    struct Case {
        vec3 p;
        // Fractions along the segment, 0 at a and 1 at b. The first may leave that range; the
        // second is limited to it, and the expected projection and distance follow the second.
        float parameter, clamped;
        vec3 projection;
        float distance;
    };
    // The segment has length 2, so the parameter is x / 2. For (5, 1, 0) it is 2.5, clamped to 1;
    // the nearest point is then the end (2, 0, 0), and the distance is the root of 3 * 3 + 1 * 1.
    const Case cases[] = {
        {{5, 1, 0}, 2.5f, 1.0f, {2, 0, 0}, std::sqrt(10.0f)},
        {{1, 3, 0}, 0.5f, 0.5f, {1, 0, 0}, 3.0f},
        {{-1, 0, 0}, -0.5f, 0.0f, {0, 0, 0}, 1.0f},
        {{2, 0, 0}, 1.0f, 1.0f, {2, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.p.x) + "," + std::to_string(c.p.y);
        EXPECT_FLOAT_EQ(c.parameter, geom::GetProjectionParameter(c.p, segment)) << label;
        EXPECT_FLOAT_EQ(c.clamped, geom::GetProjectionParameterClamped(c.p, segment)) << label;
        ExpectVec(c.projection, geom::GetProjection(c.p, segment), 1e-6f, label);
        EXPECT_NEAR(c.distance, geom::GetDistance(c.p, segment), 1e-5f) << label;
    }

    // A segment of zero length is its end point a: projections and distances stay finite.
    const geom::LineSegment3 point_segment({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(0.0f, geom::GetProjectionParameterClamped({4, 5, 1}, point_segment));
    EXPECT_EQ(vec3(1, 1, 1), geom::GetProjection({4, 5, 1}, point_segment));
    // The offset from (1, 1, 1) is (3, 4, 0), whose length is 5.
    EXPECT_FLOAT_EQ(5.0f, geom::GetDistance({4, 5, 1}, point_segment));

    // The direction is normalised to (0, 1, 0), so the dot product with the offset (4, 7, 0) is
    // the true distance along the line, 7. The remaining part, 4 along x, is the distance to it.
    const geom::Line<3> line({0, 0, 1}, {0, 3, 0});
    ExpectVec({0, 7, 1}, geom::GetProjection({4, 7, 1}, line), 1e-6f, "line");
    EXPECT_FLOAT_EQ(4.0f, geom::GetDistance({4, 7, 1}, line));

    const geom::Plane plane({0, 0, 2}, {0, 0, 1});
    struct PlaneCase {
        vec3 p;
        float oriented;
        vec3 projection;
    };
    // The oriented distance is measured along the normal: z - 2 here, so 5 gives 3 and -1 gives
    // -3. Moving the point back by that signed amount lands on z = 2 from either side.
    const PlaneCase plane_cases[] = {
        {{1, 2, 5}, 3.0f, {1, 2, 2}},
        {{1, 2, -1}, -3.0f, {1, 2, 2}},
        {{7, 8, 2}, 0.0f, {7, 8, 2}},
    };
    for (const PlaneCase& c : plane_cases) {
        EXPECT_FLOAT_EQ(c.oriented, geom::GetOrientedDistance(c.p, plane));
        // The plain distance drops the side and keeps only the magnitude.
        EXPECT_FLOAT_EQ(std::abs(c.oriented), geom::GetDistance(c.p, plane));
        ExpectVec(c.projection, geom::GetProjection(c.p, plane), 1e-6f, "plane");
    }
}

TEST(ProjectionTest, ConicalCapsule)
{
    const geom::ConicalCapsule capsule({0, 0, 0}, 1.0f, {10, 0, 0}, 2.0f);
    struct Case {
        vec3 p;
        vec3 projection;
        float distance;
    };
    // The radius grows linearly from 1 to 2 along the core, so at x = 5 it is 1.5, and (5, 4, 0)
    // is 4 - 1.5 = 2.5 away. Inside, the distance is negative, 1 - 1.5 = -0.5, and the projection
    // moves outward to the surface. Past b the foot stays at x = 10 with radius 2, so the surface
    // is met at 12.
    const Case cases[] = {
        {{5, 4, 0}, {5, 1.5f, 0}, 2.5f},   // radius taken at the foot, t = 0.5
        {{5, 0, 1}, {5, 0, 1.5f}, -0.5f},  // inside
        {{-3, 0, 0}, {-1, 0, 0}, 2.0f},    // beyond a: foot clamped to a
        {{14, 0, 0}, {12, 0, 0}, 2.0f},    // beyond b
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.p.x) + "," + std::to_string(c.p.y) + "," + std::to_string(c.p.z);
        ExpectVec(c.projection, geom::GetProjection(c.p, capsule), 1e-5f, label);
        EXPECT_NEAR(c.distance, geom::GetDistance(c.p, capsule), 1e-5f) << label;
    }

    // On the core every surface point is equally near: the answer is a finite point at radius distance.
    const vec3 on_core = geom::GetProjection({5, 0, 0}, capsule);
    // The offset from the foot to the point has zero length here, and normalising it would give
    // NaN, so another direction has to be chosen.
    EXPECT_TRUE(std::isfinite(on_core.x) && std::isfinite(on_core.y) && std::isfinite(on_core.z));
    EXPECT_NEAR(1.5f, glm::distance(on_core, vec3(5, 0, 0)), 1e-5f);
    // Together with the distance of 1.5, an unchanged x means that the chosen direction is
    // perpendicular to the core.
    EXPECT_NEAR(5.0f, on_core.x, 1e-5f);

    // A capsule with a = b is a sphere of radius_a.
    const geom::ConicalCapsule sphere({1, 1, 1}, 2.0f, {1, 1, 1}, 3.0f);
    // The centre is 3 away, so radius 2 leaves 1. Using radius_b = 3 instead would give 0.
    EXPECT_FLOAT_EQ(1.0f, geom::GetDistance({4, 1, 1}, sphere));
    ExpectVec({3, 1, 1}, geom::GetProjection({4, 1, 1}, sphere), 1e-6f, "sphere");
}

TEST(IntersectionTest, Lines2D)
{
    struct Case {
        vec2 p1, d1, p2, d2;
        bool crosses;
        vec2 point;
    };
    // In the first row both lines reach (0.5, 0.5) at parameter 0.5. In the last, the first line
    // gets to (3, 0) at 0.75 and the second at 0.2 of their directions. Parallel lines give no
    // value even when they coincide, since no single point is the crossing.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {0, 1}, {1, -1}, true, {0.5f, 0.5f}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 0}, false, {}},
        {{0, 0}, {1, 0}, {3, 3}, {-1, 0}, false, {}}, // antiparallel
        {{0, 0}, {1, 0}, {0, 0}, {2, 0}, false, {}},  // the same line
        {{0, 0}, {4, 0}, {3, -2}, {0, 10}, true, {3, 0}}, // directions need not be unit
    };
    for (const Case& c : cases) {
        geom::Line<2> first;
        // The fields are set directly so that directions such as (4, 0) stay unnormalised.
        first.point = c.p1;
        first.direction = c.d1;
        geom::Line<2> second;
        second.point = c.p2;
        second.direction = c.d2;
        const std::optional<vec2> crossing = geom::GetIntersection(first, second);
        // A mismatch ends the test here, so points are compared only for rows that expect a
        // crossing; the other rows hold an empty placeholder.
        ASSERT_EQ(c.crosses, crossing.has_value());
        if (crossing) {
            EXPECT_NEAR(c.point.x, crossing->x, 1e-6f);
            EXPECT_NEAR(c.point.y, crossing->y, 1e-6f);
        }
    }
}

TEST(IntersectionTest, LinesAndSegmentsWithPlanes)
{
    // The plane z = 1. A line extends both ways: from (2, 3, 5) heading up it is met at parameter
    // -4. A line lying in the plane counts as a miss, just like a parallel one above or below it.
    const geom::Plane z1({0, 0, 1}, {0, 0, 1});
    ExpectPointHits<geom::Line<3>>({
        {MakeLine({2, 3, 5}, {0, 0, 1}), true, {2, 3, 1}}, // behind the point still counts
        {MakeLine({0, 0, 0}, {1, 0, 1}), true, {1, 0, 1}},
        {MakeLine({0, 0, 0}, {1, 0, 0}), false, SENTINEL}, // parallel
        {MakeLine({0, 0, 1}, {0, 1, 0}), false, SENTINEL}, // lies in the plane
    }, z1, "line-plane");

    // A segment hits only between its ends, both included. From (1, 1, 0) to (3, 1, 4) the height
    // 1 is reached at a quarter of the way, so x = 1 + 0.25 * 2 = 1.5. Ending at 0.99 is a miss,
    // so no tolerance may bridge a gap of 0.01.
    ExpectPointHits<geom::LineSegment3>({
        {{{0, 0, -1}, {0, 0, 1}}, true, {0, 0, 1}}, // end included
        {{{0, 0, 1}, {0, 0, 3}}, true, {0, 0, 1}},  // start included
        {{{0, 0, 2}, {0, 0, 3}}, false, SENTINEL},
        {{{1, 1, 0}, {3, 1, 4}}, true, {1.5f, 1, 1}},
        {{{0, 0, 1}, {5, 0, 1}}, false, SENTINEL}, // in the plane
        {{{0, 0, 0}, {0, 0, 0.99f}}, false, SENTINEL},
    }, z1, "segment-plane");
}

TEST(IntersectionTest, HalfPlanes)
{
    // The first direction runs along the boundary and the second points into the kept side, so
    // this is z = 0 with y >= 0 and no limit in x. The boundary y = 0 itself belongs to it.
    const geom::HalfPlane half{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ExpectPointHits<geom::Line<3>>({
        {MakeLine({0.5f, 1, 3}, {0, 0, 1}), true, {0.5f, 1, 0}},
        {MakeLine({0.5f, -1, 3}, {0, 0, 1}), false, SENTINEL},
        {MakeLine({0.5f, 0, 3}, {0, 0, -1}), true, {0.5f, 0, 0}}, // on the boundary
        {MakeLine({0, 1, 0}, {1, 0, 0}), false, SENTINEL},        // in the plane
    }, half, "line-half-plane");

    // Two conditions have to hold: the segment reaches the plane, and the point it reaches lies on
    // the kept side. The second and third rows swap the ends and must give the same point.
    ExpectPointHits<geom::LineSegment3>({
        {{{0.5f, 1, -1}, {0.5f, 1, 1}}, true, {0.5f, 1, 0}},
        {{{0.5f, 1, 0}, {0.5f, 1, 2}}, true, {0.5f, 1, 0}}, // end on the plane
        {{{0.5f, 1, 2}, {0.5f, 1, 0}}, true, {0.5f, 1, 0}},
        {{{0.5f, 1, 1}, {0.5f, 1, 2}}, false, SENTINEL},    // the line hits, the segment stops short
        {{{0.5f, 1, -2}, {0.5f, 1, -1}}, false, SENTINEL},  // and on the other side
        {{{0.5f, -1, -1}, {0.5f, -1, 1}}, false, SENTINEL}, // outside the half
    }, half, "segment-half-plane");

    // The half-plane z = 0, y >= 0 against triangles standing across it.
    struct TriangleCase {
        const char* name;
        geom::Triangle3 triangle;
        bool hit;
        geom::LineSegment3 segment;
    };
    // Plays the part of SENTINEL for a segment: misses expect both ends still at these values.
    const geom::LineSegment3 untouched({7, 7, 7}, {8, 8, 8});
    // The ends come out in the order of the edges V0-V1, V1-V2, V2-V0. In the first row V1-V2
    // crosses z = 0 at x = 1.5 and V2-V0 at 0.5, so a is at 1.5. Starting the same triangle from
    // its top vertex makes V0-V1 cross first, at 0.5, and the ends swap.
    const TriangleCase triangle_cases[] = {
        {"two edges", {{{0, 1, -1}, {2, 1, -1}, {1, 1, 1}}}, true, {{1.5f, 1, 0}, {0.5f, 1, 0}}},
        {"edge order decides", {{{1, 1, 1}, {0, 1, -1}, {2, 1, -1}}}, true, {{0.5f, 1, 0}, {1.5f, 1, 0}}},
        {"above", {{{0, 1, 1}, {2, 1, 1}, {1, 1, 2}}}, false, untouched},
        {"wrong half", {{{0, -2, -1}, {2, -2, -1}, {1, -2, 1}}}, false, untouched},
        {"through a vertex", {{{0, 1, 0}, {2, 1, -1}, {2, 1, 1}}}, false, untouched},
    };
    for (const TriangleCase& c : triangle_cases) {
        geom::LineSegment3 segment = untouched;
        EXPECT_EQ(c.hit, geom::GetIntersection(c.triangle, half, &segment)) << c.name;
        ExpectVec(c.segment.a, segment.a, 1e-6f, c.name);
        ExpectVec(c.segment.b, segment.b, 1e-6f, c.name);
        EXPECT_EQ(c.hit, geom::GetIntersection(c.triangle, half, nullptr)) << c.name;
    }
}

TEST(IntersectionTest, SlabTest)
{
    // Against a box the line acts as a ray: a box behind its point is a miss, unlike the plane
    // queries above. A hit needs the latest entry into the three slabs to be no later than the
    // earliest exit, and that exit not to be behind the point.
    const geom::TAabb<3, float> unit({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* name;
        geom::Line<3> line;
        geom::TAabb<3, float> box;
        bool hit;
    };
    // Beside the box at x = 2, the zero x component becomes 0.00001 and the x slab spans -200000
    // to -100000, wholly behind the point. For the touched edge, entry and exit coincide and still
    // count. The flat box is entered and left at 3, also a hit, but for the point box x is left at
    // 0 before z is reached at 3.
    const Case cases[] = {
        {"axis-parallel through the box", RawLine({0, 0.5f, 0.5f}, {0, 0, 1}), unit, true},
        {"axis-parallel beside the box", RawLine({2, 0.5f, 0.5f}, {0, 0, 1}), unit, false},
        {"box behind the point", RawLine({0.5f, 0.5f, 5}, {0, 0, 1}), unit, false},
        {"box ahead of the point", RawLine({0.5f, 0.5f, 5}, {0, 0, -1}), unit, true},
        {"inside, +x", RawLine({0.5f, 0.5f, 0.5f}, {1, 0, 0}), unit, true},
        {"inside, -y", RawLine({0.5f, 0.5f, 0.5f}, {0, -1, 0}), unit, true},
        {"inside, diagonal", MakeLine({0.2f, 0.9f, 0.1f}, {-1, 2, -3}), unit, true},
        {"inside, zero direction", RawLine({0.5f, 0.5f, 0.5f}, {0, 0, 0}), unit, true},
        {"diagonal from outside", MakeLine({-1, -1, -1}, {1, 1, 1}), unit, true},
        {"diagonal pointing away", MakeLine({-1, -1, -1}, {-1, -1, -1}), unit, false},
        {"touches an edge", MakeLine({-1, 0, 0.5f}, {1, 1, 0}), unit, true},
        {"misses a corner", MakeLine({-1, 0.1f, 0.5f}, {1, 1, 0}), unit, false},
        // A zero component counts as +0.00001: a line in the face y = 0 stays in, one in y = 1 leaves at once.
        {"runs in the min face", RawLine({-5, 0, 0.5f}, {1, 0, 0}), unit, true},
        {"runs in the max face", RawLine({-5, 1, 0.5f}, {1, 0, 0}), unit, false},
        {"runs in the max face, negative zero", RawLine({-5, 1, 0.5f}, {1, -0.0f, 0}), unit, false},
        {"tiny component replaced, sign ignored", RawLine({0.5f, 0.5f, 3}, {-1e-8f, 1e-8f, -1}), unit, true},
        {"flat box", RawLine({0.5f, 0.5f, 3}, {0, 0, -1}), geom::TAabb<3, float>({0, 0, 0}, {1, 1, 0}), true},
        {"point box on the line", RawLine({0, 0, -3}, {0, 0, 1}), geom::TAabb<3, float>({0, 0, 0}, {0, 0, 0}), false},
        {"empty box", RawLine({0, 0, 0}, {0, 0, 1}), geom::TAabb<3, float>(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, geom::GetIntersection(c.line, c.box)) << c.name;
    }
}

TEST(IntersectionTest, BarycentricWeights)
{
    const geom::Triangle3 triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    struct Case {
        geom::Triangle3 triangle;
        vec3 p;
        vec3 weights;
    };
    // The weights belong to V0, V1 and V2 in that order and sum to 1; a negative one places the
    // point outside, as -1 does for (1, 1, 0). Height above the plane has no effect, because it is
    // perpendicular to both edges. A triangle without area gives three zeros, whose sum of 0 sets
    // them apart from real weights.
    const Case cases[] = {
        {triangle, {0, 0, 0}, {1, 0, 0}},
        {triangle, {1, 0, 0}, {0, 1, 0}},
        {triangle, {0, 1, 0}, {0, 0, 1}},
        {triangle, {0.25f, 0.25f, 0}, {0.5f, 0.25f, 0.25f}},
        {triangle, {1, 1, 0}, {-1, 1, 1}},
        {triangle, {0.25f, 0.25f, 7}, {0.5f, 0.25f, 0.25f}}, // not projected first
        {{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}, {1, 1, 1}, {0, 0, 0}}, // zero area
        {{{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectVec(c.weights, geom::Barycentric(c.p, c.triangle), 1e-6f, "barycentric");
    }
}

TEST(IntersectionTest, LineTriangle)
{
    const geom::Triangle3 triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const vec3 down(0, 0, -1);
    struct Case {
        const char* name;
        geom::Triangle3 triangle;
        geom::Line<3> line;
        bool hit;
        vec3 point;
    };
    // Edges and vertices count as hits, and the line works in both directions from its point. The
    // slanted line drops by 1 while moving 0.25 in x and y, so it lands on (0.25, 0.25, 0). The
    // triangles with legs of 0.01 have an area of only 0.00005: a coarse fixed threshold for zero
    // area would lose the inside hit.
    const Case cases[] = {
        {"interior", triangle, MakeLine({0.25f, 0.25f, 1}, down), true, {0.25f, 0.25f, 0}},
        {"from below", triangle, MakeLine({0.25f, 0.25f, -1}, -down), true, {0.25f, 0.25f, 0}},
        {"point behind the triangle still hits", triangle, MakeLine({0.25f, 0.25f, -1}, down), true,
         {0.25f, 0.25f, 0}},
        {"vertex V1", triangle, MakeLine({1, 0, 1}, down), true, {1, 0, 0}},
        {"vertex V0", triangle, MakeLine({0, 0, 1}, down), true, {0, 0, 0}},
        {"vertex V2", triangle, MakeLine({0, 1, 1}, down), true, {0, 1, 0}},
        {"edge V1-V2", triangle, MakeLine({0.5f, 0.5f, 1}, down), true, {0.5f, 0.5f, 0}},
        {"edge V0-V1", triangle, MakeLine({0.5f, 0, 1}, down), true, {0.5f, 0, 0}},
        {"outside beyond the hypotenuse", triangle, MakeLine({0.6f, 0.6f, 1}, down), false, SENTINEL},
        {"outside next to V0", triangle, MakeLine({-0.01f, 0.5f, 1}, down), false, SENTINEL},
        {"slanted", triangle, MakeLine({0, 0, 1}, {0.25f, 0.25f, -1}), true, {0.25f, 0.25f, 0}},
        {"parallel to the plane", triangle, MakeLine({0.25f, 0.25f, 1}, {1, 0, 0}), false, SENTINEL},
        {"in the plane", triangle, MakeLine({-1, 0.25f, 0}, {1, 0, 0}), false, SENTINEL},
        {"zero area", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, MakeLine({0.5f, 0, 1}, down), false, SENTINEL},
        {"small triangle, inside", {{{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}}}, MakeLine({0.002f, 0.002f, 1}, down),
         true, {0.002f, 0.002f, 0}},
        {"small triangle, far outside in its plane", {{{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}}},
         MakeLine({5, 5, 1}, down), false, SENTINEL},
    };
    for (const Case& c : cases) {
        // The point is passed by reference here, so there is no null form to check; a miss must
        // leave the preset in place.
        vec3 hit = SENTINEL;
        EXPECT_EQ(c.hit, geom::LineTriangleIntersection(c.triangle, c.line, hit)) << c.name;
        ExpectVec(c.point, hit, 1e-6f, c.name);
    }
}

TEST(IntersectionTest, FacingAreasAndNormals)
{
    const geom::Triangle3 triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    struct Case {
        vec3 p;
        bool facing;
    };
    // Only the side of the plane matters, not the outline: (5, 5, 0.001) is far outside the
    // triangle and still faced. A point in the plane is not faced, so the comparison is strict.
    const Case cases[] = {{{0, 0, 1}, true}, {{5, 5, 0.001f}, true}, {{0, 0, -1}, false}, {{0.3f, 0.3f, 0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.facing, geom::IsTriangleFacingToPoint(c.p, triangle)) << c.p.z;
    }

    // Counter-clockwise order gives (1, 0, 0) x (0, 1, 0) = +z; the clockwise variant takes the
    // same vertices and returns the opposite vector.
    EXPECT_EQ(vec3(0, 0, 1), geom::GetTriangleNormalCCW({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(vec3(0, 0, -1), geom::GetTriangleNormalCW({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The value returned is the area, half the length of the cross product of two edges. In the
    // last check the edges are 3 and 4 long at a right angle, which gives 6.
    EXPECT_FLOAT_EQ(0.5f, geom::GetTriangleVolume(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)));
    EXPECT_FLOAT_EQ(0.5f, geom::GetTriangleVolume(vec2(0, 0), vec2(1, 0), vec2(0, 1)));
    EXPECT_FLOAT_EQ(0.5f, geom::GetTriangleVolume(vec2(0, 0), vec2(0, 1), vec2(1, 0))); // clockwise: never negative
    EXPECT_FLOAT_EQ(6.0f, geom::GetTriangleVolume(vec3(0, 0, 1), vec3(0, 3, 1), vec3(0, 0, 5)));
}

TEST(CollisionTest, CapsulePairs)
{
    struct Case {
        const char* name;
        geom::Capsule first, second;
        bool colliding;
        // For capsules apart, distance is the gap between the surfaces: core distance minus both
        // radii. t_a and t_b are the fractions along the two cores, and 0 for a core without
        // length.
        float distance, t_a, t_b;
        // The nearest points lie on the cores, not on the surfaces.
        vec3 point_a, point_b;
    };
    // In the parallel row the cores are 3 apart and the radii total 2, leaving 1; many pairs are
    // equally near, and the expected one takes the start of the second core, at 2 / 10 of the
    // first. When the surfaces just touch, the distance is 0 without a collision. In the first
    // clamped row the nearest ends differ by (1, 2, 0), so the gap is the root of 5 minus 1.
    const Case cases[] = {
        {"parallel, nearest to the first segment's a", {{0, 0, 0}, {10, 0, 0}, 1}, {{2, 3, 0}, {5, 3, 0}, 1}, false, 1.0f,
         0.2f, 0.0f, {2, 0, 0}, {2, 3, 0}},
        {"two points overlapping", {{0, 0, 0}, {0, 0, 0}, 1}, {{1, 0, 0}, {1, 0, 0}, 1}, true, 1.0f, 0, 0, {0, 0, 0},
         {1, 0, 0}},
        {"touching does not collide", {{0, 0, 0}, {0, 0, 0}, 1}, {{2, 0, 0}, {2, 0, 0}, 1}, false, 0.0f, 0, 0,
         {0, 0, 0}, {2, 0, 0}},
        {"first is a point", {{5, 2, 0}, {5, 2, 0}, 0.5f}, {{0, 0, 0}, {10, 0, 0}, 0.5f}, false, 1.0f, 0, 0.5f,
         {5, 2, 0}, {5, 0, 0}},
        {"second is a point", {{0, 0, 0}, {10, 0, 0}, 0.5f}, {{12, 0, 0}, {12, 0, 0}, 0.5f}, false, 1.0f, 1, 0,
         {10, 0, 0}, {12, 0, 0}},
        {"crossing", {{-1, 0, 0}, {1, 0, 0}, 0.25f}, {{0, -1, 1}, {0, 1, 1}, 0.25f}, false, 0.5f, 0.5f, 0.5f,
         {0, 0, 0}, {0, 0, 1}},
        {"crossing, overlapping", {{-1, 0, 0}, {1, 0, 0}, 1}, {{0, -1, 1}, {0, 1, 1}, 1}, true, 1.0f, 0.5f, 0.5f,
         {0, 0, 0}, {0, 0, 1}},
        {"t clamped below", {{0, 0, 0}, {0, 4, 0}, 0.5f}, {{1, 6, 0}, {1, 8, 0}, 0.5f}, false,
         std::sqrt(5.0f) - 1.0f, 1.0f, 0.0f, {0, 4, 0}, {1, 6, 0}},
        {"t clamped above", {{0, 0, 0}, {0, 4, 0}, 0.5f}, {{1, -3, 0}, {1, -1, 0}, 0.5f}, false,
         std::sqrt(2.0f) - 1.0f, 0.0f, 1.0f, {0, 0, 0}, {1, -1, 0}},
    };
    for (const Case& c : cases) {
        const geom::CollisionResult result = geom::GetCollision(c.first, c.second);
        EXPECT_EQ(c.colliding, result.is_colliding) << c.name;
        EXPECT_NEAR(c.distance, result.distance, 1e-5f) << c.name;
        // The tolerance above would let a slightly negative result pass in the touching row; this
        // check does not.
        EXPECT_GE(result.distance, 0.0f) << c.name;
        EXPECT_NEAR(c.t_a, result.t_a, 1e-6f) << c.name;
        EXPECT_NEAR(c.t_b, result.t_b, 1e-6f) << c.name;
        ExpectVec(c.point_a, result.point_a, 1e-5f, c.name);
        ExpectVec(c.point_b, result.point_b, 1e-5f, c.name);
    }
}

} // namespace
