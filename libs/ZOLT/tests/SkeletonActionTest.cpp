/*
 * Checks how keyframed bone and root tracks turn into skeleton poses: the duration of an action,
 * sampling at one time, sampling through a matched sampler, and baking one pose per frame. Each
 * sampling or baking test poses the two-bone skeleton of MakeSkeleton with keys whose values are
 * easy to work out by hand. An action names its bones while a pose lists them by id, so index 0 of
 * a pose is "arm" and index 1 is "hand". Bakes with unusable input run on a fixture that captures
 * the log, where each must add exactly one error.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "Utils/tests/LogTestSupport.h"
#include "PoseCompare.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/SkeletonActionSampler.h"

namespace {

using anim_test::ExpectSamePose;
using anim_test::ExpectSameTransform;
using zolt::SkeletonAction;
using zolt::SkeletonPose;

// Used as frame rates, and infinity as a key time too. NaN needs its own case because every
// ordered comparison with it is false, so a test such as rate <= 0 does not catch it.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A chain "arm" (id 0) -> "hand" (id 1) along +X, with the root moved away from the origin.
zolt::Skeleton MakeSkeleton() {
    // The root is moved before the bones are added because tails are given in global space: with
    // the root at z = 5, "arm" runs from (0, 0, 5) to (2, 0, 5) and "hand" on to (3, 0, 5). Moved
    // afterwards, the root would carry the bones along.
    zolt::Skeleton skeleton;
    skeleton.root_transform_.SetPosition(glm::vec3(0.0f, 0.0f, 5.0f));
    skeleton.AddBoneToRoot("arm", glm::vec3(2.0f, 0.0f, 5.0f));
    skeleton.AddBone("hand", "arm", glm::vec3(3.0f, 0.0f, 5.0f));
    return skeleton;
}

// "hand" moves along x with the time (x = time) from 0 to the given end time.
SkeletonAction MovingHand(float end_time, float frame_rate) {
    // Since x equals the time, a pose tells by its hand which time it was sampled at. At time 0
    // the hand is at zero, its place in MakeSkeleton as well, so that pose equals the current one;
    // UnbakeableDurationGivesOnePose relies on this. The name is what the frame rate test looks
    // for in the log.
    SkeletonAction action;
    action.name = "wave";
    action.frame_rate = frame_rate;
    auto& position = action.bone_channels["hand"].position;
    position.AddKeyframe(0.0f, glm::vec3(0.0f));
    position.AddKeyframe(end_time, glm::vec3(end_time, 0.0f, 0.0f));
    return action;
}

TEST(SkeletonActionTest, DurationIsTheLatestLastKey) {
    struct Case {
        const char* what;
        SkeletonAction action;
        float duration;
        bool empty;
    };
    std::vector<Case> cases;
    cases.push_back({"default", SkeletonAction(), 0.0f, true});
    {
        SkeletonAction action;
        action.bone_channels["a"];  // a channel whose four tracks have no keys
        // A channel that merely exists makes the action count as not empty, though without keys it
        // adds nothing to the duration.
        cases.push_back({"channel without keys", action, 0.0f, false});
    }
    {
        SkeletonAction action;
        action.bone_channels["a"].length.AddKeyframe(5.0f, 1.0f);
        action.bone_channels["a"].length.AddKeyframe(7.0f, 2.0f);
        action.bone_channels["b"].scale.AddKeyframe(6.0f, glm::vec3(1.0f));
        // The latest key of any bone and track decides, so 7 from "a" beats 6 from "b". The
        // duration runs from time 0 and not from the first key: it is 7, not 7 - 5 = 2.
        cases.push_back({"keys from 5 to 7", action, 7.0f, false});
    }
    {
        SkeletonAction action;
        action.root_rotation.AddKeyframe(3.0f, glm::quat(1, 0, 0, 0));
        action.root_position.AddKeyframe(4.5f, glm::vec3(0.0f));
        // Root tracks count like bone tracks, and the later of 3 and 4.5 wins; no bone channel is
        // needed for the action to be non-empty.
        cases.push_back({"root tracks only", action, 4.5f, false});
    }
    {
        SkeletonAction action;
        action.bone_channels["a"].rotation.AddKeyframe(-2.0f, glm::quat(1, 0, 0, 0));
        // The last key lies at -2, but the duration does not go below 0.
        cases.push_back({"only negative times", action, 0.0f, false});
    }
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.action.GetDuration(), c.duration) << c.what;
        EXPECT_EQ(c.action.IsEmpty(), c.empty) << c.what;
    }
}

TEST(SkeletonActionTest, ChannelsForMissingBonesLeaveTheCurrentPose) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    SkeletonAction action;
    action.bone_channels["tail"].position.AddKeyframe(0.0f, glm::vec3(9.0f));
    // Starts without bones, so the call itself has to fill in both from the skeleton's current
    // pose.
    SkeletonPose pose;
    action.AdjustPoseToTime(0.5f, skeleton, &pose);
    ExpectSamePose(pose, skeleton.GetCurrentPose(), "missing bone");
}

TEST(SkeletonActionTest, SamplesEveryTrackThatHasKeys) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    const glm::vec3 z(0.0f, 0.0f, 1.0f);
    SkeletonAction action;
    auto& hand = action.bone_channels["hand"];
    hand.rotation.AddKeyframe(0.0f, glm::quat(1, 0, 0, 0));
    // Rotation between the keys goes at an even rate from no turn to a quarter turn, so time 1
    // gives an eighth of a turn, the angle the expected pose computes as fraction * half_pi.
    hand.rotation.AddKeyframe(2.0f, glm::angleAxis(glm::half_pi<float>(), z));
    hand.position.AddKeyframe(0.0f, glm::vec3(0.0f));
    hand.position.AddKeyframe(2.0f, glm::vec3(4.0f, 2.0f, 0.0f));
    hand.length.AddKeyframe(0.0f, 1.0f);
    hand.length.AddKeyframe(2.0f, 3.0f);
    hand.scale.AddKeyframe(0.0f, glm::vec3(1.0f));
    hand.scale.AddKeyframe(2.0f, glm::vec3(3.0f));
    action.bone_channels["arm"].length.AddKeyframe(1.0f, 6.0f);  // the other tracks of "arm" stay as they are
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(4.0f, glm::vec3(0.0f, 8.0f, 0.0f));
    action.root_rotation.AddKeyframe(0.0f, glm::angleAxis(1.0f, z));

    struct Case {
        float time;
        float fraction;  // of the way through the hand's and root's keys
    };
    // Between the keys, before the first, on the last and long after it. Outside the keys the
    // nearest one holds, so -3 gives the first values and 30 the last.
    const Case cases[] = {{1.0f, 0.5f}, {-3.0f, 0.0f}, {2.0f, 1.0f}, {30.0f, 1.0f}};
    for (const Case& c : cases) {
        SkeletonPose pose;
        action.AdjustPoseToTime(c.time, skeleton, &pose);

        SkeletonPose expected = skeleton.GetCurrentPose();
        zolt::BoneTransform& expected_hand = expected.bone_transforms[1];
        expected_hand.SetRotation(glm::angleAxis(c.fraction * glm::half_pi<float>(), z));
        expected_hand.SetPosition(c.fraction * glm::vec3(4.0f, 2.0f, 0.0f));
        expected_hand.SetLength(1.0f + 2.0f * c.fraction);
        expected_hand.SetScaling(glm::vec3(1.0f + 2.0f * c.fraction));
        // The arm's only key lies at time 1, yet its value holds at each sampled time, before the
        // key as well as after it.
        expected.bone_transforms[0].SetLength(6.0f);
        // The root's position keys span 4 time units against the hand's 2, so its fraction is
        // worked out apart: at time 1 the hand is at 0.5 but the root at 0.25, which puts it at y
        // = 2.
        const float root_fraction = glm::clamp(c.time / 4.0f, 0.0f, 1.0f);
        expected.root_transform.SetPosition(glm::vec3(0.0f, 8.0f * root_fraction, 0.0f));
        expected.root_transform.SetRotation(glm::angleAxis(1.0f, z));
        ExpectSamePose(pose, expected, "time " + std::to_string(c.time));
    }
}

// A played action is matched to the bones once and sampled into the same pose frame after frame: names
// of missing bones before, between and after the skeleton's own are passed over, and what the pose held
// before (more bones, a root with a callback of its own) leaves nothing behind.
TEST(SkeletonActionTest, SamplerMatchesOnceAndRefillsItsPose) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    SkeletonAction action = MovingHand(2.0f, 1.0f);
    // In name order "a" comes before "arm", "b" between "arm" and "hand", and "zz" after both, so
    // a matching that steps through sorted names is tried at each gap.
    for (const char* missing : {"a", "b", "zz"}) {
        action.bone_channels[missing].position.AddKeyframe(0.0f, glm::vec3(9.0f));
    }
    action.bone_channels["arm"].length.AddKeyframe(0.0f, 4.0f);
    const zolt::SkeletonActionSampler sampler(action, skeleton);

    int callbacks = 0;
    SkeletonPose pose;
    pose.root_transform = zolt::Transform([&callbacks] { ++callbacks; });
    // Three bones more than the skeleton has, so the pose must shrink as well as be refilled.
    pose.bone_transforms.resize(5);
    // The times go back as well as forward, so a sample cannot lean on the frame before it.
    for (const float time : {1.5f, 0.5f, 2.0f}) {
        sampler.AdjustPoseToTime(time, &pose);
        SkeletonPose expected = skeleton.GetCurrentPose();
        expected.bone_transforms[0].SetLength(4.0f);
        expected.bone_transforms[1].SetPosition(glm::vec3(time, 0.0f, 0.0f));
        ExpectSamePose(pose, expected, "time " + std::to_string(time));
        SkeletonPose fresh;
        action.AdjustPoseToTime(time, skeleton, &fresh);
        ExpectSamePose(fresh, expected, "fresh pose at " + std::to_string(time));
    }
    // A callback kept by the pose would run on this setter. The count also covers the three
    // samplings above, which must not have run it either.
    pose.root_transform.SetPosition(glm::vec3(1.0f));
    EXPECT_EQ(callbacks, 0) << "the pose's root keeps no callback";
}

TEST(SkeletonActionTest, BakesOnePosePerFrameThroughTheDuration) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    struct Case {
        float duration;
        float frame_rate;
        std::vector<float> times;
    };
    // The number of poses is the whole frames that fit into the duration, plus one for time 0: 2.5
    // at rate 2 gives 5 + 1 = 6, while 0.9 at rate 1 holds no whole frame and leaves only time 0.
    const Case cases[] = {
        {2.0f, 1.0f, {0, 1, 2}},
        {2.5f, 2.0f, {0, 0.5f, 1, 1.5f, 2, 2.5f}},
        {1.0f, 3.0f, {0, 1.0f / 3, 2.0f / 3, 1}},
        {0.9f, 1.0f, {0}},
    };
    for (const Case& c : cases) {
        const std::vector<SkeletonPose> poses = MovingHand(c.duration, c.frame_rate).BakePoseAnimation(skeleton);
        // Stops here on a wrong count, because the loop below indexes c.times by the number of
        // poses.
        ASSERT_EQ(poses.size(), c.times.size()) << c.duration << " at " << c.frame_rate;
        for (std::size_t i = 0; i < poses.size(); ++i) {
            EXPECT_NEAR(poses[i].bone_transforms[1].GetPosition().x, c.times[i], 1e-5f) << i;
        }
    }
}

TEST(SkeletonActionTest, EmptyActionBakesTheCurrentPose) {
    zolt::Skeleton skeleton = MakeSkeleton();
    const SkeletonPose before = skeleton.GetCurrentPose();
    // With no keys the duration is 0, so only the pose at time 0 is baked.
    const std::vector<SkeletonPose> poses = SkeletonAction().BakePoseAnimation(skeleton);
    ASSERT_EQ(poses.size(), 1u);
    ExpectSamePose(poses[0], before, "empty action");
    // Baking and sampling leave the skeleton alone.
    SkeletonPose sampled;
    MovingHand(2.0f, 1.0f).AdjustPoseToTime(1.0f, skeleton, &sampled);
    MovingHand(2.0f, 1.0f).BakePoseAnimation(skeleton);
    ExpectSamePose(skeleton.GetCurrentPose(), before, "skeleton after baking");
}

class SkeletonActionLogTest : public utils::testing::LogCaptureTest {};

// A frame rate that is not a positive finite number bakes at the default rate, one pose per time unit.
TEST_F(SkeletonActionLogTest, UnusableFrameRateFallsBackToTheDefault) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    for (float rate : {0.0f, -0.0f, -24.0f, kInf, -kInf, kNan}) {
        // Entries of earlier cases stay in the log, so each case counts from the size just before
        // its own bake.
        const std::size_t logged = Logs().size();
        const std::vector<SkeletonPose> poses = MovingHand(2.0f, rate).BakePoseAnimation(skeleton);
        ASSERT_EQ(poses.size(), 3u) << rate;
        EXPECT_NEAR(poses[2].bone_transforms[1].GetPosition().x, 2.0f, 1e-6f) << rate;
        ASSERT_EQ(Logs().size(), logged + 1) << rate;
        EXPECT_EQ(Logs().back().type, utils::LogEntry::Error);
        EXPECT_EQ(Logs().back().caller, "zolt::SkeletonAction::BakePoseAnimation");
        EXPECT_NE(Logs().back().message.find("'wave'"), std::string::npos) << Logs().back().message;
    }
}

// Durations that cannot be baked give the single pose at time 0 instead of an absurd allocation.
TEST_F(SkeletonActionLogTest, UnbakeableDurationGivesOnePose) {
    const zolt::Skeleton skeleton = MakeSkeleton();
    struct Case {
        const char* what;
        float end_time;
        float frame_rate;
    };
    // The frame counts these ask for are infinity, 1.2e11, infinity again because 2 * 3e38 exceeds
    // the largest float, and 2e7.
    const Case cases[] = {
        {"infinite key time", kInf, 120.0f},
        {"key after a billion time units", 1e9f, 120.0f},
        {"frame rate near the float limit", 2.0f, 3e38f},
        {"ten million poses per time unit", 2.0f, 1e7f},
    };
    for (const Case& c : cases) {
        const std::size_t logged = Logs().size();
        const std::vector<SkeletonPose> poses = MovingHand(c.end_time, c.frame_rate).BakePoseAnimation(skeleton);
        ASSERT_EQ(poses.size(), 1u) << c.what;
        ExpectSamePose(poses[0], skeleton.GetCurrentPose(), c.what);
        ASSERT_EQ(Logs().size(), logged + 1) << c.what;
        EXPECT_EQ(Logs().back().type, utils::LogEntry::Error) << c.what;
    }
    // An ordinary bake logs nothing.
    const std::size_t logged = Logs().size();
    // 10 time units at 100 poses each make 1000 frames plus the one at time 0, a size that must
    // still bake in full.
    EXPECT_EQ(MovingHand(10.0f, 100.0f).BakePoseAnimation(skeleton).size(), 1001u);
    EXPECT_EQ(Logs().size(), logged);
}

}  // namespace
