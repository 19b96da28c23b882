/*
 * Answers geometric queries between small value types with stateless free functions, most of them
 * reduced to a few shared steps. A distance to a segment, line or capsule is measured from the
 * foot of the point on it, and capsule queries take their foot and local radius from one helper.
 * Intersections build on each other: a triangle against a half-plane runs the segment test per
 * edge, which runs the line test, which solves the plane crossing and then checks the side.
 * Tolerance helpers decide the borderline cases, and several conditions are written so that a
 * not-a-number falls on the rejecting side.
 */
#include "GEOM/GeometryFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace geom {

namespace {

constexpr float EPSILON = FLT_EPSILON;

// abs(x - y) < eps
inline bool Near(float x, float y)
{
    return std::abs(x - y) < EPSILON;
}

// x is below y or above it by less than the relative tolerance.
inline bool NotAbove(float x, float y)
{
    // The slack grows with the operands: about 1.2e-7 for magnitudes up to 1, about 1.2e-4 near
    // 1000. A not-a-number makes the comparison false, so callers that negate the result reject
    // it.
    return x - y < EPSILON * std::max({1.0f, std::abs(x), std::abs(y)});
}

inline bool NotBelow(float x, float y)
{
    return x - y > -EPSILON * std::max({1.0f, std::abs(x), std::abs(y)});
}

bool Negligible(float x)
{
    // The callers pass squared lengths, so a core counts as a point below a length of roughly
    // 0.00035, the square root of FLT_EPSILON.
    return NotAbove(x, 0.0f);
}

// Minimum and maximum that ignore a not-a-number operand, without a library call.
inline float MinNumber(float a, float b)
{
    // A not-a-number b fails b < a and leaves a; a != a holds only for a not-a-number a and picks
    // b.
    return (b < a || a != a) ? b : a;
}

inline float MaxNumber(float a, float b)
{
    return (b > a || a != a) ? b : a;
}

// A not-a-number passes through unchanged, so callers must rule out a zero divisor before
// clamping.
float Clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

// Dot products of the barycentric solve.
struct BarycentricTerms {
    // With e0 and e1 the edges from V0 and e2 the offset of p from V0, dij is the dot product of
    // ei and ej. denom equals the squared length of cross(e0, e1), which is four times the squared
    // area.
    float d00, d01, d11, d20, d21, denom;
};

inline BarycentricTerms GetBarycentricTerms(const glm::vec3& p, const Triangle3& triangle)
{
    const glm::vec3 e0 = triangle.vertices[1] - triangle.vertices[0];
    const glm::vec3 e1 = triangle.vertices[2] - triangle.vertices[0];
    const glm::vec3 e2 = p - triangle.vertices[0];
    BarycentricTerms terms{};
    terms.d00 = glm::dot(e0, e0);
    terms.d01 = glm::dot(e0, e1);
    terms.d11 = glm::dot(e1, e1);
    terms.d20 = glm::dot(e2, e0);
    terms.d21 = glm::dot(e2, e1);
    terms.denom = terms.d00 * terms.d11 - terms.d01 * terms.d01;
    return terms;
}

inline glm::vec3 SolveBarycentric(const BarycentricTerms& t)
{
    // Cramer's rule for e2 = v * e0 + w * e1; the caller must have excluded a zero denom. With
    // perpendicular unit edges and p at 0.25 along e0 and 0.5 along e1, v = 0.25, w = 0.5 and V0
    // gets the remaining 0.25. A point beyond an edge gets a negative weight.
    const float v = (t.d11 * t.d20 - t.d01 * t.d21) / t.denom;
    const float w = (t.d00 * t.d21 - t.d01 * t.d20) / t.denom;
    return {1.0f - v - w, v, w};
}

// Plane of the counter-clockwise triangle.
inline Plane TrianglePlane(const Triangle3& triangle)
{
    Plane plane;
    plane.normal = glm::normalize(
        glm::cross(triangle.vertices[1] - triangle.vertices[0], triangle.vertices[2] - triangle.vertices[0]));
    plane.d = glm::dot(plane.normal, triangle.vertices[0]);
    return plane;
}

// Crossing of a line with a plane; false when the line is parallel to the plane or lies in it.
inline bool LinePlaneHit(const Line<3>& line, const Plane& plane, glm::vec3& point)
{
    const float denom = glm::dot(plane.normal, line.direction);
    if (Near(denom, 0.0f)) {
        return false;
    }
    // Solves dot(normal, point + t * direction) = d. For the plane z = 2 and a line from z = 5
    // running down, t = (2 - 5) / -1 = 3. A negative t is kept, because the line extends both
    // ways.
    const float t = (plane.d - glm::dot(plane.normal, line.point)) / denom;
    point = line.point + line.direction * t;
    return true;
}

} // namespace

TAabb<3, float> GetAabb(const std::vector<glm::vec3>& points)
{
    TAabb<3, float> box;
    for (const glm::vec3& p : points) {
        box.Extend(p);
    }
    return box;
}

TAabb<3, float> GetAabb(const ConicalCapsule& capsule)
{
    const glm::vec3 a_low = capsule.a - capsule.radius_a;
    const glm::vec3 b_low = capsule.b - capsule.radius_b;
    const glm::vec3 a_high = capsule.a + capsule.radius_a;
    const glm::vec3 b_high = capsule.b + capsule.radius_b;
    TAabb<3, float> box;
    // Comparing the low and high corners together keeps min below max even if a radius is
    // negative.
    box.min = glm::min(glm::min(a_low, b_low), glm::min(a_high, b_high));
    box.max = glm::max(glm::max(a_low, b_low), glm::max(a_high, b_high));
    return box;
}

Line<3> ToLine(const LineSegment3& segment)
{
    // The Line constructor normalises the direction, so the segment's length is lost and a
    // zero-length segment gives a non-finite direction.
    return Line<3>(segment.a, segment.b - segment.a);
}

Plane ToPlane(const HalfPlane& half_plane)
{
    Plane plane;
    // The order of the cross product fixes which side is positive: swapping u and v would flip the
    // normal and the sign of d.
    plane.normal = glm::normalize(glm::cross(half_plane.u, half_plane.v));
    plane.d = glm::dot(plane.normal, half_plane.origin);
    return plane;
}

Plane ToPlane(const Triangle3& triangle)
{
    return TrianglePlane(triangle);
}

float GetProjectionParameter(const glm::vec3& p, const LineSegment3& segment)
{
    // The distance along the unit direction is divided by the length to give a fraction: for a =
    // (0,0,0), b = (4,0,0) and p = (1,3,0) it is 1 / 4 = 0.25.
    return glm::dot(p - segment.a, glm::normalize(segment.b - segment.a)) / segment.GetLength();
}

float GetProjectionParameterClamped(const glm::vec3& p, const LineSegment3& segment)
{
    // A point-like segment projects every point onto a; 0/0 would poison the projection and distance.
    if (segment.a == segment.b) {
        return 0.0f;
    }
    return Clamp01(GetProjectionParameter(p, segment));
}

float GetOrientedDistance(const glm::vec3& p, const Plane& plane)
{
    // normal * d is a point of the plane only while the normal has unit length; GetProjection
    // relies on the same condition to land on the plane.
    return glm::dot(plane.normal, p - plane.normal * plane.d);
}

float GetDistance(const glm::vec3& p, const Plane& plane)
{
    return std::abs(GetOrientedDistance(p, plane));
}

glm::vec3 GetProjection(const glm::vec3& p, const Plane& plane)
{
    return p - plane.normal * GetOrientedDistance(p, plane);
}

glm::vec3 GetProjection(const glm::vec3& p, const LineSegment3& segment)
{
    return segment.a + (segment.b - segment.a) * GetProjectionParameterClamped(p, segment);
}

float GetDistance(const glm::vec3& p, const LineSegment3& segment)
{
    return glm::distance(p, GetProjection(p, segment));
}

glm::vec3 GetProjection(const glm::vec3& p, const Line<3>& line)
{
    return line.point + line.direction * glm::dot(p - line.point, line.direction);
}

float GetDistance(const glm::vec3& p, const Line<3>& line)
{
    return glm::distance(p, GetProjection(p, line));
}

namespace {

// Foot c of p on the capsule core and the radius r there.
struct CapsuleFoot {
    glm::vec3 c;
    float r;
};

CapsuleFoot GetCapsuleFoot(const glm::vec3& p, const ConicalCapsule& capsule)
{
    const glm::vec3 core = capsule.b - capsule.a;
    const float core_length = glm::length(core);
    // A capsule with a = b is a sphere of radius_a.
    const float t = core_length > 0.0f ? Clamp01(glm::dot(core / core_length, p - capsule.a) / core_length) : 0.0f;
    // The radius is interpolated with the same t as the foot: halfway between radii 1 and 3 it is
    // 2.
    return {capsule.a + core * t, capsule.radius_a + t * (capsule.radius_b - capsule.radius_a)};
}

// Unit vector orthogonal to v (any, when v is zero).
glm::vec3 AnyOrthogonal(const glm::vec3& v)
{
    // Crossing with the axis of v's smallest component keeps the product away from zero, which an
    // axis nearly parallel to v would not. For v = (0,0,2) the x axis is chosen and the result is
    // (0,1,0).
    const glm::vec3 abs_v = glm::abs(v);
    const glm::vec3 axis = (abs_v.x <= abs_v.y && abs_v.x <= abs_v.z) ? glm::vec3(1, 0, 0)
                           : (abs_v.y <= abs_v.z)                     ? glm::vec3(0, 1, 0)
                                                                      : glm::vec3(0, 0, 1);
    const glm::vec3 ortho = glm::cross(v, axis);
    const float len = glm::length(ortho);
    return len > 0.0f ? ortho / len : glm::vec3(1, 0, 0);
}

} // namespace

glm::vec3 GetProjection(const glm::vec3& p, const ConicalCapsule& capsule)
{
    const CapsuleFoot foot = GetCapsuleFoot(p, capsule);
    const glm::vec3 offset = p - foot.c;
    // On the core every surface direction is equally near: take one across the core.
    const glm::vec3 direction =
        offset == glm::vec3(0.0f) ? AnyOrthogonal(capsule.b - capsule.a) : glm::normalize(offset);
    // Starting from the foot moves an inside point outward to the surface and an outside point
    // inward.
    return foot.c + direction * foot.r;
}

float GetDistance(const glm::vec3& p, const ConicalCapsule& capsule)
{
    const CapsuleFoot foot = GetCapsuleFoot(p, capsule);
    return glm::distance(p, foot.c) - foot.r;
}

std::optional<glm::vec2> GetIntersection(const Line<2>& first, const Line<2>& second)
{
    const float x1 = first.point.x, y1 = first.point.y;
    const float x2 = first.point.x + first.direction.x, y2 = first.point.y + first.direction.y;
    const float x3 = second.point.x, y3 = second.point.y;
    const float x4 = second.point.x + second.direction.x, y4 = second.point.y + second.direction.y;
    // Each line is given by two points one direction apart, so denom is the 2D cross product of
    // the directions. The line through (0,1) along x and the line through (2,0) along y give denom
    // = 1, m = -1, o = 2 and the crossing (2,1).
    const float denom = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (Near(denom, 0.0f)) {
        return std::nullopt;
    }
    const float m = x1 * y2 - y1 * x2;
    const float o = x3 * y4 - y3 * x4;
    return glm::vec2((m * (x3 - x4) - (x1 - x2) * o) / denom, (m * (y3 - y4) - (y1 - y2) * o) / denom);
}

bool GetIntersection(const Line<3>& line, const Plane& plane, glm::vec3* point)
{
    glm::vec3 q;
    if (!LinePlaneHit(line, plane, q)) {
        return false;
    }
    if (point != nullptr) {
        *point = q;
    }
    return true;
}

bool GetIntersection(const LineSegment3& segment, const Plane& plane, glm::vec3* point)
{
    const glm::vec3 ab = segment.b - segment.a;
    const float denom = glm::dot(plane.normal, ab);
    if (Near(denom, 0.0f)) {
        return false;
    }
    // ab is not normalised, so t is 0 at a and 1 at b: from z = 0 to z = 4, the plane z = 1 gives
    // t = 0.25. A zero-length segment has already left through the denom test.
    const float t = (plane.d - glm::dot(plane.normal, segment.a)) / denom;
    if (!(t >= 0.0f && t <= 1.0f)) {
        return false;
    }
    if (point != nullptr) {
        *point = segment.a + ab * t;
    }
    return true;
}

bool GetIntersection(const Line<3>& line, const HalfPlane& half_plane, glm::vec3* point)
{
    glm::vec3 q;
    if (!LinePlaneHit(line, ToPlane(half_plane), q)) {
        return false;
    }
    // Only the sign matters, so v need not be unit length. The negated form also rejects a
    // not-a-number q, which a zero-length segment produces through its normalised direction.
    if (!(glm::dot(q - half_plane.origin, half_plane.v) >= 0.0f)) {
        return false;
    }
    if (point != nullptr) {
        *point = q;
    }
    return true;
}

bool GetIntersection(const LineSegment3& segment, const HalfPlane& half_plane, glm::vec3* point)
{
    glm::vec3 q;
    if (!GetIntersection(Line<3>(segment.a, segment.b - segment.a), half_plane, &q)) {
        return false;
    }
    const glm::vec3 ab = segment.b - segment.a;
    const float length2 = glm::dot(ab, ab);
    const glm::vec3 qa = q - segment.a;
    const glm::vec3 qb = q - segment.b;
    // q already lies on the segment's line, so it is between the ends exactly when neither end is
    // farther from it than the segment's length. The squares avoid roots, and the slack keeps a
    // hit on an end point despite rounding.
    if (!NotAbove(glm::dot(qa, qa), length2) || !NotAbove(glm::dot(qb, qb), length2)) {
        return false;
    }
    if (point != nullptr) {
        *point = q;
    }
    return true;
}

bool GetIntersection(const Triangle3& triangle, const HalfPlane& half_plane, LineSegment3* segment)
{
    std::vector<glm::vec3> hits;
    hits.reserve(3);
    for (unsigned int i = 0; i < 3; ++i) {
        glm::vec3 q;
        // Edges run V0-V1, V1-V2, V2-V0, and this order decides which hit becomes the start of the
        // returned segment.
        if (GetIntersection(LineSegment3(triangle.vertices[i], triangle.vertices[(i + 1) % 3]), half_plane, &q)) {
            hits.push_back(q);
        }
    }
    if (hits.size() != 2) {
        return false;
    }
    if (segment != nullptr) {
        *segment = LineSegment3(hits[0], hits[1]);
    }
    return true;
}

namespace {

// Entry and exit parameters of the line through one slab. A direction component that is negligible is
// replaced by +0.00001 whatever its sign, so that the division stays finite.
inline void GetSlabSpan(float point, float direction, float low, float high, float& near_t, float& far_t)
{
    // With direction 0 and a slab from 0 to 1, a point at 0.5 gets the span -50000 to 50000, which
    // hardly limits the other axes, while a point at 2 gets -200000 to -100000 and so misses.
    const float component =
        std::abs(direction) <= EPSILON * std::max(1.0f, std::abs(direction)) ? 0.00001f : direction;
    const float t_min = (low - point) / component;
    const float t_max = (high - point) / component;
    near_t = MinNumber(t_min, t_max);
    far_t = MaxNumber(t_min, t_max);
}

} // namespace

bool GetIntersection(const Line<3>& line, const TAabb<3, float>& box)
{
    // An empty box holds no point, so no line meets it.
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z) {
        return false;
    }
    float near_x, far_x, near_y, far_y, near_z, far_z;
    GetSlabSpan(line.point.x, line.direction.x, box.min.x, box.max.x, near_x, far_x);
    GetSlabSpan(line.point.y, line.direction.y, box.min.y, box.max.y, near_y, far_y);
    GetSlabSpan(line.point.z, line.direction.z, box.min.z, box.max.z, near_z, far_z);
    // The line is inside the box from the last slab entry to the first slab exit: spans 1..4, 2..3
    // and 0..5 give 2..3. entry may be negative, when the line's point is inside the box; a
    // negative exit means the box lies behind it.
    const float entry = MaxNumber(MaxNumber(near_x, near_y), near_z);
    const float exit = MinNumber(MinNumber(far_x, far_y), far_z);
    return !(exit < 0.0f || entry > exit);
}

glm::vec3 Barycentric(const glm::vec3& p, const Triangle3& triangle)
{
    const BarycentricTerms terms = GetBarycentricTerms(p, triangle);
    if (Near(terms.denom, 0.0f)) {
        // Real weights add up to 1, so the all-zero result can be told apart from them.
        return glm::vec3(0.0f);
    }
    return SolveBarycentric(terms);
}

bool LineTriangleIntersection(Triangle3 triangle, const Line<3>& line, glm::vec3& hit)
{
    glm::vec3 plane_hit;
    if (!LinePlaneHit(line, TrianglePlane(triangle), plane_hit)) {
        return false;
    }
    // The weights are solved down to any non-zero area: an absolute cut-off would treat every small
    // triangle as degenerate and accept any point of its plane.
    const BarycentricTerms terms = GetBarycentricTerms(plane_hit, triangle);
    // If the edges' cross product is zero the plane normal is not-a-number, and so is plane_hit.
    // Such a triangle is rejected here or, if rounding leaves denom positive, by the weight
    // checks, which fail for a not-a-number.
    if (!(terms.denom > 0.0f)) {
        return false;
    }
    const glm::vec3 b = SolveBarycentric(terms);
    for (int k = 0; k < 3; ++k) {
        if (!NotBelow(b[k], 0.0f) || !NotAbove(b[k], 1.0f)) {
            return false;
        }
    }
    hit = plane_hit;
    return true;
}

bool IsTriangleFacingToPoint(const glm::vec3& p, const Triangle3& triangle)
{
    // The centroid stands for the plane; the sign tells the side. A triangle of zero area has a
    // not-a-number normal and yields false.
    return glm::dot(triangle.GetNormal(), p - triangle.GetCentroid()) > 0.0f;
}

CollisionResult GetCollision(const Capsule& first, const Capsule& second)
{
    // Finds s and t in [0, 1] that minimise the distance between first.a + d1 * s and second.a +
    // d2 * t. Cores of negligible length are handled first, because the general formulas divide by
    // a and e.
    const glm::vec3 d1 = first.b - first.a;
    const glm::vec3 d2 = second.b - second.a;
    const glm::vec3 r = first.a - second.a;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);

    float s = 0.0f;
    float t = 0.0f;
    if (Negligible(a) && Negligible(e)) {
        s = 0.0f;
        t = 0.0f;
    } else if (Negligible(a)) {
        s = 0.0f;
        t = Clamp01(f / e);
    } else {
        const float c = glm::dot(d1, r);
        if (Negligible(e)) {
            t = 0.0f;
            s = Clamp01(-c / a);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // denom is zero for parallel cores, where many pairs are equally near; s starts at 0
            // and the t step below finds the partner.
            s = denom != 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is moved to an end of the second core, s no longer fits and is solved again
            // for that end. For cores (0,0,0)-(4,0,0) and (1,0,2)-(1,0,6), t comes out as -0.5,
            // becomes 0, and s is 4 / 16 = 0.25.
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }

    CollisionResult result;
    result.point_a = first.a + d1 * s;
    result.point_b = second.a + d2 * t;
    result.t_a = s;
    result.t_b = t;
    // Core points 2 apart with radii 1.5 and 0.75 give gap = -0.25, reported as a collision of
    // depth 0.25.
    const float gap = glm::distance(result.point_a, result.point_b) - first.radius - second.radius;
    result.is_colliding = gap < 0.0f;
    result.distance = result.is_colliding ? -gap : gap;
    return result;
}

float GetTriangleVolume(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c)
{
    // In the z = 0 plane the cross product has only a z component, and its length drops the
    // winding sign: (0,0), (4,0), (0,3) gives 12 / 2 = 6.
    return 0.5f * glm::length(glm::cross(glm::vec3(b - a, 0.0f), glm::vec3(c - a, 0.0f)));
}

float GetTriangleVolume(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    return 0.5f * glm::length(glm::cross(b - a, c - a));
}

glm::vec3 GetTriangleNormalCCW(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    // Both edges are negated compared with b - a and c - a, so the signs cancel and the direction
    // is the same. Collinear points give a non-finite result.
    return glm::normalize(glm::cross(a - b, a - c));
}

glm::vec3 GetTriangleNormalCW(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    // Reversing the vertex order flips the normal.
    return GetTriangleNormalCCW(c, b, a);
}

} // namespace geom
