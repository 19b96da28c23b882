/*
 * Checks how a skeleton's current state becomes matrices for drawing: one bone and one base matrix
 * per bone, a joint for its head and its tail, and link matrices that bridge gaps between a bone
 * and the joint it hangs from. Skeletons are built from tail positions or from explicit bone
 * transforms, passed to ComputeSkeletonMatrices, and the matrices are applied to points whose
 * place is known. The result is a snapshot, so a new pose needs another call.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"
#include "NEVO_DRAW/tests/TestSupport.h"
#include "ZOLT/src/Bone.h"
#include "ZOLT/src/BoneTransform.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::ExpectNear;

// GLM indexes the column first, so a failure prints column, then row.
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
    // The bone is dereferenced below, so a failed insertion has to end the test here.
    ASSERT_NE(bone, nullptr);
    const auto m = internal::ComputeSkeletonMatrices(skeleton);

    // The bone's frame points +X along the bone (its roll may turn the other axes).
    const glm::mat4 head = bone->GetGlobalTransformHead();
    const glm::mat4 identity(1.0f);
    ASSERT_EQ(m.bones.size(), 1u);
    // The drawn bone shape is one unit long along +X. Scaling by the bone's length of 2 in its
    // head frame sends (1, 0, 0) to the tail at (2, 0, 0).
    ExpectMatrixNear(m.bones[0], head * glm::scale(identity, glm::vec3(2.0f)));
    ExpectNear(glm::vec3(m.bones[0] * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(2.0f, 0.0f, 0.0f));
    // The base is moved one unit along the bone in the head frame and is not scaled by the length.
    ExpectMatrixNear(m.bases[0], head * glm::translate(identity, glm::vec3(1.0f, 0.0f, 0.0f)));
    ExpectNear(glm::vec3(m.bases[0] * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(m.joints.size(), 2u);
    // Joints carry translation and a scale of 0.2 but no rotation, so the bone's roll does not
    // show in them.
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
    // A vector argument is the position of the tail, not an offset from the parent: the neck
    // starts at the spine's tail (0, 1, 0) and ends at (0, 1.5, 0), half a unit long.
    skeleton.AddBone("neck", "spine", glm::vec3(0.0f, 1.5f, 0.0f));
    auto m = internal::ComputeSkeletonMatrices(skeleton);
    ASSERT_EQ(m.jointPoints.size(), 4u);
    // Joint points come in head and tail pairs in bone order, so entries 2 and 3 belong to the
    // neck. Its head repeats the spine's tail.
    ExpectNear(m.jointPoints[2], glm::vec3(0.0f, 1.0f, 0.0f));
    ExpectNear(m.jointPoints[3], glm::vec3(0.0f, 1.5f, 0.0f));
    // The bone shape along +X reaches the tail under the bone matrix.
    ExpectNear(glm::vec3(m.bones[1] * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), glm::vec3(0.0f, 1.5f, 0.0f));

    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.root_transform.SetPosition(glm::vec3(5.0f, 0.0f, 0.0f));
    skeleton.ApplyPose(pose, false);
    // The earlier result does not follow the pose, so the matrices are computed again. Moving the
    // root by 5 in x shifts the neck's tail with it.
    m = internal::ComputeSkeletonMatrices(skeleton);
    ExpectNear(m.jointPoints[3], glm::vec3(5.0f, 1.5f, 0.0f));
}

// Builds an unrotated bone whose head lies at the given offset from its parent's tail, or from the
// root's origin, and which extends along +X by its length.
zolt::BoneTransform BoneAt(const glm::vec3& position, float length)
{
    zolt::BoneTransform transform;
    transform.SetPosition(position);
    transform.SetLength(length);
    return transform;
}

// A bone hangs from the root's origin or from its parent's tail; when its head lies elsewhere a link joins
// the two, so that a root joint with offset children (a BVH hip with its legs) holds together.
TEST(SkeletonMatricesTest, BonesAwayFromTheirJointAreLinkedToIt)
{
    struct Link {
        glm::vec3 from;
        glm::vec3 to;
    };
    struct Case {
        const char* name;
        // A builder instead of a finished skeleton lets the loop start each case from an empty
        // one.
        std::function<void(zolt::Skeleton&)> build;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"root bones at the root's origin",
         [](zolt::Skeleton& s) {
             s.AddBoneToRoot("spine", BoneAt(glm::vec3(0.0f), 1.0f));
             s.AddBoneToRoot("tail", glm::vec3(-1.0f, 0.0f, 0.0f));
         },
         {}},
        {"root bones at offsets from a placed root",
         [](zolt::Skeleton& s) {
             // Offsets count from the placed root: with the root at y 10, the spine's head at 1
             // lands on 11 and the legs' heads at -1 land on 9.
             s.root_transform_.SetPosition(glm::vec3(0.0f, 10.0f, 0.0f));
             s.AddBoneToRoot("spine", BoneAt(glm::vec3(0.0f, 1.0f, 0.0f), 2.0f));
             s.AddBoneToRoot("leftLeg", BoneAt(glm::vec3(-1.0f, -1.0f, 0.0f), 4.0f));
             s.AddBoneToRoot("rightLeg", BoneAt(glm::vec3(1.0f, -1.0f, 0.5f), 4.0f));
         },
         {{glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0.0f, 11.0f, 0.0f)},
          {glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(-1.0f, 9.0f, 0.0f)},
          {glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(1.0f, 9.0f, 0.5f)}}},
        {"a child at its parent's tail and one beside it",
         [](zolt::Skeleton& s) {
             // The chest ends at (2, 0, 0). The neck has offset zero and needs no link, while the
             // collar's offset of 0.5 in y gives a link from (2, 0, 0) to (2, 0.5, 0).
             s.AddBoneToRoot("chest", BoneAt(glm::vec3(0.0f), 2.0f));
             s.AddBone("neck", "chest", BoneAt(glm::vec3(0.0f), 1.0f));
             s.AddBone("collar", "chest", BoneAt(glm::vec3(0.0f, 0.5f, 0.0f), 1.0f));
         },
         {{glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(2.0f, 0.5f, 0.0f)}}},
        {"a gap far below the bone's length",
         [](zolt::Skeleton& s) { s.AddBoneToRoot("long", BoneAt(glm::vec3(0.0f, 1e-5f, 0.0f), 100.0f)); },
         {}},
    };
    // Lists refilled case after case, as a posed renderer keeps them, hold what fresh lists get.
    internal::SkeletonMatrices refilled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::Skeleton skeleton;
        c.build(skeleton);
        const auto m = internal::ComputeSkeletonMatrices(skeleton);
        // The output lists have to be emptied before they are filled. The second case leaves three
        // links behind, the third expects one and the last none, so leftovers would show up as
        // extra entries.
        internal::ComputeSkeletonMatrices(skeleton, refilled);
        EXPECT_EQ(refilled.bones, m.bones);
        EXPECT_EQ(refilled.bases, m.bases);
        EXPECT_EQ(refilled.joints, m.joints);
        EXPECT_EQ(refilled.jointPoints, m.jointPoints);
        EXPECT_EQ(refilled.links, m.links);
        // Ends the test on a wrong count, because the loop below indexes m.links by the expected
        // entries.
        ASSERT_EQ(m.links.size(), c.links.size());
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            SCOPED_TRACE(i);
            const glm::mat4& link = m.links[i];
            ExpectNear(glm::vec3(link * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)), c.links[i].from);
            ExpectNear(glm::vec3(link * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), c.links[i].to);
            // Scaled alike on every axis, as a bone is, so the bone shape keeps its proportions.
            const float length = glm::length(c.links[i].to - c.links[i].from);
            for (int axis = 0; axis < 3; ++axis) {
                // Each of the first three columns is the image of one axis, so its length is the
                // scale along that axis.
                EXPECT_NEAR(glm::length(glm::vec3(link[axis])), length, 1e-4f) << axis;
            }
            EXPECT_NEAR(glm::dot(glm::vec3(link[0]), glm::vec3(link[1])), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(glm::vec3(link[0]), glm::vec3(link[2])), 0.0f, 1e-4f);
        }
    }
}

TEST(SkeletonMatricesTest, SkeletonWithoutBonesGivesEmptyLists)
{
    // Without bones there is not even a joint for the root.
    const auto m = internal::ComputeSkeletonMatrices(zolt::Skeleton());
    EXPECT_TRUE(m.bones.empty());
    EXPECT_TRUE(m.bases.empty());
    EXPECT_TRUE(m.joints.empty());
    EXPECT_TRUE(m.jointPoints.empty());
    EXPECT_TRUE(m.links.empty());
}

}  // namespace
}  // namespace nevo::draw
