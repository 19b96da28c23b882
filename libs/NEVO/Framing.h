#pragma once
// How a view shows a round region whole and from outside: the distance for the view's field of view,
// clipping planes that keep all of it, and the sphere around a set of points. Gadgets and the gadget
// manager frame their data with these; they need no view or GL context.

#include <cstddef>
#include <optional>

#include <glm/vec3.hpp>

#include "nevo_export.h"

namespace nevo {

struct NEVO_EXPORT BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

struct NEVO_EXPORT ClipPlanes {
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

// The largest distance of a finite point from the centre; 0 without points. Points with a NaN or an
// infinite coordinate (broken files) are skipped.
NEVO_EXPORT float RadiusAbout(const glm::vec3& centre, const glm::vec3* points, std::size_t count);

// The sphere that frames a set of points: centred on the middle of the bounding box of the finite points
// and reaching the farthest of them, so that a cube is framed around its middle however it is
// tessellated. Worked out in double: data far out or of huge extent keeps its size, and an extent beyond
// float range gives an infinite radius (not framable). None when no point is finite.
NEVO_EXPORT std::optional<BoundingSphere> SphereAroundPoints(const glm::vec3* points, std::size_t count);

// The sphere through the corners of a box given by its smallest and largest corner, in double as above.
NEVO_EXPORT BoundingSphere SphereAroundBox(const glm::vec3& smallest, const glm::vec3& largest);

// How far from the origin framed data may reach (centre distance plus radius): the eye and the far plane
// then stay far enough inside float range that the view and projection maths, which square distances,
// stay finite.
constexpr float FARTHEST_FRAMABLE = 1e15f;

// Whether a view can be aimed at the sphere: a finite centre and radius, reaching no farther than
// FARTHEST_FRAMABLE from the origin.
NEVO_EXPORT bool IsFramable(const BoundingSphere& sphere);

// The smallest sphere that holds both; a sphere of radius 0 still counts as its centre.
NEVO_EXPORT BoundingSphere Enclose(const BoundingSphere& first, const BoundingSphere& second);

// A sphere fit to be framed: a non-finite centre becomes the origin, and a radius that is zero, negative
// or not finite becomes 1, so a single point or an empty object is framed like a unit object; a radius too
// small for float positions at the centre's distance from the origin grows to what they can resolve.
NEVO_EXPORT BoundingSphere FramableSphere(const BoundingSphere& sphere);

// Distance from the sphere's centre at which the whole sphere lies inside the narrower of the two fields
// of view (radians), with a margin. A field of view that is not usable falls back to the views' 45 degrees.
NEVO_EXPORT float FramingDistance(float radius, float fovX, float fovY);

// Near and far planes for an eye at a distance from the centre of a sphere: nothing of the sphere is
// clipped, the far plane leaves room to move well away from it, and the near plane stays a small share
// of the radius so that the depth buffer keeps its precision and moving closer does not cut it at once.
NEVO_EXPORT ClipPlanes FitClipPlanes(float eyeToCentre, float radius);

// All a view needs to show a sphere whole from a direction (towards the eye; (1, 1, 1) when it has no
// length): the sphere made framable (its centre is the target), the eye, and the planes for that eye.
struct NEVO_EXPORT SphereFraming {
    BoundingSphere framed;
    glm::vec3 eye{0.0f};
    ClipPlanes planes;
};

NEVO_EXPORT SphereFraming FrameSphereFrom(const BoundingSphere& sphere, const glm::vec3& direction, float fovX,
                                          float fovY);

}  // namespace nevo
