/*
 * A pose check fans out into the root and the bones, and each of those ends in one EXPECT_NEAR per
 * component, so a failing run lists each component that differs. The label grows on the way down
 * and names the bone.
 */
#pragma once
// Compares transforms and poses value by value within float rounding.
// Used by the pose, action and armature tests.

#include <string>

#include <gtest/gtest.h>

#include "ZOLT/src/SkeletonPose.h"

namespace anim_test {

inline void ExpectSameTransform(const zolt::Transform& actual, const zolt::Transform& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual.GetPosition()[i], expected.GetPosition()[i], 1e-5f) << what << " position " << i;
        EXPECT_NEAR(actual.GetScaling()[i], expected.GetScaling()[i], 1e-5f) << what << " scale " << i;
    }
    for (int i = 0; i < 4; ++i) {
        // Compared as stored: q and -q fail here although they are the same rotation.
        EXPECT_NEAR(actual.GetRotation()[i], expected.GetRotation()[i], 1e-5f) << what << " rotation " << i;
    }
}

inline void ExpectSameTransform(const zolt::BoneTransform& actual, const zolt::BoneTransform& expected,
                                const std::string& what) {
    // Without the casts the call would pick this overload again and never end.
    ExpectSameTransform(static_cast<const zolt::Transform&>(actual), static_cast<const zolt::Transform&>(expected),
                        what);
    EXPECT_NEAR(actual.GetLength(), expected.GetLength(), 1e-5f) << what << " length";
}

inline void ExpectSamePose(const zolt::SkeletonPose& actual, const zolt::SkeletonPose& expected, const std::string& what) {
    ExpectSameTransform(actual.root_transform, expected.root_transform, what + " root");
    // Stops on a mismatch, as the loop would read past a shorter expected vector.
    ASSERT_EQ(actual.bone_transforms.size(), expected.bone_transforms.size()) << what;
    for (std::size_t i = 0; i < actual.bone_transforms.size(); ++i) {
        ExpectSameTransform(actual.bone_transforms[i], expected.bone_transforms[i], what + " bone " + std::to_string(i));
    }
}

}  // namespace anim_test
