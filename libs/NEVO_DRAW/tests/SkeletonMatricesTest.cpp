#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"
#include "NEVO_DRAW/tests/TestSupport.h"
#include "ZOLT/src/Bone.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::ExpectNear;

void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f) << column << "," << row;
        }
    }
}

TEST(SkeletonMatricesTest, OneBoneOfLengthTwoAlongX)
{
    zolt::Skeleton skeleton;
    const zolt::Bone* bone = skeleton.AddBoneToRoot("bone", glm::vec3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(bone, nullptr);
    const auto m = internal::ComputeSkeletonMatrices(skeleton);

    // The bone's frame points +X along the bone (its roll may turn the other axes).
    const glm::mat4 head = bone->GetGlobalTransformHead();
    const glm::mat4 identity(1.0f);
    ASSERT_EQ(m.bones.size(), 1u);
    ExpectMatrixNear(m.bones[0], head * glm::scale(identity, glm::vec3(2.0f)));
    ExpectNear(glm::vec3(m.bones[0] * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(2.0f, 0.0f, 0.0f));
    ExpectMatrixNear(m.bases[0], head * glm::translate(identity, glm::vec3(1.0f, 0.0f, 0.0f)));
    ExpectNear(glm::vec3(m.bases[0] * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(m.joints.size(), 2u);
    ExpectMatrixNear(m.joints[0], glm::scale(identity, glm::vec3(0.2f)));
    ExpectMatrixNear(m.joints[1], glm::translate(identity, glm::vec3(2.0f, 0.0f, 0.0f)) *
                                      glm::scale(identity, glm::vec3(0.2f)));
    ASSERT_EQ(m.jointPoints.size(), 2u);
    ExpectNear(m.jointPoints[0], glm::vec3(0.0f));
    ExpectNear(m.jointPoints[1], glm::vec3(2.0f, 0.0f, 0.0f));
}

TEST(SkeletonMatricesTest, ChildBonesFollowTheirParentAndAPoseMovesThem)
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    skeleton.AddBone("neck", "spine", glm::vec3(0.0f, 1.5f, 0.0f));
    auto m = internal::ComputeSkeletonMatrices(skeleton);
    ASSERT_EQ(m.jointPoints.size(), 4u);
    ExpectNear(m.jointPoints[2], glm::vec3(0.0f, 1.0f, 0.0f));
    ExpectNear(m.jointPoints[3], glm::vec3(0.0f, 1.5f, 0.0f));
    // The bone shape along +X reaches the tail under the bone matrix.
    ExpectNear(glm::vec3(m.bones[1] * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(0.0f, 1.5f, 0.0f));

    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.root_transform.SetPosition(glm::vec3(5.0f, 0.0f, 0.0f));
    skeleton.ApplyPose(pose, false);
    m = internal::ComputeSkeletonMatrices(skeleton);
    ExpectNear(m.jointPoints[3], glm::vec3(5.0f, 1.5f, 0.0f));
}

TEST(SkeletonMatricesTest, SkeletonWithoutBonesGivesEmptyLists)
{
    const auto m = internal::ComputeSkeletonMatrices(zolt::Skeleton());
    EXPECT_TRUE(m.bones.empty());
    EXPECT_TRUE(m.bases.empty());
    EXPECT_TRUE(m.joints.empty());
    EXPECT_TRUE(m.jointPoints.empty());
}

}  // namespace
}  // namespace nevo::draw
