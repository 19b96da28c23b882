#pragma once
// Distances, projections, intersections and collisions between the value types of Geometry.h; the
// triangle hierarchy's ray picking runs the line-box and line-triangle tests, the rest serves hosts.

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "geom_export.h"

namespace geom {

// Conversions. An empty point list gives the empty box.
GEOM_EXPORT TAabb<3, float> GetAabb(const std::vector<glm::vec3>& points);
GEOM_EXPORT TAabb<3, float> GetAabb(const ConicalCapsule& capsule);
GEOM_EXPORT Line<3> ToLine(const LineSegment3& segment);
GEOM_EXPORT Plane ToPlane(const HalfPlane& half_plane);
GEOM_EXPORT Plane ToPlane(const Triangle3& triangle);

// Position of p's foot along the segment: 0 at a, 1 at b, not clamped.
GEOM_EXPORT float GetProjectionParameter(const glm::vec3& p, const LineSegment3& segment);
// The same clamped to [0, 1]; 0 for a segment of zero length.
GEOM_EXPORT float GetProjectionParameterClamped(const glm::vec3& p, const LineSegment3& segment);
// Positive on the side the normal points to.
GEOM_EXPORT float GetOrientedDistance(const glm::vec3& p, const Plane& plane);
GEOM_EXPORT float GetDistance(const glm::vec3& p, const Plane& plane);
GEOM_EXPORT glm::vec3 GetProjection(const glm::vec3& p, const Plane& plane);
// Nearest point of the segment.
GEOM_EXPORT glm::vec3 GetProjection(const glm::vec3& p, const LineSegment3& segment);
GEOM_EXPORT float GetDistance(const glm::vec3& p, const LineSegment3& segment);
// The line's direction is taken as unit length.
GEOM_EXPORT glm::vec3 GetProjection(const glm::vec3& p, const Line<3>& line);
GEOM_EXPORT float GetDistance(const glm::vec3& p, const Line<3>& line);
// Point of the capsule surface seen from the foot of p on the core; the radius is taken at that foot.
GEOM_EXPORT glm::vec3 GetProjection(const glm::vec3& p, const ConicalCapsule& capsule);
// Negative inside the capsule.
GEOM_EXPORT float GetDistance(const glm::vec3& p, const ConicalCapsule& capsule);

// Intersections. A null output pointer only computes the answer; outputs are written only on a hit.
// Empty for parallel lines; the directions need not be unit.
GEOM_EXPORT std::optional<glm::vec2> GetIntersection(const Line<2>& first, const Line<2>& second);
// The whole line counts; false when the line is parallel to the plane or lies in it.
GEOM_EXPORT bool GetIntersection(const Line<3>& line, const Plane& plane, glm::vec3* point);
// Both end points included.
GEOM_EXPORT bool GetIntersection(const LineSegment3& segment, const Plane& plane, glm::vec3* point);
GEOM_EXPORT bool GetIntersection(const Line<3>& line, const HalfPlane& half_plane, glm::vec3* point);
GEOM_EXPORT bool GetIntersection(const LineSegment3& segment, const HalfPlane& half_plane, glm::vec3* point);
// True only when exactly two edges cross the half-plane; the segment runs between those two hits.
GEOM_EXPORT bool GetIntersection(const Triangle3& triangle, const HalfPlane& half_plane, LineSegment3* segment);
// Slab test: the line meets the box ahead of or around its point. An empty box is never hit.
GEOM_EXPORT bool GetIntersection(const Line<3>& line, const TAabb<3, float>& box);

// Weights (u, v, w) of V0, V1, V2; (0, 0, 0) for a triangle of (near) zero area.
GEOM_EXPORT glm::vec3 Barycentric(const glm::vec3& p, const Triangle3& triangle);
// Edges and vertices count as inside and either side of the triangle may be hit; `hit` is written only
// on a hit. A triangle of zero area is never hit.
GEOM_EXPORT bool LineTriangleIntersection(Triangle3 triangle, const Line<3>& line, glm::vec3& hit);
// A point in the triangle's plane does not face it.
GEOM_EXPORT bool IsTriangleFacingToPoint(const glm::vec3& p, const Triangle3& triangle);
// Closest points of the two cores; touching capsules do not collide.
GEOM_EXPORT CollisionResult GetCollision(const Capsule& first, const Capsule& second);

// Triangle areas (the name is kept from the host interface).
GEOM_EXPORT float GetTriangleVolume(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c);
GEOM_EXPORT float GetTriangleVolume(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
GEOM_EXPORT glm::vec3 GetTriangleNormalCCW(glm::vec3 a, glm::vec3 b, glm::vec3 c);
GEOM_EXPORT glm::vec3 GetTriangleNormalCW(glm::vec3 a, glm::vec3 b, glm::vec3 c);

} // namespace geom
