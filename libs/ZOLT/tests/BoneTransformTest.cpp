/*
 * Tests a bone's local transform on its own, without a skeleton. Some tests construct it from a
 * tail, a parent frame and a roll, then compare length, rotation and axes with values worked out
 * independently. Others change, interpolate or load a transform and check the tail matrix, which
 * is the head matrix moved along X by the length. That matrix is cached, so these tests read it
 * once before the change to make a missing rebuild visible.
 */
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "TransformTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/BoneTransform.h"

namespace {

using transform_test::ExpectVecNear;
using transform_test::AppendFloat;

// For lengths and quaternions. Positions and axes that went through several matrix products are
// given 1e-4 explicitly.
constexpr float kTolerance = 1e-5f;

// glm stores matrices by column, so the fourth column is the translation: the point where the
// matrix puts (0,0,0).
glm::vec3 Origin(const glm::mat4& m)
{
    return glm::vec3(m[3]);
}

TEST(BoneTransformTest, DefaultTailIsOneAlongX)
{
    const zolt::BoneTransform transform;
    EXPECT_EQ(transform.GetLength(), 1.0f);
    EXPECT_EQ(transform.GetTailMat4(), glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)));
}

// Built from a tail, the head frame's X axis points at the tail (so the tail matrix reaches it), its Z axis
// is the one the construction asks for, and the rotation is a unit quaternion. Tails straight along ±Z
// are the cases where glm's shortest arc alone would point the bone away from its tail.
TEST(BoneTransformTest, BuiltFromTailReachesTheTail)
{
    const glm::mat4 identity(1.0f);
    // Each frame extends the previous one. glm multiplies on the right, so the turn and the scale
    // leave the origin at (1,-2,0.5); the tail (1,-2,4) is then 3.5 straight along Z from its
    // head.
    const glm::mat4 moved = glm::translate(identity, glm::vec3(1, -2, 0.5f));
    const glm::mat4 turned = glm::rotate(moved, 0.9f, glm::normalize(glm::vec3(1, 1, 0)));
    const glm::mat4 scaled = glm::scale(turned, glm::vec3(2.0f));
    struct Case {
        const char* name;
        glm::vec3 tail;
        glm::mat4 frame;
        float roll;
    };
    const Case cases[] = {
        {"along +X", {3, 0, 0}, identity, 0.0f},
        {"along +Y", {0, 3, 0}, identity, 0.0f},
        {"along -X", {-3, 0, 0}, identity, 0.0f},
        {"along +Z", {0, 0, 3}, identity, 0.0f},
        {"along -Z", {0, 0, -2}, identity, 0.0f},
        {"nearly +Z", {1e-7f, 0, 3}, identity, 0.0f},
        {"nearly -Z", {0, -1e-6f, -3}, identity, 0.0f},
        {"along +Z rolled", {0, 0, 3}, identity, 1.2f},
        {"oblique", {1, 2, -2}, identity, 0.0f},
        {"oblique rolled", {1, 2, -2}, identity, -2.5f},
        {"under translation, along Z", {1, -2, 4}, moved, 0.0f},
        {"under rotation", {2, 2, 2}, turned, 0.3f},
        {"under rotation, along Z", {1, -2, -3}, turned, 0.0f},
        {"under uniform scale", {4, -1, 3}, scaled, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zolt::BoneTransform transform(c.tail, c.frame, c.roll);
        const glm::vec3 head = Origin(c.frame);
        const float length = glm::distance(head, c.tail);
        // One column is enough, as the frames scale uniformly or not at all.
        const float frame_scale = glm::length(glm::vec3(c.frame[0]));
        EXPECT_NEAR(transform.GetLength(), length, kTolerance);
        EXPECT_NEAR(glm::length(transform.GetRotation()), 1.0f, kTolerance);
        // Construction puts everything into rotation and length; position and scaling must stay at
        // their exact defaults.
        EXPECT_EQ(transform.GetPosition(), glm::vec3(0.0f));
        EXPECT_EQ(transform.GetScaling(), glm::vec3(1.0f));

        // The tail in skeleton coordinates: the parent frame applied to the local tail. Local lengths
        // are in parent-frame units, so a scaled frame stretches them.
        const glm::mat4 global_tail = c.frame * transform.GetTailMat4();
        // Under the scaled frame, head (1,-2,0.5) and tail (4,-1,3) differ by (3,1,2.5). Doubled,
        // that reaches (7,0,5.5), while GetLength still gives the undoubled 4.03.
        const glm::vec3 expected_tail = head + (c.tail - head) * frame_scale;
        ExpectVecNear(Origin(global_tail), expected_tail, 1e-4f);

        // Z axis: perpendicular to the bone, rolled about it from the construction's reference.
        const glm::vec3 x = glm::normalize(c.tail - head);
        glm::vec3 z0 = glm::normalize(glm::cross(x, glm::vec3(0, 0, 1)));
        // For a bone along ±Z the cross product is zero and normalizing it yields NaN. Crossing
        // with -Y then gives Z axis (1,0,0) for +Z and (-1,0,0) for -Z.
        if (std::isnan(z0.x)) {
            z0 = glm::normalize(glm::cross(x, glm::vec3(0, -1, 0)));
        }
        const glm::vec3 z = glm::vec3(glm::rotate(glm::mat4(1.0f), c.roll, x) * glm::vec4(z0, 0.0f));
        const glm::mat4 global_head = c.frame * transform.GetHeadMat4();
        ExpectVecNear(glm::normalize(glm::vec3(global_head[0])), x, 1e-4f);
        // Nearly ±Z tails use the Z fallback of an exact ±Z tail only when the cross product is zero.
        if (std::abs(x.x) + std::abs(x.y) == 0.0f || std::abs(x.x) + std::abs(x.y) > 1e-3f) {
            // Skipped for tails such as (1e-7,0,3), whose cross product is tiny but not zero, so
            // its direction hangs on rounding. Their X axis and tail position are still checked.
            ExpectVecNear(glm::normalize(glm::vec3(global_head[2])), z, 1e-4f);
        }
    }
}

TEST(BoneTransformTest, BuiltFromTailGivesDocumentedRotations)
{
    struct Case {
        glm::vec3 tail;
        glm::quat rotation;  // w, x, y, z
    };
    const Case cases[] = {
        {{3, 0, 0}, glm::quat(0.7071068f, 0.7071068f, 0.0f, 0.0f)},
        {{0, 3, 0}, glm::quat(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        const zolt::BoneTransform transform(c.tail, glm::mat4(1.0f), 0.0f);
        EXPECT_EQ(transform.GetLength(), 3.0f);
        for (int i = 0; i < 4; ++i) {
            // Components are compared with their signs, so -q would fail here even though it is
            // the same rotation.
            EXPECT_NEAR(transform.GetRotation()[i], c.rotation[i], kTolerance);
        }
    }
    const zolt::BoneTransform along_y({0, 3, 0}, glm::mat4(1.0f), 0.0f);
    ExpectVecNear(along_y.GetRotation() * glm::vec3(1, 0, 0), {0, 1, 0});
    ExpectVecNear(along_y.GetRotation() * glm::vec3(0, 0, 1), {1, 0, 0});
    const zolt::BoneTransform along_x({3, 0, 0}, glm::mat4(1.0f), 0.0f);
    EXPECT_EQ(Origin(along_x.GetTailMat4()), glm::vec3(3, 0, 0));
}

TEST(BoneTransformTest, TinyRollAndParentTranslationChangeNothing)
{
    const glm::vec3 tail(1.0f, 2.0f, -0.5f);
    const zolt::BoneTransform plain(tail, glm::mat4(1.0f), 0.0f);
    const zolt::BoneTransform tiny_roll(tail, glm::mat4(1.0f), 1e-8f);
    // Compared exactly: so small a roll may not disturb even the last digit.
    EXPECT_EQ(tiny_roll.GetRotation(), plain.GetRotation());
    EXPECT_EQ(tiny_roll.GetLength(), plain.GetLength());

    const glm::vec3 offset(4.0f, -3.0f, 2.0f);
    // Tail and parent move by the same offset, so the vector between them stays (1,2,-0.5). Adding
    // the offset may round, hence the tolerances.
    const zolt::BoneTransform shifted(tail + offset, glm::translate(glm::mat4(1.0f), offset), 0.0f);
    EXPECT_NEAR(shifted.GetLength(), plain.GetLength(), kTolerance);
    EXPECT_NEAR(std::abs(glm::dot(shifted.GetRotation(), plain.GetRotation())), 1.0f, kTolerance);
}

// gtest does not allow TEST and TEST_F in one suite, so the test that needs captured logs has a
// suite of its own.
class BoneTransformLogTest : public utils::testing::LogCaptureTest {};

// A tail on the head has no direction: logged, and the bone gets length 0 without rotation instead of NaNs.
TEST_F(BoneTransformLogTest, TailOnHeadIsRefused)
{
    const glm::mat4 frame = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    const zolt::BoneTransform transform(glm::vec3(1, 2, 3), frame, 0.0f);
    EXPECT_EQ(transform.GetLength(), 0.0f);
    EXPECT_EQ(transform.GetRotation(), glm::quat(1, 0, 0, 0));
    // With length 0 and no rotation the tail matrix equals the head matrix, here the identity.
    EXPECT_EQ(transform.GetTailMat4(), glm::mat4(1.0f));
    // Fatal on purpose, since the next lines index the first entry.
    ASSERT_EQ(Logs().size(), 1u);
    EXPECT_EQ(Logs()[0].type, utils::LogEntry::Error);
    EXPECT_EQ(Logs()[0].caller, "zolt::BoneTransform::BoneTransform");
}

// Every kind of change makes the next GetTailMat4 rebuild; Set alone leaves the tail cache as it was.
TEST(BoneTransformTest, TailMatrixFollowsChanges)
{
    struct Case {
        const char* name;
        void (*change)(zolt::BoneTransform&);
        bool rebuilds;
    };
    const Case cases[] = {
        {"SetLength", [](zolt::BoneTransform& t) { t.SetLength(2.5f); }, true},
        {"StretchLength", [](zolt::BoneTransform& t) { t.StretchLength(2.5f); }, true},
        {"SetPosition", [](zolt::BoneTransform& t) { t.SetPosition({0, 1, 0}); }, true},
        {"Rotate", [](zolt::BoneTransform& t) { t.Rotate(glm::angleAxis(1.0f, glm::vec3(0, 0, 1))); }, true},
        {"Set", [](zolt::BoneTransform& t) { t.Set(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::BoneTransform transform;
        // This call fills the cache; without it there would be no old matrix for a change to leave
        // behind.
        const glm::mat4 before = transform.GetTailMat4();
        c.change(transform);
        const glm::mat4 expected = transform.GetHeadMat4() *
                                   glm::translate(glm::mat4(1.0f), glm::vec3(transform.GetLength(), 0, 0));
        // After Set the head is at (0,0,7), yet the tail matrix still ends at (1,0,0), not
        // (1,0,7). Code that uses Set cannot count on a fresh tail matrix.
        EXPECT_EQ(transform.GetTailMat4(), c.rebuilds ? expected : before);
    }
}

TEST(BoneTransformTest, InterpolationBlendsLengthAndRebuildsTail)
{
    zolt::BoneTransform from;
    zolt::BoneTransform to;
    to.SetLength(3.0f);
    to.SetPosition({2, 0, 0});
    zolt::BoneTransform out;
    // The result is dropped on purpose: the call fills out's cache, so InterpolateTo has something
    // to invalidate.
    out.GetTailMat4();
    from.InterpolateTo(to, 0.5f, &out);
    EXPECT_EQ(out.GetLength(), 2.0f);
    // Halfway, the position is (1,0,0) and the length (1+3)/2 = 2, so the tail is at (3,0,0).
    EXPECT_EQ(Origin(out.GetTailMat4()), glm::vec3(3, 0, 0));
}

TEST(BoneTransformTest, RecordIsTransformRecordThenLength)
{
    zolt::BoneTransform transform;
    transform.SetPosition({0.1f, -2.0f, 1e-20f});
    // The constructor takes w first, but the record stores x, y, z, w, so 0.9 comes last of the
    // four. This quaternion is not of unit length, so normalizing it anywhere on the way would
    // change the bytes.
    transform.SetRotation(glm::quat(0.9f, -0.1f, 0.2f, -0.3f));
    transform.SetScaling({1.0f, 2.0f, -0.0f});
    transform.SetLength(7.25f);

    std::string expected;
    for (float v : {0.1f, -2.0f, 1e-20f, -0.1f, 0.2f, -0.3f, 0.9f, 1.0f, 2.0f, -0.0f, 7.25f}) {
        AppendFloat(expected, v);
    }
    std::ostringstream out;
    transform.SaveToStream(out);
    // Eleven floats of four bytes: position 3, rotation 4, scaling 3, length 1.
    ASSERT_EQ(out.str().size(), 44u);
    // Comparing bytes also catches a lost sign on -0.0, which compares equal to 0.0 as a number.
    EXPECT_EQ(out.str(), expected);

    zolt::BoneTransform loaded;
    // Fills the cache with the default tail, so the last check fails if loading does not make it
    // rebuild.
    loaded.GetTailMat4();
    std::istringstream in(out.str());
    loaded.LoadFromStream(in);
    std::ostringstream again;
    loaded.SaveToStream(again);
    EXPECT_EQ(again.str(), expected);
    EXPECT_EQ(loaded.GetTailMat4(), transform.GetTailMat4());
}

} // namespace
