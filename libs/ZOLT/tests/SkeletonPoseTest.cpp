/*
 * Checks the blending of two poses with unequal bone counts: which bones are mixed and which
 * copied, how the factor is limited, and that the output may be one of the inputs. The blends use
 * PoseA and PoseB, whose values are spaced so that the results can be worked out by hand.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "PoseCompare.h"
#include "ZOLT/src/SkeletonPose.h"

namespace {

using zolt::BoneTransform;
using zolt::SkeletonPose;
using anim_test::ExpectSamePose;
using anim_test::ExpectSameTransform;

// The scale follows the length, so lengths 1 and 3 give scales 2 and 4. Their middle, 3, is also
// the scale of length 2, which is why the expected halfway bone can be built here too.
BoneTransform MakeBone(const glm::vec3& position, float angle, float length) {
    BoneTransform bone;
    bone.SetPosition(position);
    bone.SetRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    bone.SetScaling(glm::vec3(1.0f + length));
    bone.SetLength(length);
    return bone;
}

// Pose a: bones at x = 0, 1, 2 turned by 0; pose b: two bones at x = 10, 11 turned by a quarter turn.
SkeletonPose PoseA() {
    SkeletonPose pose;
    pose.root_transform.SetPosition(glm::vec3(0.0f));
    for (int i = 0; i < 3; ++i) pose.bone_transforms.push_back(MakeBone(glm::vec3(float(i), 0, 0), 0.0f, 1.0f));
    return pose;
}

SkeletonPose PoseB() {
    SkeletonPose pose;
    pose.root_transform.SetPosition(glm::vec3(0.0f, 4.0f, 0.0f));
    for (int i = 0; i < 2; ++i) {
        pose.bone_transforms.push_back(MakeBone(glm::vec3(10.0f + float(i), 0, 0), glm::half_pi<float>(), 3.0f));
    }
    return pose;
}

TEST(SkeletonPoseTest, DefaultIsIdentityRootAndNoBones) {
    const SkeletonPose pose;
    EXPECT_EQ(pose.root_transform.GetMat4(), glm::mat4(1.0f));
    EXPECT_TRUE(pose.bone_transforms.empty());
}

TEST(SkeletonPoseTest, InterpolatesSharedBonesAndCopiesTheRest) {
    struct Case {
        SkeletonPose from;
        SkeletonPose to;
        const char* what;
    };
    const Case cases[] = {{PoseA(), PoseB(), "longer first"}, {PoseB(), PoseA(), "longer second"}};
    for (const Case& c : cases) {
        SkeletonPose out;
        c.from.InterpolateWith(c.to, 0.5f, &out);
        ASSERT_EQ(out.bone_transforms.size(), 3u) << c.what;
        EXPECT_NEAR(out.root_transform.GetPosition().y, 2.0f, 1e-6f) << c.what;
        // Bone 1 is at x = 1 in one pose and 11 in the other, hence 6. At a factor of 0.5 both
        // orders of the inputs give the same bone.
        const BoneTransform halfway = MakeBone(glm::vec3(6.0f, 0, 0), glm::quarter_pi<float>(), 2.0f);
        ExpectSameTransform(out.bone_transforms[1], halfway, c.what);
        // Only pose a has a third bone; it comes through unchanged.
        ExpectSameTransform(out.bone_transforms[2], PoseA().bone_transforms[2], c.what);
    }
}

TEST(SkeletonPoseTest, ClampsTheFactor) {
    struct Case {
        float t;
        float clamped;
    };
    // NaN counts as 0. A clamp made of plain comparisons could let it through, as they are all
    // false for it.
    const Case cases[] = {{1.7f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    const SkeletonPose a = PoseA();
    const SkeletonPose b = PoseB();
    for (const Case& c : cases) {
        SkeletonPose out;
        SkeletonPose expected;
        a.InterpolateWith(b, c.t, &out);
        a.InterpolateWith(b, c.clamped, &expected);
        ExpectSamePose(out, expected, std::to_string(c.t));
    }
}

// Blending a pose into itself, as an animation loop does, gives what a separate output gets.
TEST(SkeletonPoseTest, OutputMayBeEitherInput) {
    SkeletonPose expected;
    PoseA().InterpolateWith(PoseB(), 0.25f, &expected);

    SkeletonPose into_this = PoseA();
    into_this.InterpolateWith(PoseB(), 0.25f, &into_this);
    // Here the output starts with two bones and must grow to three while it is still being read as
    // the second input.
    SkeletonPose into_other = PoseB();
    PoseA().InterpolateWith(into_other, 0.25f, &into_other);

    ExpectSamePose(into_this, expected, "into this");
    ExpectSamePose(into_other, expected, "into other");
}

}  // namespace
