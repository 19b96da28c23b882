/*
 * Checks the camera's pose, its view matrix, its change callbacks and its raw stream form. A
 * typical test calls one operation and compares axes, position and, through CountingCamera, the
 * number of notifications. StreamOf builds the stored form, position, backward and up as raw
 * floats, so the stream tests can feed in broken or extreme values. Forward is the negated
 * backward axis and right is the cross product of forward and up. Whatever a stream holds, the
 * view matrix has to stay usable.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/src/VisualCamera.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::ExpectNear;

constexpr float TOLERANCE = 1e-5f;


std::string StreamOf(const glm::vec3& position, const glm::vec3& backward, const glm::vec3& up)
{
    std::string bytes;
    for (const glm::vec3* v : {&position, &backward, &up}) {
        // Three vectors of 12 bytes give 36 in total; the cut-short case below counts on this
        // layout.
        bytes.append(reinterpret_cast<const char*>(v), sizeof(glm::vec3));
    }
    return bytes;
}

struct CountingCamera {
    VisualCamera camera;
    int notified = 0;
    CountingCamera()
    {
        // The callback keeps this, so the object must not be copied or moved: the copy's camera
        // would count into the first object.
        camera.SubscribeChange([this] { ++notified; });
    }
};

TEST(VisualCameraTest, DefaultCameraLooksAlongPositiveZ)
{
    VisualCamera camera;
    EXPECT_EQ(camera.GetPosition(), glm::vec3(0.0f));
    EXPECT_EQ(camera.GetForward(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera.GetRight(), glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera.GetUp(), glm::vec3(0.0f, 1.0f, 0.0f));
    // Rows of the view matrix: right, up, backward.
    const glm::mat4& view = camera.GetViewMatrix().mat;
    // glm indexes the column first, so view[0][0], view[1][0], view[2][0] together form a row.
    EXPECT_EQ(glm::vec3(view[0][0], view[1][0], view[2][0]), glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(glm::vec3(view[0][2], view[1][2], view[2][2]), glm::vec3(0.0f, 0.0f, -1.0f));
}

TEST(VisualCameraTest, TurnsFollowTheRightHandRule)
{
    const float quarter = glm::half_pi<float>();
    struct Case {
        const char* name;
        void (VisualCamera::*turn)(float);
        glm::vec3 forward;
        glm::vec3 up;
    };
    // Pan turns about up, tilt about right and roll about the backward axis. With right at -X, a
    // positive quarter tilt brings forward from +Z to +Y and up from +Y to -Z.
    const Case cases[] = {
        {"pan left", &VisualCamera::Pan, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"tilt up", &VisualCamera::Tilt, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {"roll left", &VisualCamera::Roll, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingCamera counted;
        (counted.camera.*c.turn)(quarter);
        ExpectNear(counted.camera.GetForward(), c.forward);
        ExpectNear(counted.camera.GetUp(), c.up);
        EXPECT_EQ(counted.camera.GetPosition(), glm::vec3(0.0f));
        EXPECT_EQ(counted.notified, 1);
    }
}

TEST(VisualCameraTest, TranslationsMoveAlongTheCameraAxes)
{
    struct Case {
        void (VisualCamera::*move)(float);
        glm::vec3 position;
    };
    // Crab goes along the camera's right axis, which is -X by default, so +2.5 gives x = -2.5.
    const Case cases[] = {
        {&VisualCamera::Dolly, {0.0f, 0.0f, 2.5f}},
        {&VisualCamera::Crab, {-2.5f, 0.0f, 0.0f}},
        {&VisualCamera::Boom, {0.0f, 2.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        VisualCamera camera;
        (camera.*c.move)(2.5f);
        EXPECT_EQ(camera.GetPosition(), c.position);
    }
    VisualCamera camera;
    // Move takes world axes: along the camera's right axis an x of 1 would have led to -1.
    camera.Move(glm::vec3(1.0f, 2.0f, 3.0f));
    camera.SetPosition(camera.GetPosition() + glm::vec3(1.0f));
    EXPECT_EQ(camera.GetPosition(), glm::vec3(2.0f, 3.0f, 4.0f));
    // The view translation is the eye expressed in the camera axes.
    EXPECT_EQ(camera.GetViewMatrix().inv[3], glm::vec4(2.0f, 3.0f, 4.0f, 1.0f));
}

TEST(VisualCameraTest, ResetAimsFromTwoTwoTwoAndRecomputesThreeTimes)
{
    CountingCamera counted;
    counted.camera.Reset();
    EXPECT_EQ(counted.camera.GetPosition(), glm::vec3(2.0f));
    ExpectNear(counted.camera.GetForward(), -glm::vec3(1.0f) / std::sqrt(3.0f));
    EXPECT_NEAR(glm::dot(counted.camera.GetUp(), counted.camera.GetForward()), 0.0f, TOLERANCE);
    // One Reset reaches a subscriber as three changes, so a callback must not take the first call
    // for the finished pose.
    EXPECT_EQ(counted.notified, 3);
}

TEST(VisualCameraTest, GuardsIgnoreDegenerateRequestsSilently)
{
    CountingCamera counted;
    VisualCamera& camera = counted.camera;
    camera.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::mat4 before = camera.GetViewMatrix().mat;
    // SetPosition has already notified, so the count is cleared before the guarded calls.
    counted.notified = 0;

    // The target equals the position, so there is no direction to look in.
    camera.LookAt(glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.AlignUpVector(glm::vec3(0.0f));
    camera.AlignUpVector(glm::vec3(0.0f, 0.0f, -3.0f));  // along the view axis
    camera.LookInDirection(glm::vec3(0.0f));
    EXPECT_EQ(camera.GetViewMatrix().mat, before);
    EXPECT_EQ(counted.notified, 0);
}

TEST(VisualCameraTest, AlignUpVectorTakesThePerpendicularPart)
{
    VisualCamera camera;
    // v is not normalised for the guard: a long v only a little off the axis would be ignored.
    camera.AlignUpVector(glm::vec3(2.0f, 0.0f, 0.5f));
    // Forward is +Z, so the 0.5 along it is taken off (2, 0, 0.5), and the remaining (2, 0, 0) is
    // normalised to (1, 0, 0).
    ExpectNear(camera.GetUp(), glm::vec3(1.0f, 0.0f, 0.0f));
    ExpectNear(camera.GetForward(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST(VisualCameraTest, LookAtReorthogonalisesTheUpHint)
{
    VisualCamera camera;
    // The view goes along -Z; taking the z part off the hint (0, 1, 1) leaves (0, 1, 0).
    camera.SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 1.0f));
    ExpectNear(camera.GetForward(), glm::vec3(0.0f, 0.0f, -1.0f));
    ExpectNear(camera.GetUp(), glm::vec3(0.0f, 1.0f, 0.0f));

    // An up hint along the new view axis still leaves a usable, perpendicular up axis.
    camera.SetPositionAndLookAt(glm::vec3(0.0f), glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    ExpectNear(camera.GetForward(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(glm::length(camera.GetUp()), 1.0f, TOLERANCE);
    EXPECT_NEAR(glm::dot(camera.GetUp(), camera.GetForward()), 0.0f, TOLERANCE);
}

TEST(VisualCameraTest, SetPositionAndLookAtAtTheTargetStillMovesTheView)
{
    CountingCamera counted;
    // LookAt alone ignores a target equal to the position and stays silent. Here the new position
    // still has to reach the view matrix, with one notification.
    counted.camera.SetPositionAndLookAt(glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(0, 1, 0));
    EXPECT_EQ(counted.camera.GetPosition(), glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(counted.camera.GetViewMatrix().inv[3], glm::vec4(3.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(counted.notified, 1);
}

TEST(VisualCameraTest, LookInDirectionTurnsAlongTheShortestArcForAnyLength)
{
    struct Case {
        const char* name;
        glm::vec3 direction;
        glm::vec3 forward;
        glm::vec3 up;
    };
    // For the half turn many arcs are equally short; the expected up stays +Y, so the turn has to
    // go about the up axis.
    const Case cases[] = {
        {"quarter turn, long vector", {5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"same direction", {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {"half turn", {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {"upwards", {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisualCamera camera;
        camera.LookInDirection(c.direction);
        ExpectNear(camera.GetForward(), c.forward);
        ExpectNear(camera.GetUp(), c.up);
    }
}

TEST(VisualCameraTest, CopyViewCopiesThePoseButNotTheSubscribers)
{
    CountingCamera source;
    source.camera.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    source.camera.Pan(0.3f);
    CountingCamera target;
    source.notified = 0;
    target.camera.CopyView(source.camera);
    EXPECT_EQ(target.camera.GetViewMatrix().mat, source.camera.GetViewMatrix().mat);
    EXPECT_EQ(target.camera.GetPosition(), source.camera.GetPosition());
    EXPECT_EQ(source.notified + target.notified, 0);
    target.camera.Dolly(1.0f);
    EXPECT_EQ(target.notified, 1);
    EXPECT_EQ(source.notified, 0);

    // Copy assignment brings the other camera's subscribers along.
    VisualCamera copy;
    // The copied callback still counts into source, so moving copy raises source.notified, and
    // source has to outlive such a copy.
    copy = source.camera;
    copy.Dolly(1.0f);
    EXPECT_EQ(source.notified, 1);
}

TEST(VisualCameraTest, StreamRoundTripIsBitExactAndNotifiesOnce)
{
    VisualCamera written;
    written.SetPositionAndLookAt(glm::vec3(1.5f, -2.0f, 7.0f), glm::vec3(0.3f, 0.1f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    written.Roll(0.2f);
    std::stringstream stream;
    written.WriteToStream(stream);
    EXPECT_EQ(stream.str(), StreamOf(written.GetPosition(), -written.GetForward(), written.GetUp()));

    CountingCamera read;
    read.camera.ReadFromStream(stream);
    // The whole TransMat is compared, inverse included, so reading has to arrive at the very same
    // bits; normalising the stored axes again could already change the last one.
    EXPECT_EQ(std::memcmp(&read.camera.GetViewMatrix(), &written.GetViewMatrix(), sizeof(glm_ext::TransMat<4>)), 0);
    EXPECT_EQ(read.notified, 1);
}

TEST(VisualCameraTest, StreamKeepsNonUnitAxesAsRead)
{
    VisualCamera camera;
    std::istringstream in(StreamOf(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -2.0f), glm::vec3(0.0f, 3.0f, 0.0f)));
    camera.ReadFromStream(in);
    EXPECT_EQ(camera.GetUp(), glm::vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(camera.GetForward(), glm::vec3(0.0f, 0.0f, 2.0f));
    // Right is the cross product without normalising: lengths 2 and 3 at right angles give 6. The
    // view matrix uses the directions alone, so it equals the default one.
    EXPECT_EQ(glm::length(camera.GetRight()), 6.0f);
    EXPECT_EQ(camera.GetViewMatrix().mat, VisualCamera().GetViewMatrix().mat);
}

TEST(VisualCameraTest, StreamThatCannotDefineAViewKeepsThePreviousAxes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        glm::vec3 position;
        bool axes_kept;
    };
    // The old axes stay when backward and up are parallel, zero, not a number or incomplete. The
    // position is judged on its own: (nan, 1, 1) leaves (9, 9, 9) while the axes beside it are
    // taken. Cut to 20 bytes, the stream holds the 12 of the position and 8 of backward, so the
    // position is taken and the axes are not.
    const Case cases[] = {
        {"zero backward", StreamOf({1, 1, 1}, {0, 0, 0}, {0, 1, 0}), {1, 1, 1}, true},
        {"parallel axes", StreamOf({1, 1, 1}, {0, 2, 0}, {0, 1, 0}), {1, 1, 1}, true},
        {"not a number", StreamOf({1, 1, 1}, {nan, 0, 1}, {0, 1, 0}), {1, 1, 1}, true},
        {"position not a number", StreamOf({nan, 1, 1}, {0, 0, -1}, {0, 1, 0}), {9, 9, 9}, false},
        {"cut short", StreamOf({1, 1, 1}, {1, 0, 0}, {0, 1, 0}).substr(0, 20), {1, 1, 1}, true},
        {"empty", "", {9, 9, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingCamera counted;
        counted.camera.SetPosition(glm::vec3(9.0f));
        // The turn makes the old axes differ from the default, so kept axes cannot be mistaken for
        // reset ones.
        counted.camera.Pan(0.5f);
        const glm::vec3 forward = counted.camera.GetForward();
        const glm::vec3 up = counted.camera.GetUp();
        counted.notified = 0;
        std::istringstream in(c.bytes);
        counted.camera.ReadFromStream(in);
        EXPECT_EQ(counted.camera.GetPosition(), c.position);
        EXPECT_EQ(counted.camera.GetForward(), c.axes_kept ? forward : glm::vec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(counted.camera.GetUp(), c.axes_kept ? up : glm::vec3(0.0f, 1.0f, 0.0f));
        // One notification comes even from the empty stream, which changes nothing.
        EXPECT_EQ(counted.notified, 1);
        const glm::mat4& view = counted.camera.GetViewMatrix().mat;
        EXPECT_FALSE(std::isnan(view[0][0]) || std::isnan(view[3][2]));
    }
}

// Finite but huge values in a stored camera: the view matrix stays finite. Axes count by their
// direction; a position no finite view can look from is not taken.
TEST(VisualCameraTest, StreamWithHugeValuesGivesAFiniteView)
{
    // Close to the largest float, about 3.4e38: its square overflows to infinity, so a plain
    // length computation would spoil the axes.
    const float huge = 3e38f;
    struct Case {
        const char* name;
        std::string bytes;
        glm::vec3 position;
        glm::vec3 forward;
    };
    const Case cases[] = {
        {"huge backward", StreamOf({1, 1, 1}, {0, 0, huge}, {0, 1, 0}), {1, 1, 1}, {0, 0, -1}},
        {"huge up", StreamOf({1, 1, 1}, {0, 0, 1}, {0, huge, 0}), {1, 1, 1}, {0, 0, -1}},
        {"huge diagonal axes", StreamOf({1, 1, 1}, {huge, huge, 0}, {-huge, huge, huge}), {1, 1, 1},
         -glm::normalize(glm::vec3(1, 1, 0))},
        {"huge position", StreamOf({huge, -huge, huge}, {0, 0, 1}, {0, 1, 0}), {9, 9, 9}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisualCamera camera;
        camera.SetPosition(glm::vec3(9.0f));
        std::istringstream in(c.bytes);
        camera.ReadFromStream(in);
        EXPECT_EQ(camera.GetPosition(), c.position);
        // glm::normalize squares the components itself, so the huge backward cases pass only if
        // GetForward returns an axis already scaled down.
        ExpectNear(glm::normalize(camera.GetForward()), c.forward, TOLERANCE);
        const glm::mat4& view = camera.GetViewMatrix().mat;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) EXPECT_TRUE(std::isfinite(view[column][row]));
        }
    }
}

TEST(VisualCameraTest, SubscriberMaySubscribeFromInsideItsCall)
{
    VisualCamera camera;
    int inner_calls = 0;
    int outer_calls = 0;
    // The list of subscribers grows while a notification is running. An entry added then is first
    // called by the next change: after two Dolly calls outer has run twice and inner once, though
    // two inner entries exist by that time.
    camera.SubscribeChange([&] {
        ++outer_calls;
        camera.SubscribeChange([&inner_calls] { ++inner_calls; });
    });
    camera.SubscribeChange(std::function<void()>());  // an empty entry is skipped
    camera.Dolly(1.0f);
    EXPECT_EQ(outer_calls, 1);
    EXPECT_EQ(inner_calls, 0);
    camera.Dolly(1.0f);
    EXPECT_EQ(outer_calls, 2);
    EXPECT_EQ(inner_calls, 1);
}

}  // namespace
}  // namespace nevo::draw
