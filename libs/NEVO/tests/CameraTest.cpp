/*
 * Checks the camera's motions, its pose and stream round trips, and the blending of poses for
 * animation. Most tests build a small scene and start from the reset pose, with the eye at (2, 2,
 * 2) looking at the origin, so sqrt(12) is the distance that recurs in the expectations. The
 * motions are called directly with window pixels, without a controller. Degenerate input, such as
 * opposite up vectors or a stream cut short, has to leave finite values behind.
 */
#include <cfloat>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "NEVO/Camera.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Window pixel (y downwards) where a world point appears in the scene.
glm::vec2 Project(const draw::Scene& scene, const Camera& camera, const glm::vec3& point)
{
    // View first, then projection; the w kept in clip is needed for the division in the next step.
    const glm::vec4 clip = scene.GetProjectionMat().mat * camera.GetViewMatrix().mat * glm::vec4(point, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const geom::TRect<int>& viewport = scene.GetViewport();
    const glm::vec2 size(viewport.max - viewport.min);
    // Normalised coordinates run from -1 to 1 with y upwards, while window pixels count downwards,
    // hence 1 - y. In a 200 x 100 view at the window's corner, (0, 0) becomes pixel (100, 50) and
    // y = 1 becomes the top row, 0.
    return glm::vec2(viewport.min) + glm::vec2((ndc.x + 1.0f) * 0.5f * size.x, (1.0f - ndc.y) * 0.5f * size.y);
}

TEST(Camera, ResetsToTheCornerLookingAtTheOrigin)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    // These three calls move the camera away from its defaults, so the checks fail if Reset
    // forgets one of them.
    camera.SetFixedRotationEnabled(true);
    camera.SetFixedRotationAxis({0, 0, 1});
    camera.SetTarget({1, 1, 1});
    camera.Reset();
    const Camera::Pose pose = camera.GetPose();
    ExpectNear(pose.target, {0, 0, 0});
    ExpectNear(pose.position, {2, 2, 2});
    const glm::vec3 forward = glm::normalize(-pose.position);
    // The part of (0, 1, 0) that lies along the viewing direction is taken out, which leaves an up
    // vector at right angles to it.
    const glm::vec3 up = glm::normalize(glm::vec3(0, 1, 0) - glm::dot(glm::vec3(0, 1, 0), forward) * forward);
    ExpectNear(pose.up, up);
    EXPECT_FALSE(camera.IsFixedRotationEnabled());
    ExpectNear(camera.GetFixedRotationAxis(), {0, 1, 0});
}

TEST(Camera, ZoomKeepsAtLeastTheSmallestDistance)
{
    struct Case {
        float fraction, distanceFactor;
    };
    // A negative factor marks the cases that end at the smallest distance, 2e-4, instead of a
    // multiple of the old one. A fraction of 0.1 turns 3.46 into 3.12, while fractions of 1 and 5
    // would reach or pass the target.
    const Case cases[] = {{0.1f, 0.9f}, {-0.1f, 1.1f}, {0.0f, 1.0f}, {1.0f, -1.0f}, {5.0f, -1.0f}};
    for (const Case& c : cases) {
        draw::Scene scene(0, 0, 200, 100);
        Camera camera(&scene);
        const float before = glm::length(camera.GetPosition());
        const glm::vec3 forward = camera.GetForward();
        camera.Zoom(c.fraction);
        const float after = glm::distance(camera.GetPosition(), camera.GetTarget());
        const float expected = c.distanceFactor < 0.0f ? 2e-4f : before * c.distanceFactor;
        EXPECT_NEAR(after, expected, 1e-5f) << c.fraction;
        // The viewing direction must hold even for a fraction of 5, which would otherwise carry
        // the eye through the target and turn the view around.
        ExpectNear(camera.GetForward(), forward);
    }

    // A view framing data a few micrometres across is already closer than 2e-4: zooming in brings it
    // closer instead of throwing it back out, and never onto the target.
    struct TinyCase {
        float fraction, distanceFactor;
    };
    // At 3e-5 from the target the limit is relative: fractions of 1 and 3 both stop at a hundredth
    // of the old distance, 3e-7.
    const TinyCase tinyCases[] = {{0.1f, 0.9f}, {-0.1f, 1.1f}, {1.0f, 0.01f}, {3.0f, 0.01f}};
    for (const TinyCase& c : tinyCases) {
        draw::Scene scene(0, 0, 200, 100);
        Camera camera(&scene);
        Camera::Pose pose;
        pose.position = {0.0f, 0.0f, 3e-5f};
        pose.up = {0, 1, 0};
        camera.SetPose(pose);
        camera.Zoom(c.fraction);
        const float after = glm::distance(camera.GetPosition(), camera.GetTarget());
        // The ratio is compared because the distance itself is about as small as the absolute
        // tolerance used above.
        EXPECT_NEAR(after / 3e-5f, c.distanceFactor, 1e-4f) << c.fraction;
        ExpectNear(camera.GetForward(), {0, 0, -1});
    }
}

TEST(Camera, FixedAxisOrbitStopsShortOfThePole)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    camera.SetFixedRotationEnabled(true);
    // Drag downwards far past the pole in small steps, turning a little at the same time.
    for (int step = 0; step < 400; ++step) {
        const glm::vec3 before = camera.GetPosition();
        // Each step drags 10 pixels down and 1 sideways. The vertical part is held back near the
        // pole, and the sideways part must still turn the view.
        camera.ScreenRotate({100.0f, 50.0f}, {101.0f, 60.0f});
        // Rounding can push the dot product slightly beyond 1, where acos gives NaN; the clamp
        // prevents that.
        const float angleToAxis = std::acos(glm::clamp(glm::dot(camera.GetForward(), glm::vec3(0, 1, 0)), -1.f, 1.f));
        // The smaller of the two angles is the distance to the nearer pole. It has to stay at 0.01
        // radians or more, with 1e-4 allowed for rounding.
        ASSERT_GE(std::min(angleToAxis, glm::pi<float>() - angleToAxis), 0.01f - 1e-4f) << step;
        ASSERT_NE(before, camera.GetPosition()) << "the pan still turns the view at step " << step;
    }
    // Checked after all 400 steps, so an error in the distance that builds up step by step would
    // show here.
    EXPECT_NEAR(glm::distance(camera.GetPosition(), camera.GetTarget()), std::sqrt(12.0f), 1e-3f);
}

TEST(Camera, OrbitWithoutFixedAxisKeepsDistanceToTarget)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    camera.ScreenRotate({0, 0}, {-20, 30});
    // The stored viewing direction and the one from eye to target must still agree after the turn.
    ExpectNear(camera.GetForward(), glm::normalize(camera.GetTarget() - camera.GetPosition()));
    EXPECT_NEAR(glm::distance(camera.GetPosition(), camera.GetTarget()), std::sqrt(12.0f), 1e-4f);
}

TEST(Camera, RollTurnsAboutTheViewOnlyWithoutFixedAxis)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    const glm::vec3 up = camera.GetUp();
    // A quarter turn around the viewport centre (100, 50).
    camera.ScreenRoll({150, 50}, {100, 0});
    // After a quarter turn the old and the new up vector are at right angles, so their dot product
    // is 0 whichever way the view rolled.
    EXPECT_NEAR(std::fabs(glm::dot(camera.GetUp(), up)), 0.0f, 1e-5f);
    ExpectNear(camera.GetPosition(), {2, 2, 2});

    const glm::vec3 rolled = camera.GetUp();
    camera.ScreenRoll({100, 50}, {120, 50});  // a point on the centre: undefined angle, skipped
    ExpectNear(camera.GetUp(), rolled);

    camera.SetFixedRotationEnabled(true);
    // Read only after the fixed axis is enabled, because enabling it may itself change the up
    // vector.
    const glm::vec3 fixedUp = camera.GetUp();
    camera.ScreenRoll({150, 50}, {100, 0});
    ExpectNear(camera.GetUp(), fixedUp);
}

TEST(Camera, PanFollowsTheMouseInAnyViewport)
{
    struct Case {
        int x, y;
    };
    // The second viewport does not start at the window's corner, so a pan that ignored the
    // viewport's offset would fail there.
    const Case cases[] = {{0, 0}, {300, 120}};
    for (const Case& c : cases) {
        draw::Scene scene(c.x, c.y, 200, 100);
        Camera camera(&scene);
        const glm::vec3 world = camera.GetTarget();
        const glm::vec2 start = Project(scene, camera, world);
        // The target always projects to the middle of its viewport, 100 pixels from the left edge.
        // This also checks the Project helper before the pan relies on it.
        EXPECT_NEAR(start.x, c.x + 100.0f, 1e-3f);
        const glm::vec2 end = start + glm::vec2(17.0f, -9.0f);
        camera.ScreenMove(start, end);
        const glm::vec2 now = Project(scene, camera, world);
        // The point that was under the mouse at the start has to be under it at the end as well,
        // to a hundredth of a pixel.
        EXPECT_NEAR(now.x, end.x, 1e-2f) << c.x;
        EXPECT_NEAR(now.y, end.y, 1e-2f) << c.y;
        ExpectNear(camera.GetForward(), glm::normalize(camera.GetTarget() - camera.GetPosition()));
    }
}

TEST(Camera, DollyMovesCameraAndTargetTogether)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    const glm::vec3 forward = camera.GetForward();
    const float distance = std::sqrt(12.0f);
    camera.ScreenDolly({0, 40}, {0, 30});
    // A drag of 10 pixels upwards moves by 0.001 of the distance per pixel: 0.001 * 3.46 * 10,
    // about 0.035 along the view. Eye and target get the same shift, so their distance does not
    // change.
    const float travelled = 0.001f * distance * 10.0f;
    ExpectNear(camera.GetTarget(), travelled * forward);
    ExpectNear(camera.GetPosition(), glm::vec3(2.0f) + travelled * forward);
}

TEST(Camera, PoseRoundTripReorthogonalisesUp)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    camera.SetFixedRotationEnabled(true);
    // The view runs along -z here, so the z part of up (0, 2, 1) is removed and the remaining (0,
    // 2, 0) is normalised to (0, 1, 0).
    const Camera::Pose pose{{1, 0, 0}, {1, 0, 5}, {0, 2, 1}};
    camera.SetPose(pose);
    const Camera::Pose back = camera.GetPose();
    ExpectNear(back.target, pose.target);
    ExpectNear(back.position, pose.position);
    ExpectNear(back.up, {0, 1, 0});
    // Fixed rotation was on before SetPose, which has to switch it off.
    EXPECT_FALSE(camera.IsFixedRotationEnabled());
}

TEST(Camera, StreamIsSixtyOneBytesInItsLayout)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    camera.SetPose({{1, 2, 3}, {1, 2, 8}, {0, 1, 0}});
    // The axis is given with length 2 and must appear in the stream with length 1.
    camera.SetFixedRotationAxis({0, 0, 2});
    camera.SetFixedRotationEnabled(true);
    std::ostringstream out;
    camera.WriteToStream(out);

    // The stream holds the direction pointing backwards, away from the target, hence the minus
    // sign.
    const glm::vec3 position = camera.GetPosition(), backward = -camera.GetForward(), up = camera.GetUp();
    testing::Bytes expected;
    expected.Floats({position.x, position.y, position.z, backward.x, backward.y, backward.z, up.x, up.y, up.z})
        .Floats({1, 2, 3})
        .Byte(1)
        .Floats({0, 0, 1});
    // Position, backward, up, target and axis make 15 floats, which is 60 bytes, and the flag adds
    // one more.
    ASSERT_EQ(out.str().size(), 61u);
    EXPECT_EQ(out.str(), expected.str());

    draw::Scene otherScene(0, 0, 200, 100);
    Camera other(&otherScene);
    int notified = 0;
    other.SubscribeChange([&]() { ++notified; });
    std::istringstream in(out.str());
    other.ReadFromStream(in);
    // The number of notifications for one read is left open; at least one has to arrive.
    EXPECT_GE(notified, 1);
    ExpectNear(other.GetPosition(), position);
    ExpectNear(other.GetUp(), up);
    ExpectNear(other.GetTarget(), {1, 2, 3});
    EXPECT_TRUE(other.IsFixedRotationEnabled());
    ExpectNear(other.GetFixedRotationAxis(), {0, 0, 1});
}

TEST(Camera, DamagedStreamKeepsWhatItCannotSupply)
{
    draw::Scene scene(0, 0, 200, 100);
    Camera camera(&scene);
    const float nan = std::nanf("");
    testing::Bytes bytes;
    // The target contains a NaN and the axis has no length, so neither can be used. The camera has
    // to keep the values it already had, the origin and (0, 1, 0).
    bytes.Floats({2, 2, 2, 1, 1, 1, 0, 1, 0}).Floats({nan, 0, 0}).Byte(1).Floats({0, 0, 0});
    std::istringstream in(bytes.str());
    camera.ReadFromStream(in);
    ExpectNear(camera.GetTarget(), {0, 0, 0});
    ExpectNear(camera.GetFixedRotationAxis(), {0, 1, 0});

    // Twenty bytes hold five floats, so the stream ends in the middle of the second vector.
    std::istringstream shortStream(bytes.str().substr(0, 20));
    camera.ReadFromStream(shortStream);
    EXPECT_TRUE(IsFinite(camera.GetPosition()));
}

TEST(Camera, CopyViewTakesEverythingWithoutNotifying)
{
    draw::Scene sceneA(0, 0, 200, 100), sceneB(0, 0, 200, 100);
    Camera a(&sceneA), b(&sceneB);
    a.SetPose({{1, 1, 0}, {4, 1, 0}, {0, 1, 0}});
    a.SetFixedRotationEnabled(true);
    int notified = 0;
    // Subscribed after the setup of both cameras, so the counter sees nothing but the copy.
    b.SubscribeChange([&]() { ++notified; });
    b.CopyView(a);
    EXPECT_EQ(notified, 0);
    ExpectNear(b.GetPosition(), a.GetPosition());
    ExpectNear(b.GetTarget(), a.GetTarget());
    EXPECT_TRUE(b.IsFixedRotationEnabled());
}

TEST(Interpolate, BlendsPosesWithoutNaN)
{
    // In this pose eye and target coincide, so there is no viewing direction to normalise; the
    // blend must still work.
    const Camera::Pose p1{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}};
    const Camera::Pose p2{{2, 2, 2}, {2, 4, 6}, {0, 1, 0}};
    Camera::Pose mid = Interpolate(p1, p2, 0.5f);
    ExpectNear(mid.position, {1, 2, 3});
    ExpectNear(mid.target, {1, 1, 1});
    EXPECT_EQ(mid.up, p1.up) << "equal up vectors come back exactly";

    struct Case {
        const char* what;
        glm::vec3 up1, up2;
        float t;
    };
    // Up vectors this close have an angle whose sine is almost 0, a critical value for a blend
    // along the arc that divides by it.
    const glm::vec3 tilted = glm::normalize(glm::vec3(1e-4f, 1.0f, 0.0f));
    const Case cases[] = {
        {"quarter turn", {0, 1, 0}, {1, 0, 0}, 0.5f},
        {"opposite", {0, 1, 0}, {0, -1, 0}, 0.5f},
        {"opposite, start", {0, 1, 0}, {0, -1, 0}, 0.0f},
        {"opposite along view", {0, 0, 1}, {0, 0, -1}, 0.3f},
        {"nearly equal", {0, 1, 0}, tilted, 0.5f},
        {"zero up", {0, 0, 0}, {0, 1, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        const Camera::Pose a{{0, 0, 0}, {0, 0, 5}, c.up1};
        const Camera::Pose b{{0, 0, 0}, {0, 0, 5}, c.up2};
        const Camera::Pose pose = Interpolate(a, b, c.t);
        // Only finite values are asked for here; the exact results of a quarter turn and of
        // opposite vectors are checked after the loop.
        EXPECT_TRUE(IsFinite(pose.up)) << c.what;
    }
    // Halfway through a quarter turn the up vector stands at 45 degrees with length 1, so both
    // parts are sqrt(0.5), about 0.707. A plain average would give 0.5 for each.
    const Camera::Pose quarter = Interpolate({{}, {}, {0, 1, 0}}, {{}, {}, {1, 0, 0}}, 0.5f);
    ExpectNear(quarter.up, glm::vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0));
    // Opposite up vectors do not define a plane to turn in, and their average is zero. Since the
    // view runs along z, a turn about it keeps the z part of up at 0.
    const Camera::Pose flip = Interpolate({{0, 0, 0}, {0, 0, 5}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 5}, {0, -1, 0}}, 0.5f);
    EXPECT_NEAR(glm::length(flip.up), 1.0f, 1e-5f);
    EXPECT_NEAR(flip.up.z, 0.0f, 1e-5f) << "rolls about the viewing direction";
}

TEST(Interpolate, CubicPassesThroughItsMiddlePoses)
{
    const Camera::Pose p0{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, p1{{1, 0, 0}, {1, 0, 2}, {0, 1, 0}},
        p2{{2, 1, 0}, {2, 3, 4}, {1, 0, 0}}, p3{{3, 1, 1}, {5, 3, 4}, {1, 0, 0}};
    for (float t : {0.0f, 1.0f}) {
        const Camera::Pose pose = InterpolateCubic(p0, p1, p2, p3, t);
        // The curve runs from p1 to p2; p0 and p3 only shape it and must not shift its ends.
        const Camera::Pose& expected = t == 0.0f ? p1 : p2;
        ExpectNear(pose.target, expected.target);
        ExpectNear(pose.position, expected.position);
        ExpectNear(pose.up, expected.up);
    }
    // Two of these values lie outside 0 to 1. With four equal poses the result has to be that same
    // pose at each of them, since nothing changes along the curve.
    for (float t : {-0.5f, 0.25f, 0.7f, 1.5f}) {
        const Camera::Pose pose = InterpolateCubic(p2, p2, p2, p2, t);
        ExpectNear(pose.position, p2.position, 1e-4f);
        ExpectNear(pose.up, p2.up, 1e-4f);
    }
}

}  // namespace
}  // namespace nevo
