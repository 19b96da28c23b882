#pragma once
// Plane and principal-component fitting of 3D point sets and conversions between space and a plane
// frame; exported for hosts that fit local frames to measured points.

#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "geom_export.h"

namespace geom {

// Mean of the points, summed in double. An empty list gives a non-finite vector.
GEOM_EXPORT glm::vec3 GetCentroid(const std::vector<glm::vec3>& points);

// Least-squares plane through the centroid; the normal is the direction of least spread, with the sign
// the decomposition gives. An empty list gives the default plane.
GEOM_EXPORT Plane FitPlane(const std::vector<glm::vec3>& points);

// Principal directions from the covariance: first = middle spread, second = largest, third = least, all
// unit; normal = normalize(cross(first, second)). An empty list leaves the outputs as they are.
GEOM_EXPORT void GetTangentPlanePCA(const std::vector<glm::vec3>& points, glm::vec3& normal, glm::vec3& first,
                                    glm::vec3& second, glm::vec3& third);

// axes becomes four entries: the three principal directions of GetTangentPlanePCA and (0, 0, 0).
// An empty list leaves the centroid as it is.
GEOM_EXPORT void CalculatePCA(const std::vector<glm::vec3>& points, std::vector<glm::vec3>& axes,
                              glm::vec3& centroid);

// Appends the 2D coordinates (x then y) of every point in the principal plane anchored at points[0];
// axis1 and axis2 receive the two in-plane directions in their first three entries (grown to three
// entries when shorter). An empty list changes nothing.
GEOM_EXPORT void PlaneProjectionUsingPCA(const std::vector<glm::vec3>& points, std::vector<float>& coords,
                                         std::vector<float>& axis1, std::vector<float>& axis2);

// p - normal * dot(p - origin, normal); the normal is taken as unit.
GEOM_EXPORT glm::vec3 ProjectPointIntoPlane(const glm::vec3& p, const glm::vec3& origin, const glm::vec3& normal);
// (dot(u, p - origin), dot(v, p - origin)); u and v are taken as unit and orthogonal.
GEOM_EXPORT glm::vec2 Space2Plane(const glm::vec3& p, const glm::vec3& origin, const glm::vec3& u,
                                  const glm::vec3& v);
// origin + u * q.x + v * q.y
GEOM_EXPORT glm::vec3 Plane2Space(const glm::vec2& q, const glm::vec3& origin, const glm::vec3& u,
                                  const glm::vec3& v);
// dot(a, cross(b, c))
GEOM_EXPORT float DeterminantInPlane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

} // namespace geom
