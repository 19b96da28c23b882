#include "NEVO/Framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "Utils/GlmFinite.h"

namespace nevo {

namespace {

constexpr float DEFAULT_FOV = 0.7853982f;
// The sphere fills at most this share of the narrower half field of view, so its outline keeps a
// border of background around it.
constexpr float MARGIN = 1.15f;
constexpr float NEAR_SHARE_OF_RADIUS = 0.01f;
constexpr float FAR_ROOM = 100.0f;
// Float positions around a centre are only so fine. A sphere smaller than this share of the centre's
// distance from the origin would put the eye on the centre once rounded, and the view would have no
// direction; it is framed this large instead, so its points show as the speck they are stored as.
constexpr float FINEST_SHARE_OF_PLACE = 1e-5f;

using glm_ext::IsFinite;

// The direction scaled to length 1; (1, 1, 1) scaled when it has no usable length.
glm::vec3 UnitDirection(const glm::vec3& direction) {
    const float length = glm::length(direction);
    return (std::isfinite(length) && length > 0.0f) ? direction / length : glm::normalize(glm::vec3(1.0f));
}

bool IsUsableFov(float fov) {
    return std::isfinite(fov) && fov > 1e-4f && fov < 3.1f;
}

}  // namespace

float RadiusAbout(const glm::vec3& centre, const glm::vec3* points, std::size_t count) {
    if (points == nullptr) {
        return 0.0f;
    }
    float largestSquare = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsFinite(points[i])) {
            continue;
        }
        const glm::vec3 offset = points[i] - centre;
        largestSquare = std::max(largestSquare, glm::dot(offset, offset));
    }
    return std::sqrt(largestSquare);
}

std::optional<BoundingSphere> SphereAroundPoints(const glm::vec3* points, std::size_t count) {
    if (points == nullptr) {
        return std::nullopt;
    }
    glm::dvec3 smallest(std::numeric_limits<double>::max());
    glm::dvec3 largest(std::numeric_limits<double>::lowest());
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (IsFinite(points[i])) {
            smallest = glm::min(smallest, glm::dvec3(points[i]));
            largest = glm::max(largest, glm::dvec3(points[i]));
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    const glm::dvec3 middle = (smallest + largest) * 0.5;
    double largestSquare = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (IsFinite(points[i])) {
            const glm::dvec3 offset = glm::dvec3(points[i]) - middle;
            largestSquare = std::max(largestSquare, glm::dot(offset, offset));
        }
    }
    // Beyond float range the radius becomes infinite, which IsFramable refuses.
    return BoundingSphere{glm::vec3(middle), static_cast<float>(std::sqrt(largestSquare))};
}

BoundingSphere SphereAroundBox(const glm::vec3& smallest, const glm::vec3& largest) {
    const glm::dvec3 low(smallest);
    const glm::dvec3 high(largest);
    return BoundingSphere{glm::vec3((low + high) * 0.5), static_cast<float>(glm::length(high - low) * 0.5)};
}

bool IsFramable(const BoundingSphere& sphere) {
    if (!IsFinite(sphere.centre) || !std::isfinite(sphere.radius) || sphere.radius < 0.0f) {
        return false;
    }
    return glm::length(glm::dvec3(sphere.centre)) + static_cast<double>(sphere.radius) <= FARTHEST_FRAMABLE;
}

BoundingSphere Enclose(const BoundingSphere& first, const BoundingSphere& second) {
    const glm::vec3 offset = second.centre - first.centre;
    const float distance = glm::length(offset);
    if (distance + second.radius <= first.radius) {
        return first;
    }
    if (distance + first.radius <= second.radius) {
        return second;
    }
    BoundingSphere both;
    both.radius = (distance + first.radius + second.radius) * 0.5f;
    both.centre = first.centre + offset * ((both.radius - first.radius) / distance);
    return both;
}

BoundingSphere FramableSphere(const BoundingSphere& sphere) {
    BoundingSphere framable = sphere;
    if (!IsFinite(framable.centre)) {
        framable.centre = glm::vec3(0.0f);
    }
    if (!std::isfinite(framable.radius) || framable.radius <= 0.0f) {
        framable.radius = 1.0f;
    }
    const glm::vec3 place = glm::abs(framable.centre);
    framable.radius = std::max(framable.radius, std::max({place.x, place.y, place.z}) * FINEST_SHARE_OF_PLACE);
    return framable;
}

float FramingDistance(float radius, float fovX, float fovY) {
    if (!IsUsableFov(fovY)) {
        fovY = DEFAULT_FOV;
    }
    const float narrower = IsUsableFov(fovX) ? std::min(fovX, fovY) : fovY;
    return radius * MARGIN / std::sin(narrower * 0.5f);
}

ClipPlanes FitClipPlanes(float eyeToCentre, float radius) {
    ClipPlanes planes;
    planes.nearDistance = radius * NEAR_SHARE_OF_RADIUS;
    // An eye inside the sphere (a scanner among its points) still keeps its nearest points.
    if (eyeToCentre > radius) {
        planes.nearDistance = std::min(planes.nearDistance, (eyeToCentre - radius) * 0.5f);
    }
    planes.farDistance = (eyeToCentre + radius) * FAR_ROOM;
    return planes;
}

SphereFraming FrameSphereFrom(const BoundingSphere& sphere, const glm::vec3& direction, float fovX, float fovY) {
    SphereFraming framing;
    framing.framed = FramableSphere(sphere);
    const float distance = FramingDistance(framing.framed.radius, fovX, fovY);
    framing.eye = framing.framed.centre + UnitDirection(direction) * distance;
    framing.planes = FitClipPlanes(distance, framing.framed.radius);
    return framing;
}

}  // namespace nevo
