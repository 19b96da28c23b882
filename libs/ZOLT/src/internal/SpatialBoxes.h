#pragma once
// Point, box and line tests shared by the spatial indexes (KdTree, Octree); internal to the library.
// Bounds are included; in the point and box tests a NaN coordinate on either side gives false.

#include <cmath>
#include <utility>

#include <glm/vec3.hpp>

#include "GEOM/Geometry.h"

namespace zolt::internal {

// A point with a NaN coordinate lies in no box and has no place in a sorted order.
inline bool HasNaN(const glm::vec3& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

// Unlike geom::TAabb::Contains, a box with a NaN bound holds no point.
inline bool InBox(const geom::TAabb<3, float>& box, const glm::vec3& p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

// Whether the box and the cell lo..hi share a point.
inline bool Meets(const geom::TAabb<3, float>& box, const glm::vec3& lo, const glm::vec3& hi)
{
    return box.min.x <= hi.x && box.max.x >= lo.x && box.min.y <= hi.y && box.max.y >= lo.y && box.min.z <= hi.z &&
           box.max.z >= lo.z;
}

// Whether the box holds the whole cell lo..hi, so that every point of the cell lies in it.
inline bool Encloses(const geom::TAabb<3, float>& box, const glm::vec3& lo, const glm::vec3& hi)
{
    return box.min.x <= lo.x && hi.x <= box.max.x && box.min.y <= lo.y && hi.y <= box.max.y && box.min.z <= lo.z &&
           hi.z <= box.max.z;
}

// Whether the whole line through the ray, behind its origin too, meets the box lo..hi. Zero direction
// components divide into IEEE infinities, so a line lying in a face plane meets the box on either face;
// geom's line-box test differs there (and ahead of the origin only), which is why the octree keeps this one.
inline bool LineMeetsBox(const geom::Ray<3>& ray, const glm::vec3& lo, const glm::vec3& hi)
{
    const glm::vec3& o = ray.origin;
    const glm::vec3& d = ray.direction;
    float tx1 = (lo.x - o.x) / d.x;
    float tx2 = (hi.x - o.x) / d.x;
    if (tx1 > tx2) {
        std::swap(tx1, tx2);
    }
    float ty1 = (lo.y - o.y) / d.y;
    float ty2 = (hi.y - o.y) / d.y;
    if (ty1 > ty2) {
        std::swap(ty1, ty2);
    }
    if (tx1 > ty2 || ty1 > tx2) {
        return false;
    }
    if (ty1 > tx1) {
        tx1 = ty1;
    }
    if (ty2 < tx2) {
        tx2 = ty2;
    }
    float tz1 = (lo.z - o.z) / d.z;
    float tz2 = (hi.z - o.z) / d.z;
    if (tz1 > tz2) {
        std::swap(tz1, tz2);
    }
    return !(tx1 > tz2 || tz1 > tx2);
}

}  // namespace zolt::internal
