/*
 * Checks how the time of debug shapes and of a text message runs out, without drawing anything.
 * Show gives a shape its seconds and visibility; an Expire call stands for one frame, takes the
 * frame time off and returns true when something has just ended and a redraw is due. Expire looks
 * at the remaining time before it subtracts, so a time of exactly zero still lasts one more
 * update.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/internal/DebuggerState.h"

namespace nevo::internal {
namespace {

// Three shapes with styles only: expiry never touches the renderers.
DebuggerState MakeState()
{
    DebuggerState state;
    for (int i = 0; i < 3; ++i) {
        auto object = std::make_unique<DebugObject>();
        object->style = std::make_shared<draw::Style>();
        object->style->visible = false;
        state.objects.push_back(std::move(object));
    }
    return state;
}

TEST(DebuggerState, ShapeStaysForItsSecondsAndGoesAtTheNextUpdate)
{
    // Two seconds with frames of 0.5: shown after five updates, hidden by the sixth, which asks for a
    // redraw; later updates change nothing.
    DebuggerState state = MakeState();
    state.Show(DebuggerState::SPHERE, 2.0f, true);
    // The fifth update starts at 0.0, which is not yet below zero, so the sphere stays and its
    // time drops to -0.5. The sixth finds -0.5 and hides it without subtracting again.
    const std::vector<float> remaining = {1.5f, 1.0f, 0.5f, 0.0f, -0.5f};
    for (float left : remaining) {
        EXPECT_FALSE(state.Expire(0.5f));
        EXPECT_TRUE(state.objects[DebuggerState::SPHERE]->style->visible);
        EXPECT_FLOAT_EQ(state.objects[DebuggerState::SPHERE]->lifetime, left);
    }
    EXPECT_TRUE(state.Expire(0.5f));
    EXPECT_FALSE(state.objects[DebuggerState::SPHERE]->style->visible);
    EXPECT_FALSE(state.Expire(0.5f));
    EXPECT_FLOAT_EQ(state.objects[DebuggerState::SPHERE]->lifetime, -0.5f);
}

TEST(DebuggerState, NegativeTimeShowsUntilTheNextUpdate)
{
    DebuggerState state = MakeState();
    state.Show(DebuggerState::BOX, -1.0f, true);
    EXPECT_TRUE(state.objects[DebuggerState::BOX]->style->visible);
    // The time is below zero from the start, so even a frame of zero length ends it.
    EXPECT_TRUE(state.Expire(0.0f));
    EXPECT_FALSE(state.objects[DebuggerState::BOX]->style->visible);
}

TEST(DebuggerState, ANewCallWhileShownRestartsTheTime)
{
    DebuggerState state = MakeState();
    state.Show(DebuggerState::BOX, 0.5f, true);
    state.Expire(0.5f);
    state.Show(DebuggerState::BOX, 1.0f, true);
    // The second Show replaces the 0.0 left over with 1.0, so these updates leave 0.5, 0.0 and
    // -0.5. Without the restart the second of them would already hide the box.
    for (int update = 0; update < 3; ++update) {
        EXPECT_FALSE(state.Expire(0.5f)) << update;
    }
    EXPECT_TRUE(state.objects[DebuggerState::BOX]->style->visible);
    EXPECT_TRUE(state.Expire(0.5f));
}

TEST(DebuggerState, InvisibleShapeStillCountsDown)
{
    // A line set without lines shows nothing but runs its time like any other.
    DebuggerState state = MakeState();
    state.Show(DebuggerState::LINES, 0.5f, false);
    EXPECT_FALSE(state.Expire(0.5f));
    EXPECT_FLOAT_EQ(state.objects[DebuggerState::LINES]->lifetime, 0.0f);
    EXPECT_FALSE(state.objects[DebuggerState::LINES]->style->visible);
    EXPECT_FALSE(state.Expire(0.5f));
    // The end of the time is what is reported, not a change in visibility.
    EXPECT_TRUE(state.Expire(0.5f));
    EXPECT_FALSE(state.objects[DebuggerState::LINES]->active);
}

TEST(DebuggerState, MessageExpiresLikeTheShapesAndAsksForARedraw)
{
    DebuggerState state = MakeState();
    state.message = "hello";
    state.messageLifetime = 1.0f;
    EXPECT_FALSE(state.Expire(0.6f));
    // 1.0 falls to 0.4 and here to -0.2; the text outlives the update that crosses zero.
    EXPECT_FALSE(state.Expire(0.6f));
    EXPECT_EQ(state.message, "hello");
    EXPECT_TRUE(state.Expire(0.6f));
    EXPECT_TRUE(state.message.empty());
    EXPECT_FALSE(state.Expire(0.6f));
}

}  // namespace
}  // namespace nevo::internal
