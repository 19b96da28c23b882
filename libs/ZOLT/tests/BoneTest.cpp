/*
 * Exercises bones as parts of a skeleton, mostly on one small chain that a fixture rebuilds for
 * each test. The tests turn, stretch or re-aim a bone through its own methods, then read heads,
 * tails and basis vectors of that bone and its neighbours. This covers both the local transform
 * and the cached global positions that must follow down the branch. The skeleton creates the bones
 * and is given the parent's name, so a parent has to be added before its children. The last two
 * tests build their own skeletons for child order and copying.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "TransformTestSupport.h"
#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Skeleton.h"

namespace {

using transform_test::ExpectVecNear;

constexpr float kTolerance = 1e-4f;

// root (0,0,0) -> a (2,0,0) -> b (2,3,0) -> c (2,3,-4), plus b's sibling s (3,1,1), all from tails.
class BoneChainTest : public ::testing::Test {
protected:
    // Ids follow the order of these calls: a 0, b 1, s 2, c 3. The neighbour test spells these
    // numbers out, so reordering or inserting a bone here breaks its tables.
    void SetUp() override
    {
        a = skeleton.AddBoneToRoot("a", glm::vec3(2, 0, 0));
        b = skeleton.AddBone("b", "a", glm::vec3(2, 3, 0));
        s = skeleton.AddBone("s", "a", glm::vec3(3, 1, 1));
        c = skeleton.AddBone("c", "b", glm::vec3(2, 3, -4));
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to
        // dereference a null bone.
        ASSERT_TRUE(a && b && s && c);
    }

    zolt::Skeleton skeleton;
    // These pointers come from the skeleton and are not deleted here. The neighbour test uses them
    // after adding more bones, so their addresses must survive the skeleton growing.
    zolt::Bone* a = nullptr;
    zolt::Bone* b = nullptr;
    zolt::Bone* s = nullptr;
    zolt::Bone* c = nullptr;
};

TEST_F(BoneChainTest, CachesHoldGivenHeadsAndTails)
{
    struct Case {
        zolt::Bone* bone;
        glm::vec3 head;
        glm::vec3 tail;
    };
    const Case cases[] = {
        {a, {0, 0, 0}, {2, 0, 0}},
        {b, {2, 0, 0}, {2, 3, 0}},
        {s, {2, 0, 0}, {3, 1, 1}},
        {c, {2, 3, 0}, {2, 3, -4}},  // straight along -Z from its head
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.bone->GetName());
        ExpectVecNear(cs.bone->GetHead(), cs.head);
        ExpectVecNear(cs.bone->GetTail(), cs.tail);
        ExpectVecNear(cs.bone->ToVector(), cs.tail - cs.head);
        EXPECT_NEAR(cs.bone->GetLength(), glm::distance(cs.head, cs.tail), kTolerance);
        // GetDirection is normalized before comparing, so its length is left open; the line's
        // direction below is compared as it is and must already be a unit vector.
        ExpectVecNear(glm::normalize(cs.bone->GetDirection()), glm::normalize(cs.tail - cs.head));
        ExpectVecNear(cs.bone->ToLine().direction, glm::normalize(cs.tail - cs.head));
        const geom::LineSegment3 segment = cs.bone->ToLineSegment();
        ExpectVecNear(segment.a, cs.head);
        ExpectVecNear(segment.b, cs.tail);
        // The basis holds the three axes only: w is 0 in each and the last column is (0,0,0,1), so
        // the bone's position must not leak into it.
        const glm::mat4 basis = cs.bone->GetBasisMat4();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(glm::vec3(basis[i]), cs.bone->GetBasisMat3()[i]);
            EXPECT_EQ(basis[i].w, 0.0f);
            EXPECT_EQ(cs.bone->GetBasisVector(static_cast<geom::Axis>(i)), glm::vec3(cs.bone->GetGlobalTransformHead()[i]));
        }
        EXPECT_EQ(basis[3], glm::vec4(0, 0, 0, 1));
        EXPECT_EQ(glm::vec3(cs.bone->GetGlobalTransformTail()[3]), cs.bone->GetTail());
    }
}

TEST_F(BoneChainTest, RotateToPresentDirectionChangesAndRefreshesNothing)
{
    // Move the root without the callback: caches go stale, and a refresh would show.
    skeleton.root_transform_.Set(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    const glm::quat before = b->GetTransform().GetRotation();
    for (float factor : {1.0f, 0.25f, 40.0f}) {
        b->RotateToDirection(b->GetDirection() * factor);
        // Exact equality: the rotation must be left alone, not multiplied by a nearly-identity
        // turn that would let rounding creep in.
        EXPECT_EQ(b->GetTransform().GetRotation(), before);
        // A refresh would pick up the moved root and put this head at (12,0,0).
        ExpectVecNear(b->GetHead(), {2, 0, 0});
    }
    // A zero direction has nowhere to point.
    b->RotateToDirection(glm::vec3(0.0f));
    EXPECT_EQ(b->GetTransform().GetRotation(), before);
}

TEST_F(BoneChainTest, RotateToOppositeDirectionMakesHalfTurn)
{
    const glm::vec3 tail_c = c->GetTail();
    b->RotateToDirection(-b->ToVector());
    ExpectVecNear(b->GetHead(), {2, 0, 0});
    ExpectVecNear(b->GetTail(), {2, -3, 0});
    // Opposite vectors give a shortest-arc formula no axis to turn about, so the result is checked
    // to be a proper unit quaternion.
    EXPECT_NEAR(glm::length(b->GetTransform().GetRotation()), 1.0f, 1e-6f);
    // The branch follows: c's head is b's new tail and c is mirrored through b's head.
    ExpectVecNear(c->GetHead(), {2, -3, 0});
    // Only the distance, 4, is compared, because a half turn can use different axes: about X, c's
    // tail would land at (2,-3,4), about Z at (2,-3,-4).
    EXPECT_NEAR(glm::distance(c->GetTail(), c->GetHead()), glm::distance(tail_c, glm::vec3(2, 3, 0)), kTolerance);
}

TEST_F(BoneChainTest, SetTailKeepsHeadAndMovesBranch)
{
    // The new vector is (3,0,4), so SetTail has to change the length from 3 to 5 as well as the
    // rotation.
    b->SetTail({5, 0, 4});
    ExpectVecNear(b->GetHead(), {2, 0, 0});
    ExpectVecNear(b->GetTail(), {5, 0, 4});
    EXPECT_NEAR(b->GetLength(), 5.0f, kTolerance);
    ExpectVecNear(c->GetHead(), {5, 0, 4});
    // s hangs from a, not from b, so it must not move with b's branch.
    ExpectVecNear(s->GetTail(), {3, 1, 1});

    // Lengthening keeps the direction (0.6,0,0.8): ten units from (2,0,0) end at (8,0,8).
    b->SetLength(10.0f);
    ExpectVecNear(b->GetTail(), {8, 0, 8});
    ExpectVecNear(c->GetHead(), {8, 0, 8});
}

TEST_F(BoneChainTest, TurnsKeepTheHeadAndUndo)
{
    const glm::quat start = b->GetTransform().GetRotation();
    const glm::vec3 tail = b->GetTail();
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the three turns can
        // share one table.
        void (*turn)(zolt::Bone&, float);
        bool keeps_tail;
    };
    const Case cases[] = {
        {"Roll", [](zolt::Bone& bone, float angle) { bone.Roll(angle); }, true},
        {"Pitch", [](zolt::Bone& bone, float angle) { bone.Pitch(angle); }, false},
        {"Yaw", [](zolt::Bone& bone, float angle) { bone.Yaw(angle); }, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        cs.turn(*b, 0.7f);
        ExpectVecNear(b->GetHead(), {2, 0, 0});
        if (cs.keeps_tail) {
            ExpectVecNear(b->GetTail(), tail);
        } else {
            // A turn of 0.7 about an axis perpendicular to this bone of length 3 moves its tail by
            // about 2.06, far above the threshold.
            EXPECT_GT(glm::distance(b->GetTail(), tail), 0.1f);
        }
        ExpectVecNear(c->GetHead(), b->GetTail());
        // Undoing the turn is checked and also gives the next case the same starting pose.
        cs.turn(*b, -0.7f);
        const glm::quat back = b->GetTransform().GetRotation();
        // q and -q are the same rotation, hence the absolute value of the dot product.
        EXPECT_NEAR(std::abs(glm::dot(back, start)), 1.0f, 1e-6f);
        ExpectVecNear(b->GetTail(), tail);
    }
    // Roll turns the frame about the bone: the Z axis moves.
    const glm::vec3 z_before = b->GetBasisVector(geom::Z);
    b->Roll(glm::radians(90.0f));
    EXPECT_NEAR(glm::dot(z_before, b->GetBasisVector(geom::Z)), 0.0f, kTolerance);
    // Z must still be perpendicular to its old direction. A further radian about the bone would
    // bring the dot product to about -0.84.
    b->LocalRoll(1.0f);
    EXPECT_NEAR(glm::dot(z_before, b->GetBasisVector(geom::Z)), 0.0f, kTolerance);
}

TEST_F(BoneChainTest, RotateTurnsInSkeletonCoordinates)
{
    skeleton.root_transform_.SetRotation(glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 2, 3))));
    const glm::quat q = glm::angleAxis(1.1f, glm::normalize(glm::vec3(-1, 0, 2)));
    // Head and vector are read after the root is turned, so they are the baseline for c->Rotate
    // alone. The new vector has to be q times the old one, with the head fixed.
    const glm::vec3 head = c->GetHead();
    const glm::vec3 vector = c->ToVector();
    c->Rotate(q);
    ExpectVecNear(c->GetHead(), head);
    ExpectVecNear(c->ToVector(), q * vector);
}

TEST_F(BoneChainTest, NeighboursAroundHeadAndTail)
{
    // t gets id 4 and becomes a third child of a. The expected vectors list the parent first, then
    // siblings in order of creation, and fill unused places with -1.
    zolt::Bone* t = skeleton.AddBone("t", "a", glm::vec3(1, -1, 0));
    struct Case {
        zolt::Bone* bone;
        glm::ivec4 head_ids;
        glm::ivec4 tail_ids;
    };
    const Case cases[] = {
        {a, {-1, -1, -1, -1}, {1, 2, 4, -1}},  // the only root bone; children b, s, t
        {b, {0, 2, 4, -1}, {3, -1, -1, -1}},   // parent a, then siblings s, t
        {t, {0, 1, 2, -1}, {-1, -1, -1, -1}},
        {c, {1, -1, -1, -1}, {-1, -1, -1, -1}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.bone->GetName());
        EXPECT_EQ(cs.bone->GetHeadNeigbourIds(), cs.head_ids);
        EXPECT_EQ(cs.bone->GetTailNeigbourIds(), cs.tail_ids);
        EXPECT_EQ(cs.bone->GetTailNeigbours(), cs.bone->GetChildren());
    }
    zolt::Bone* other_root = skeleton.AddBoneToRoot("r", glm::vec3(0, 0, 1));
    // Bones added to the root have no parent bone, so their head neighbours are just the other
    // root bones.
    EXPECT_EQ(a->GetHeadNeigbours(), std::vector<zolt::Bone*>{other_root});
    EXPECT_EQ(other_root->GetHeadNeigbourIds(), glm::ivec4(0, -1, -1, -1));
}

TEST_F(BoneChainTest, PropertiesAndCapsule)
{
    EXPECT_FALSE(b->HasProperty(zolt::Bone::HeadRadius));
    // An unset property reads as 0, or as the fallback passed by the caller.
    EXPECT_EQ(b->GetProperty(zolt::Bone::HeadRadius), 0.0f);
    EXPECT_EQ(b->GetProperty(zolt::Bone::HeadRadius, 2.5f), 2.5f);
    b->SetProperty(zolt::Bone::TailRadius, 0.3f);
    // The second call replaces the first value, which the capsule's 0.4 shows; its other radius
    // comes from the unset HeadRadius.
    b->SetProperty(zolt::Bone::TailRadius, 0.4f);
    EXPECT_TRUE(b->HasProperty(zolt::Bone::TailRadius));
    const geom::ConicalCapsule capsule = b->ToConicalCapsule();
    EXPECT_EQ(capsule.radius_a, 0.0f);
    EXPECT_EQ(capsule.radius_b, 0.4f);
    ExpectVecNear(capsule.a, b->GetHead());
    ExpectVecNear(capsule.b, b->GetTail());
}

TEST(BoneTest, SortChildrenFollowsReferenceByName)
{
    zolt::Skeleton mine;
    zolt::Bone* p = mine.AddBoneToRoot("p", glm::vec3(1, 0, 0));
    mine.AddBone("x", "p", glm::vec3(2, 0, 0));
    mine.AddBone("y", "p", glm::vec3(1, 1, 0));
    mine.AddBone("z", "p", glm::vec3(1, 0, 1));
    zolt::Bone* leaf = mine.GetBone("z");

    zolt::Skeleton reference;
    zolt::Bone* q = reference.AddBoneToRoot("p", glm::vec3(1, 0, 0));
    // Here z, x, y get ids 1, 2, 3, while in the first skeleton x, y, z have them. Matching by id
    // would leave x, y, z in place, so only matching by name gives z, x, y.
    reference.AddBone("z", "p", glm::vec3(1, 0, 1));
    reference.AddBone("x", "p", glm::vec3(2, 0, 0));
    reference.AddBone("y", "p", glm::vec3(1, 1, 0));

    leaf->SortChildrenByBone(*q);  // a leaf stays a leaf
    EXPECT_TRUE(leaf->IsLeaf());

    p->SortChildrenByBone(*q);
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;
    for (zolt::Bone* child : p->GetChildren()) {
        names.push_back(child->GetName());
        ids.push_back(child->GetId());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"z", "x", "y"}));
    // Sorting changes the order of the child list, not the ids: z keeps 3 although it now comes
    // first.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 1, 2}));
}

TEST(BoneTest, CopiesShareLinksButNotState)
{
    zolt::Skeleton skeleton;
    zolt::Bone* root = skeleton.AddBoneToRoot("root", glm::vec3(0, 2, 0));
    skeleton.AddBone("child", "root", glm::vec3(0, 3, 0));
    zolt::Bone copy = *root;
    // The copy lists the very same child pointers, not copies of the children.
    EXPECT_EQ(copy.GetChildren(), root->GetChildren());
    EXPECT_EQ(copy.GetName(), "root");
    EXPECT_EQ(copy.GetTail(), root->GetTail());
    // Properties belong to each copy, so setting one here must not show up on the original.
    copy.SetProperty(zolt::Bone::HeadRadius, 1.0f);
    EXPECT_FALSE(root->HasProperty(zolt::Bone::HeadRadius));
}

} // namespace
