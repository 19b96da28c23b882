/*
 * Drives a camera through a two-key playback by calling Advance with chosen frame times and checks
 * the time, the pose and the playing state after each call. Play only arms the playback: the first
 * Advance shows time 0, and frame time counts from the second one on. The keys are handed over
 * anew with each call, so a test can change them while the playback runs.
 */
#include <gtest/gtest.h>

#include "NEVO/Camera.h"
#include "NEVO/modules/internal/CameraAnimPlayback.h"
#include "NEVO_DRAW/src/Scene.h"

namespace {

using nevo::Camera;
using nevo::modules::internal::CameraAnimPlayback;
using nevo::modules::internal::CameraKeyframes;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The target is left at its default, the origin, so the length of the position is also the
// distance to the target.
Camera::Pose PoseAt(glm::vec3 position)
{
    Camera::Pose pose;
    pose.position = position;
    pose.up = {0, 1, 0};
    return pose;
}

// Two keys 3 seconds apart, eyes on the +Z axis and the +X axis, both looking at the origin.
class CameraAnimPlaybackTest : public ::testing::Test {
protected:
    // The camera is given the address of the scene, so scene has to stay declared before camera.
    CameraAnimPlaybackTest() : scene(0, 0, 200, 100), camera(&scene)
    {
        keys.AddKeyframe(0.0f, first);
        keys.AddKeyframe(3.0f, second);
    }

    const Camera::Pose first = PoseAt({0, 0, 5});
    const Camera::Pose second = PoseAt({5, 0, 0});
    nevo::draw::Scene scene;
    Camera camera;
    CameraKeyframes keys;
    CameraAnimPlayback playback;
};

TEST_F(CameraAnimPlaybackTest, NothingStartsWithoutKeyFrames)
{
    const Camera::Pose before = camera.GetPose();
    playback.Play(CameraKeyframes());
    playback.Advance(1.0f, 1.0f, false, CameraKeyframes(), camera);
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_EQ(camera.GetPose().position, before.position);
}

TEST_F(CameraAnimPlaybackTest, FirstFrameShowsTimeZeroThenTheLastKeyStopsThePlayback)
{
    playback.Play(keys);
    // The half second of this first frame is not counted, so the time stays at 0 rather than 0.5.
    playback.Advance(0.5f, 1.0f, false, keys, camera);
    EXPECT_EQ(playback.GetTime(), 0.0f);
    ExpectNear(camera.GetPose().position, first.position);

    playback.Advance(1.5f, 1.0f, false, keys, camera);
    EXPECT_EQ(playback.GetTime(), 1.5f);
    EXPECT_TRUE(playback.IsPlaying());

    // Reaching the last key exactly, 1.5 + 1.5 = 3, does not end the playback; only a time beyond
    // it does.
    playback.Advance(1.5f, 1.0f, false, keys, camera);
    EXPECT_EQ(playback.GetTime(), 3.0f);
    ExpectNear(camera.GetPose().position, second.position);
    EXPECT_TRUE(playback.IsPlaying());

    // The frame that passes the end still shows the last pose.
    playback.Advance(0.1f, 1.0f, false, keys, camera);
    ExpectNear(camera.GetPose().position, second.position);
    EXPECT_FALSE(playback.IsPlaying());
}

TEST_F(CameraAnimPlaybackTest, LoopRestartsAtTheFirstKey)
{
    playback.Play(keys);
    playback.Advance(0.0f, 1.0f, true, keys, camera);
    // The time would be 3.5, half a second past the last key. A loop drops that excess and goes on
    // from 0, not from 0.5.
    playback.Advance(3.5f, 1.0f, true, keys, camera);
    EXPECT_TRUE(playback.IsPlaying());
    EXPECT_EQ(playback.GetTime(), 0.0f);
    playback.Advance(0.0f, 1.0f, true, keys, camera);
    ExpectNear(camera.GetPose().position, first.position);
}

TEST_F(CameraAnimPlaybackTest, SpeedScalesTheFrameTime)
{
    playback.Play(keys);
    // This frame is used up by the start. The next one adds 0.75 * 2 = 1.5 seconds, half of the 3
    // seconds between the keys.
    playback.Advance(1.0f, 2.0f, false, keys, camera);
    playback.Advance(0.75f, 2.0f, false, keys, camera);
    EXPECT_EQ(playback.GetTime(), 1.5f);
    // Halfway between two keys that repeat as their own neighbours: Catmull-Rom gives the midpoint.
    ExpectNear(camera.GetPose().position, {2.5f, 0, 2.5f});
}

TEST_F(CameraAnimPlaybackTest, RotationFreezesThePlaybackUntilStopOrPlay)
{
    camera.SetPose(PoseAt({0, 0, 5}));
    playback.Play(keys);
    playback.Advance(1.0f, 1.0f, false, keys, camera);
    playback.Advance(1.0f, 1.0f, false, keys, camera);
    ASSERT_EQ(playback.GetTime(), 1.0f);

    playback.StartRotation();
    const glm::vec3 before = camera.GetPose().position;
    playback.Advance(1.0f, 1.0f, false, keys, camera);
    EXPECT_EQ(playback.GetTime(), 1.0f);
    EXPECT_TRUE(playback.IsPlaying());
    // A drag of 30 pixels orbits by 0.15 radians at the same distance from the target.
    const glm::vec3 after = camera.GetPose().position;
    // The target is the origin, so equal lengths mean an equal distance from it.
    EXPECT_NEAR(glm::length(after), glm::length(before), 1e-4f);
    EXPECT_NEAR(std::acos(glm::dot(glm::normalize(after), glm::normalize(before))), 0.15f, 1e-4f);

    // Play during a rotation ends the rotation and starts over at time 0, whereas Stop, checked
    // below, ends both.
    playback.Play(keys);
    EXPECT_FALSE(playback.IsRotating());
    EXPECT_TRUE(playback.IsJustStarted());
    EXPECT_EQ(playback.GetTime(), 0.0f);

    playback.StartRotation();
    playback.Stop();
    EXPECT_FALSE(playback.IsRotating());
    EXPECT_FALSE(playback.IsPlaying());
}

TEST_F(CameraAnimPlaybackTest, KeysEmptiedUnderARunningPlaybackStopIt)
{
    playback.Play(keys);
    // The playback was started with keys, so the empty set is first met inside Advance.
    keys.RemoveAllKeyframes();
    playback.Advance(1.0f, 1.0f, false, keys, camera);
    EXPECT_FALSE(playback.IsPlaying());
}

}  // namespace
