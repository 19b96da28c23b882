/*
 * Derives corners and bounding planes from the public fields on each call, so changed fields take
 * effect at once. The slice corners and side planes rely on forward and up being unit length and
 * perpendicular.
 */
#include "ZOLT/src/Frustum.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace zolt {

namespace {

// Turns v by angle radians about axis, right-handed.
glm::vec3 Rotate(const glm::vec3& v, float angle, const glm::vec3& axis)
{
    return glm::vec3(glm::rotate(glm::mat4(1.0f), angle, axis) * glm::vec4(v, 0.0f));
}

} // namespace

glm::vec3 Frustum::Right() const
{
    // forward and up must be non-zero and not parallel, or the cross product has no direction to
    // normalise.
    return glm::normalize(glm::cross(forward, up));
}

std::array<glm::vec3, 4> Frustum::GetSliceCorners(float distance) const
{
    // Half the opening angle gives half the width: at 90 degrees and distance 2, w is 2 and the
    // slice is 4 wide.
    const float w = distance * std::tan(horizontal_angle / 2.0f);
    const float h = distance * std::tan(vertical_angle / 2.0f);
    const glm::vec3 a = w * Right();
    const glm::vec3 b = h * up;
    const glm::vec3 c = position + distance * forward;
    return {c - a + b, c + a + b, c - a - b, c + a - b};
}

std::array<glm::vec3, 4> Frustum::GetNearCorners() const
{
    return GetSliceCorners(near_distance);
}

std::array<glm::vec3, 4> Frustum::GetFarCorners() const
{
    return GetSliceCorners(far_distance);
}

geom::Plane Frustum::GetNearPlane() const
{
    return geom::Plane(position + near_distance * forward, forward);
}

geom::Plane Frustum::GetFarPlane() const
{
    return geom::Plane(position + far_distance * forward, -forward);
}

geom::Plane Frustum::GetTopPlane() const
{
    // The positive turn about Right() tilts -up towards forward, hence into the volume;
    // GetBottomPlane starts from up and needs the negative angle.
    return geom::Plane(position, Rotate(-up, vertical_angle / 2.0f, Right()));
}

geom::Plane Frustum::GetBottomPlane() const
{
    return geom::Plane(position, Rotate(up, -vertical_angle / 2.0f, Right()));
}

geom::Plane Frustum::GetLeftPlane() const
{
    const glm::vec3 right = Right();
    // Turning right about up by a positive angle leans it towards forward; the opposite side
    // mirrors both signs.
    return geom::Plane(position, Rotate(right, horizontal_angle / 2.0f, up));
}

geom::Plane Frustum::GetRightPlane() const
{
    const glm::vec3 right = Right();
    return geom::Plane(position, Rotate(-right, -horizontal_angle / 2.0f, up));
}

geom::Plane Frustum::GetHorizontalPlane() const
{
    return geom::Plane(position, up);
}

geom::Plane Frustum::GetVerticalPlane() const
{
    return geom::Plane(position, Right());
}

} // namespace zolt
