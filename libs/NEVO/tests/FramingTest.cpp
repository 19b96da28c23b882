/*
 * Checks the maths that places a camera so that a bounding sphere is seen whole. Points or a box
 * give a sphere, the sphere and the view's two angles give an eye position and clip planes, and a
 * Scene and Camera turn these into the clip coordinates that are measured. The scene needs its
 * projection before its angles are read, and again once the fitted planes are known. Most tests
 * walk a table of named cases and print the name on failure.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/Camera.h"
#include "NEVO/Framing.h"
#include "NEVO_DRAW/src/Scene.h"

namespace nevo {
namespace {

constexpr float VIEW_FOV = 0.7853982f;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Tiny, unit and huge data, near the origin and far from it, in wide, tall and square views.
struct FramedCase {
    const char* what;
    BoundingSphere sphere;
    int width, height;
};
// Radii are half the width for a ball and half the diagonal for a cube: 0.866 is half of sqrt(3)
// for the unit cube, and 8660 is the same for a cube 10 000 wide.
const FramedCase FRAMED_CASES[] = {
    {"0.01 wide at the origin, wide view", {{0, 0, 0}, 0.005f}, 256, 192},
    {"0.01 wide off the origin, tall view", {{3, -2, 1}, 0.005f}, 120, 300},
    {"unit, square view", {{0.5f, 0.5f, 0.5f}, 0.866f}, 200, 200},
    {"10 000 wide, wide view", {{0, 0, 0}, 5000.0f}, 640, 200},
    {"10 000 wide far off the origin, tall view", {{20000, 5000, -8000}, 8660.0f}, 150, 400},
};

// Points on the sphere's surface in many directions.
std::vector<glm::vec3> SurfacePoints(const BoundingSphere& sphere)
{
    std::vector<glm::vec3> points;
    for (int i = 0; i < 24; ++i) {
        // The polar loop includes both ends so that the two poles are sampled, while the azimuth
        // stops one step short of a full turn, which would repeat its first value. Steps are 15
        // degrees both ways.
        for (int j = 0; j <= 12; ++j) {
            const float azimuth = 6.2831853f * i / 24.0f;
            const float polar = 3.1415927f * j / 12.0f;
            points.push_back(sphere.centre + sphere.radius * glm::vec3(std::sin(polar) * std::cos(azimuth),
                                                                         std::cos(polar),
                                                                         std::sin(polar) * std::sin(azimuth)));
        }
    }
    return points;
}

// The framed sphere lies wholly inside the view and between its clipping planes, and fills a fair share
// of the narrower side, whatever its size, place and the view's shape.
TEST(Framing, FramedSphereLiesWhollyInsideTheViewAndFillsIt)
{
    for (const FramedCase& c : FRAMED_CASES) {
        draw::Scene scene(0, 0, c.width, c.height);
        // The angles are read from the scene, so the projection comes first. Its planes are
        // provisional: a far plane at 100 would cut off the sphere of radius 5000.
        scene.SetProjectionPersp(VIEW_FOV, 0.1f, 100.0f);
        const float distance = FramingDistance(c.sphere.radius, scene.GetFovX(), scene.GetFovY());
        const SphereFraming framing = FrameSphereFrom(c.sphere, glm::vec3(1.0f), scene.GetFovX(), scene.GetFovY());
        const ClipPlanes& planes = framing.planes;
        // Same angle, new planes: the distance worked out above stays valid because only the depth
        // range changes.
        scene.SetProjectionPersp(VIEW_FOV, planes.nearDistance, planes.farDistance);
        Camera camera(&scene);
        Camera::Pose pose;
        pose.target = c.sphere.centre;
        pose.position = framing.eye;
        pose.up = {0, 1, 0};
        camera.SetPose(pose);
        // Compared as a ratio, since the distances span about six powers of ten and no single
        // absolute tolerance would suit them.
        EXPECT_NEAR(glm::distance(pose.position, c.sphere.centre) / distance, 1.0f, 1e-4f) << c.what;

        glm::vec2 lowest(1e9f), highest(-1e9f);
        for (const glm::vec3& point : SurfacePoints(c.sphere)) {
            const glm::vec4 clip = scene.GetProjectionMat().mat * camera.GetViewMatrix().mat * glm::vec4(point, 1.0f);
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // A point behind the eye has a negative w, and dividing by it mirrors the point back
            // into the view, so the bounds on x and y would not be enough alone.
            EXPECT_GT(clip.w, 0.0f) << c.what;
            EXPECT_LT(std::abs(ndc.x), 1.0f) << c.what;
            EXPECT_LT(std::abs(ndc.y), 1.0f) << c.what;
            EXPECT_LT(std::abs(ndc.z), 1.0f) << c.what << ": clipped by the near or far plane";
            lowest = glm::min(lowest, glm::vec2(ndc));
            highest = glm::max(highest, glm::vec2(ndc));
        }
        // Normalised coordinates run from -1 to 1, so half the extent is the share of the view:
        // -0.7 to 0.7 gives 0.7.
        const glm::vec2 extent = (highest - lowest) * 0.5f;
        EXPECT_GT(c.width < c.height ? extent.x : extent.y, 0.6f) << c.what << ": too small in the view";
    }
}

// The far plane leaves room to move away, the near plane keeps the depth buffer's precision.
TEST(Framing, ClipPlanesKeepTheSphereWithRoomAroundIt)
{
    struct Case {
        const char* what;
        float eyeToCentre, radius;
    };
    const Case cases[] = {
        {"framed tiny", FramingDistance(0.005f, VIEW_FOV, VIEW_FOV), 0.005f},
        {"framed unit", FramingDistance(1.0f, VIEW_FOV, VIEW_FOV), 1.0f},
        {"framed huge", FramingDistance(5000.0f, VIEW_FOV, VIEW_FOV), 5000.0f},
        {"eye just outside", 1.001f, 1.0f},
        {"eye inside, a scanner among its points", 0.3f, 10.0f},
        {"eye at the centre", 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        const ClipPlanes planes = FitClipPlanes(c.eyeToCentre, c.radius);
        EXPECT_GT(planes.nearDistance, 0.0f) << c.what;
        // Only an eye outside the sphere has a gap to its surface. At 1.001 from a unit sphere the
        // gap is 0.001, and the near plane must fit into it.
        if (c.eyeToCentre > c.radius) {
            EXPECT_LT(planes.nearDistance, c.eyeToCentre - c.radius) << c.what;
        }
        // An upper bound for eyes inside the data too: with radius 10 the near plane is at most
        // 0.1 away, so that points close around the eye are still drawn.
        EXPECT_LE(planes.nearDistance, 0.01f * c.radius) << c.what;
        EXPECT_GE(planes.farDistance, 10.0f * (c.eyeToCentre + c.radius)) << c.what;
        // Only the framed cases get here, as a sphere that fits into 45 degrees needs an eye about
        // 2.6 radii away. Close to the surface the ratio has to grow: at 1.001 the bounds above
        // already force it past 20 000.
        if (c.eyeToCentre > 2.0f * c.radius) {
            EXPECT_LT(planes.farDistance / planes.nearDistance, 1e5f) << c.what;
        }
    }
}

TEST(Framing, UnusableInputsFallBackToSafeValues)
{
    // A field of view that is zero or not a number (a view without size) frames for 45 degrees.
    const float expected = FramingDistance(2.0f, VIEW_FOV, VIEW_FOV);
    // One bad angle is enough to need the fallback. The good half of a mixed pair is 45 degrees
    // itself, so the expected distance is the same whether one or both are replaced.
    const float fovCases[][2] = {{0.0f, 0.0f}, {NaN, VIEW_FOV}, {VIEW_FOV, NaN}, {INF, INF}, {-1.0f, VIEW_FOV}};
    for (const auto& fov : fovCases) {
        EXPECT_FLOAT_EQ(FramingDistance(2.0f, fov[0], fov[1]), expected) << fov[0] << " " << fov[1];
    }

    struct Case {
        const char* what;
        BoundingSphere in, out;
    };
    // A radius that is unusable or zero becomes 1, and a broken centre becomes the origin while
    // its radius stays. Far out the radius grows to 1e-5 of the distance, 1e12 giving 1e7:
    // neighbouring floats near 1e14 are about 8.4 million apart, so a radius of 1 would vanish
    // there.
    const Case cases[] = {
        {"a single point", {{1, 2, 3}, 0.0f}, {{1, 2, 3}, 1.0f}},
        {"a negative radius", {{1, 2, 3}, -4.0f}, {{1, 2, 3}, 1.0f}},
        {"a radius not a number", {{1, 2, 3}, NaN}, {{1, 2, 3}, 1.0f}},
        {"an infinite radius", {{1, 2, 3}, INF}, {{1, 2, 3}, 1.0f}},
        {"a centre not a number", {{NaN, 0, 0}, 2.0f}, {{0, 0, 0}, 2.0f}},
        {"a usable sphere", {{1, 2, 3}, 2.0f}, {{1, 2, 3}, 2.0f}},
        {"a point 1e12 away", {{0, -1e12f, 0}, 0.0f}, {{0, -1e12f, 0}, 1e7f}},
        {"a unit sphere 1e14 away", {{1e14f, 0, 0}, 1.0f}, {{1e14f, 0, 0}, 1e9f}},
    };
    for (const Case& c : cases) {
        const BoundingSphere framable = FramableSphere(c.in);
        EXPECT_EQ(framable.centre, c.out.centre) << c.what;
        EXPECT_EQ(framable.radius, c.out.radius) << c.what;
    }
    // Spheres too small for their distance from the origin: once rounded to float the eye would sit on
    // the centre and the view matrix would be NaN.
    const BoundingSphere tooFine[] = {{{1e14f, 0, 0}, 1.0f}, {{1e15f, -1e15f, 2e14f}, 0.5f}, {{1000, 1000, 1000}, 1e-6f}};
    for (const BoundingSphere& sphere : tooFine) {
        draw::Scene scene(0, 0, 64, 64);
        // The sphere goes in as it is, without a call to FramableSphere first, so FrameSphereFrom
        // has to cope with it alone.
        const SphereFraming framing = FrameSphereFrom(sphere, glm::vec3(1.0f), scene.GetFovX(), scene.GetFovY());
        Camera camera(&scene);
        Camera::Pose pose;
        pose.target = sphere.centre;
        pose.position = framing.eye;
        pose.up = {0, 1, 0};
        camera.SetPose(pose);
        EXPECT_NE(framing.eye, sphere.centre) << sphere.centre.x;
        const glm::mat4 view = camera.GetViewMatrix().mat;
        for (int column = 0; column < 4; ++column) {
            // A NaN or an infinity in one component carries through the sum, so one check covers
            // the whole column.
            EXPECT_TRUE(std::isfinite(view[column].x + view[column].y + view[column].z + view[column].w))
                << sphere.centre.x << " column " << column;
        }
    }
    // No direction: the eye still leaves the centre.
    const glm::vec3 eye = FrameSphereFrom({{0, 0, 0}, 1.0f}, glm::vec3(0.0f), VIEW_FOV, VIEW_FOV).eye;
    // The length must still be the full framing distance, so whatever direction replaces the zero
    // one has to be of unit length.
    EXPECT_NEAR(glm::length(eye), FramingDistance(1.0f, VIEW_FOV, VIEW_FOV), 1e-5f);
}

TEST(Framing, RadiusAboutACentreIsTheFarthestFinitePoint)
{
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        float radius;
    };
    // Distances are from (1, 1, 1): the point (4, 5, 1) is off by (3, 4, 0), which gives 5. A
    // point with a single broken coordinate is skipped whole.
    const Case cases[] = {
        {"no points", {}, 0.0f},
        {"one point on the centre", {{1, 1, 1}}, 0.0f},
        {"farthest of three", {{1, 1, 1}, {4, 5, 1}, {1, 1, 0}}, 5.0f},
        {"broken points skipped", {{1, 1, 3}, {NaN, 0, 0}, {0, INF, 0}}, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RadiusAbout({1, 1, 1}, c.points.data(), c.points.size()), c.radius) << c.what;
    }
    // A null pointer counts as no points, even with a count of 5.
    EXPECT_EQ(RadiusAbout({0, 0, 0}, nullptr, 5), 0.0f);
}

// The framed sphere sits on the middle of the finite points' box, however the points crowd on one side,
// and reaches the farthest of them; extents are worked out in double.
TEST(Framing, SphereAroundPointsIsCentredOnTheirBox)
{
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        glm::vec3 centre;
        float radius;
    };
    const float half = std::sqrt(3.0f) * 0.5f;
    std::vector<glm::vec3> cube;
    for (int i = 0; i < 8; ++i) cube.push_back({(i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f});
    std::vector<glm::vec3> crowded = cube;
    // These 50 points lie within the cube's box and leave it unchanged, but they would drag an
    // average of all points to about 0.07 on x instead of 0.5.
    for (int i = 0; i < 50; ++i) crowded.push_back({0.01f * i / 50.0f, 0.0f, 0.0f});  // near one corner
    std::vector<glm::vec3> brokenCube = cube;
    // The NaN sits among good points, so it must not spoil the minimum and maximum gathered before
    // it or after it.
    brokenCube.insert(brokenCube.begin() + 3, {NaN, 0.0f, 0.0f});
    brokenCube.push_back({0.0f, INF, -INF});
    // In the triangle the farthest points are the two at the base: 1e38 across and 1.5e38 down
    // from the centre, so sqrt(1 + 2.25) times 1e38.
    const Case cases[] = {
        {"an 8-vertex cube", cube, {0.5f, 0.5f, 0.5f}, half},
        {"a cube with many vertices near one corner", crowded, {0.5f, 0.5f, 0.5f}, half},
        {"a cube with a NaN and an infinite vertex", brokenCube, {0.5f, 0.5f, 0.5f}, half},
        {"one point", {{3, -4, 5}}, {3, -4, 5}, 0.0f},
        {"a cube far from the origin",
         {{1e5f, 1e5f, 1e5f}, {1e5f + 10.0f, 1e5f + 10.0f, 1e5f + 10.0f}},
         {1e5f + 5.0f, 1e5f + 5.0f, 1e5f + 5.0f},
         std::sqrt(75.0f)},
        // Summed in float, its extent would overflow.
        {"a triangle 3e38 across", {{-1e38f, 0, 0}, {1e38f, 0, 0}, {0, 3e38f, 0}}, {0.0f, 1.5e38f, 0.0f},
         std::sqrt(3.25f) * 1e38f},
    };
    for (const Case& c : cases) {
        const std::optional<BoundingSphere> sphere = SphereAroundPoints(c.points.data(), c.points.size());
        ASSERT_TRUE(sphere) << c.what;
        // Measured in double because squaring 1.5e38 overflows a float. The tolerance follows the
        // centre's distance from the origin, with a small fixed part for centres near it.
        EXPECT_LE(glm::distance(glm::dvec3(sphere->centre), glm::dvec3(c.centre)), 1e-6 * glm::length(glm::dvec3(c.centre)) + 1e-6)
            << c.what;
        if (std::isinf(c.radius)) {
            EXPECT_TRUE(std::isinf(sphere->radius)) << c.what;
        } else {
            EXPECT_NEAR(sphere->radius, c.radius, 1e-5f * std::max(1.0f, c.radius)) << c.what;
        }
    }
    // No result at all, rather than a sphere of radius 0, tells the caller that there is nothing
    // to frame; a single finite point does give radius 0.
    const std::vector<glm::vec3> nothingFinite = {{NaN, 0, 0}, {INF, INF, INF}};
    EXPECT_FALSE(SphereAroundPoints(nothingFinite.data(), nothingFinite.size()));
    EXPECT_FALSE(SphereAroundPoints(nullptr, 4));
    EXPECT_FALSE(SphereAroundPoints(cube.data(), 0));

    // A box: a flat one (a planar figure) and a straight line still have a radius.
    const BoundingSphere flat = SphereAroundBox({0, 0, 0}, {3, 4, 0});
    EXPECT_EQ(flat.centre, glm::vec3(1.5f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(flat.radius, 2.5f);
    const BoundingSphere line = SphereAroundBox({0, -1, 2}, {0, 1, 2});
    EXPECT_EQ(line.centre, glm::vec3(0.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(line.radius, 1.0f);
    // Half the diagonal is about 5.2e38, more than a float can hold, so the radius becomes
    // infinite while the centre stays exact. IsFramable then turns such a sphere down.
    const BoundingSphere huge = SphereAroundBox(glm::vec3(-3e38f), glm::vec3(3e38f));
    EXPECT_EQ(huge.centre, glm::vec3(0.0f));
    EXPECT_TRUE(std::isinf(huge.radius));
}

// Data the float view maths can aim at, and data they cannot: far out, huge or broken.
TEST(Framing, OnlySpheresWithinReachAreFramable)
{
    struct Case {
        const char* what;
        BoundingSphere sphere;
        bool framable;
    };
    // Distance and radius count together: the case just inside the limit reaches 0.5 + 0.49 = 0.99
    // of it. A zero radius passes, but a negative one is refused here, although FramableSphere
    // would repair it.
    const Case cases[] = {
        {"a unit cube", {{0.5f, 0.5f, 0.5f}, 0.866f}, true},
        {"a cube 1e-5 across", {{0, 0, 0}, 8.7e-6f}, true},
        {"a torus at 1e5", {{1e5f, 1e5f, 1e5f}, 10.0f}, true},
        {"a point", {{1, 2, 3}, 0.0f}, true},
        {"reaching just inside the limit", {{FARTHEST_FRAMABLE * 0.5f, 0, 0}, FARTHEST_FRAMABLE * 0.49f}, true},
        {"a cube at +-1e30", {{0, 0, 0}, 1.7e30f}, false},
        {"a small cube 1e30 away", {{1e30f, 0, 0}, 1.0f}, false},
        {"an infinite radius", {{0, 0, 0}, INF}, false},
        {"a NaN centre", {{NaN, 0, 0}, 1.0f}, false},
        {"a negative radius", {{0, 0, 0}, -1.0f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFramable(c.sphere), c.framable) << c.what;
}

TEST(Framing, EnclosingSphereHoldsBoth)
{
    struct Case {
        const char* what;
        BoundingSphere first, second, both;
    };
    // Spheres apart span from the far side of one to the far side of the other: -1 to 11 on x
    // gives centre 5 and radius 6. When one holds the other, the larger comes back as it is. Equal
    // centres leave no direction between the two and must not lead to a division by zero.
    const Case cases[] = {
        {"apart on x", {{0, 0, 0}, 1}, {{10, 0, 0}, 1}, {{5, 0, 0}, 6}},
        {"second inside first", {{0, 0, 0}, 5}, {{1, 0, 0}, 1}, {{0, 0, 0}, 5}},
        {"first inside second", {{1, 0, 0}, 1}, {{0, 0, 0}, 5}, {{0, 0, 0}, 5}},
        {"the same sphere", {{2, 2, 2}, 3}, {{2, 2, 2}, 3}, {{2, 2, 2}, 3}},
        {"two points", {{0, -1, 0}, 0}, {{0, 3, 0}, 0}, {{0, 1, 0}, 2}},
        {"overlapping", {{0, 0, 0}, 2}, {{0, 0, 3}, 2}, {{0, 0, 1.5f}, 3.5f}},
    };
    for (const Case& c : cases) {
        const BoundingSphere both = Enclose(c.first, c.second);
        EXPECT_NEAR(glm::distance(both.centre, c.both.centre), 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(both.radius, c.both.radius, 1e-5f) << c.what;
    }
}

// Wheel and drag move the camera by a share of its distance to the target: a tiny and a huge model
// framed take the same number of steps to come twice as close.
TEST(Framing, WheelAndDollyStepsScaleWithTheFramedDistance)
{
    const float radii[] = {0.005f, 1.0f, 5000.0f};
    for (const float radius : radii) {
        draw::Scene scene(0, 0, 256, 192);
        scene.SetProjectionPersp(VIEW_FOV, 0.1f, 100.0f);
        Camera camera(&scene);
        const BoundingSphere sphere{{0, 0, 0}, radius};
        Camera::Pose pose;
        pose.position = FrameSphereFrom(sphere, glm::vec3(1.0f), scene.GetFovX(), scene.GetFovY()).eye;
        pose.up = {0, 1, 0};
        camera.SetPose(pose);
        // The sphere is centred on the origin, so the length of a position is its distance to the
        // centre.
        const float distance = glm::length(pose.position);

        // A notch leaves 0.9 of the distance; at that rate seven notches leave 0.48, a little less
        // than half, at any scale.
        camera.Zoom(0.1f);  // one wheel notch
        EXPECT_NEAR(glm::length(camera.GetPosition()) / distance, 0.9f, 1e-4f) << radius;

        // Back to the framed position, or the drag would be measured from 0.9 of the distance and
        // move only 0.09.
        camera.SetPose(pose);
        camera.ScreenDolly({0.0f, 100.0f}, {0.0f, 0.0f});  // a 100-pixel drag
        // This is the length of the move, whichever way it goes, as a share of the starting
        // distance.
        EXPECT_NEAR(glm::distance(camera.GetPosition(), pose.position) / distance, 0.1f, 1e-4f) << radius;
    }
}

}  // namespace
}  // namespace nevo
