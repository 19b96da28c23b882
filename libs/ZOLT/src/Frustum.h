#pragma once
// Viewing volume of a camera: apex, viewing axes, near and far distances and opening angles.
// The framework fills one from its camera; the frustum renderer draws its near and far corners.

#include <array>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "zolt_export.h"

namespace zolt {

struct ZOLT_EXPORT Frustum {
    glm::vec3 position{0.0f};
    // Unit viewing direction.
    glm::vec3 forward{0.0f};
    // Unit up direction, perpendicular to forward.
    glm::vec3 up{0.0f};
    float near_distance = 0.0f;
    float far_distance = 0.0f;
    // Full opening angles in radians, across right and across up.
    float horizontal_angle = 0.0f;
    float vertical_angle = 0.0f;

    // normalize(cross(forward, up)).
    glm::vec3 Right() const;

    // Corners of the slice at distance d along forward, in the order top left, top right, bottom left,
    // bottom right as seen along forward.
    std::array<glm::vec3, 4> GetSliceCorners(float distance) const;
    std::array<glm::vec3, 4> GetNearCorners() const;
    std::array<glm::vec3, 4> GetFarCorners() const;

    // The six bounding planes have normals pointing into the volume.
    geom::Plane GetNearPlane() const;
    geom::Plane GetFarPlane() const;
    geom::Plane GetTopPlane() const;
    geom::Plane GetBottomPlane() const;
    geom::Plane GetLeftPlane() const;
    geom::Plane GetRightPlane() const;
    // Planes of symmetry through the apex: normal up, respectively normal right.
    geom::Plane GetHorizontalPlane() const;
    geom::Plane GetVerticalPlane() const;
};

} // namespace zolt
