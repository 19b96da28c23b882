#pragma once
// The 16 lines the frustum renderer draws, as vertex pairs: near rectangle, edges, far rectangle, then
// the apex lines last so that drawing the first 24 vertices leaves them out.

#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "ZOLT/src/Frustum.h"

namespace nevo::draw::internal {

constexpr std::size_t FRUSTUM_LINE_VERTICES = 32;
constexpr std::size_t FRUSTUM_LINE_VERTICES_WITHOUT_APEX = 24;

enum class FrustumLineGroup { NEAR, FAR, APEX };

// Corners in GetNearCorners / GetFarCorners order: 0 left-top, 1 right-top, 2 left-bottom, 3 right-bottom.
inline std::array<glm::vec3, FRUSTUM_LINE_VERTICES> FrustumLineVertices(const zolt::Frustum& frustum)
{
    const std::array<glm::vec3, 4> n = frustum.GetNearCorners();
    const std::array<glm::vec3, 4> f = frustum.GetFarCorners();
    const glm::vec3& a = frustum.position;
    return {n[0], n[1], n[2], n[3], n[0], n[2], n[1], n[3],  // near rectangle
            n[0], f[0], n[1], f[1], n[2], f[2], n[3], f[3],  // edges from near to far
            f[0], f[1], f[2], f[3], f[0], f[2], f[1], f[3],  // far rectangle
            n[0], a,    n[1], a,    n[2], a,    n[3], a};    // apex lines
}

// Which colour a vertex of the line set takes: the edges start near and end far.
inline FrustumLineGroup FrustumLineVertexGroup(std::size_t vertex)
{
    if (vertex >= FRUSTUM_LINE_VERTICES_WITHOUT_APEX) {
        return FrustumLineGroup::APEX;
    }
    if (vertex < 8) {
        return FrustumLineGroup::NEAR;
    }
    if (vertex < 16) {
        return vertex % 2 == 0 ? FrustumLineGroup::NEAR : FrustumLineGroup::FAR;
    }
    return FrustumLineGroup::FAR;
}

}  // namespace nevo::draw::internal
