// How a skeleton stands in the views, each scenario in a process of its own: at rest, following the
// host's pose in the views set to "Realtime" only, and playing its action by hand or by itself. The
// skeleton is found in the window by its pixels: the mean place of what differs from the background.

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/SteppedClock.h"
#include "ModuleFrameSupport.h"
#include "NEVO/modules/SkeletonGadget.h"
#include "NEVO/modules/SkeletonResource.h"
#include "SkeletonStateBytes.h"

namespace nevo::modules {
namespace {

using nevo::testing::SkeletonState;

// Two bones standing up from the origin, two units tall.
zolt::Skeleton Standing()
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    skeleton.AddBone("neck", "spine", glm::vec3(0.0f, 2.0f, 0.0f));
    return skeleton;
}

// Moves the root along +x by `speed` units per second, for `seconds`.
zolt::SkeletonAction Walk(float seconds, float speed)
{
    zolt::SkeletonAction action;
    action.name = "walk";
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(seconds, glm::vec3(seconds * speed, 0.0f, 0.0f));
    return action;
}

class SkeletonPosingFrameTest : public testing::ModuleFrameTest {
protected:
    // Frame times come from the test: the action plays exactly as far as the test steps the clock.
    testing::SteppedClock clock;

    // The posing option (and time) each view's skeleton gadget reads from its state file at start-up.
    void StoreState(int view, std::int32_t posing, float time = 0.0f)
    {
        SkeletonState stored;
        stored.posingOption = posing;
        stored.animationTime = time;
        test::WriteFileBytes(state.Path() + "SkeletonResourceState" + std::to_string(view) + ".bin", stored.Bytes());
    }

    // The mean place of the pixels that are not background in the view, from the view's top-left
    // corner, the separator lines at its edges left out; (-1, -1) when there are none.
    static glm::vec2 SkeletonPlace(const daxo::testing::WindowFrame& frame, int view, int views)
    {
        const int width = WIDTH / views;
        glm::vec2 sum(0.0f);
        int count = 0;
        for (int y = 2; y < HEIGHT - 2; ++y) {
            for (int x = 2; x < width - 2; ++x) {
                const testing::Rgb c = testing::At(frame, view * width + x, y);
                if (c.r + c.g + c.b > 30) {
                    sum += glm::vec2(static_cast<float>(x), static_cast<float>(y));
                    ++count;
                }
            }
        }
        return count == 0 ? glm::vec2(-1.0f) : sum / static_cast<float>(count);
    }
};

// Both views at rest show the skeleton in the same place; the host's pose moves it in the "Realtime"
// view only, and the view keeps following the host's next pose.
TEST_F(SkeletonPosingFrameTest, RealtimeFollowsTheHostsPoseInItsViewOnly)
{
    StoreState(0, SkeletonGadget::REALTIME);
    StoreState(1, SkeletonGadget::REST_POSE);
    ASSERT_NO_FATAL_FAILURE(Start({"SkeletonResource:walker"}, 2));
    const auto resource = AddSkeleton("walker", Standing());
    ASSERT_NE(resource, nullptr);

    const daxo::testing::WindowFrame rest = Frame();
    rest.SavePng("SkeletonPosing_rest.png");
    const glm::vec2 realtimeAtRest = SkeletonPlace(rest, 0, 2);
    const glm::vec2 restAtRest = SkeletonPlace(rest, 1, 2);
    ASSERT_GE(realtimeAtRest.x, 0.0f);
    ASSERT_GE(restAtRest.x, 0.0f);
    EXPECT_LT(glm::distance(realtimeAtRest, restAtRest), 0.5f);

    glm::vec2 previous = realtimeAtRest;
    for (float x : {0.25f, 0.5f}) {
        zolt::SkeletonPose pose = resource->GetRestPose();
        pose.root_transform.SetPosition(glm::vec3(x, 0.0f, 0.0f));
        resource->SetPose(pose);
        const daxo::testing::WindowFrame moved = Frame();
        moved.SavePng("SkeletonPosing_realtime_" + std::to_string(x) + ".png");
        const glm::vec2 realtime = SkeletonPlace(moved, 0, 2);
        EXPECT_GT(glm::distance(realtime, previous), 3.0f) << "root at x " << x;
        EXPECT_LT(glm::distance(SkeletonPlace(moved, 1, 2), restAtRest), 0.5f) << "root at x " << x;
        previous = realtime;
    }
}

// "Action Manual" shows the action at the stored time from the start and holds it; "Action Auto" plays
// it on by itself; the rest view stands still.
TEST_F(SkeletonPosingFrameTest, ActionManualHoldsItsTimeWhileActionAutoPlays)
{
    StoreState(0, SkeletonGadget::REST_POSE);
    StoreState(1, SkeletonGadget::ACTION_MANUAL, 3.0f);
    StoreState(2, SkeletonGadget::ACTION_AUTO);
    ASSERT_NO_FATAL_FAILURE(Start({"SkeletonResource:walker"}, 3));
    // A tenth of a unit per second: the manual view's skeleton stands 0.3 units off the rest view's.
    ASSERT_NE(AddSkeleton("walker", Standing(), Walk(100.0f, 0.1f)), nullptr);

    // No time passes on the clock during the first frames: the playing skeleton stands at the action's
    // start, where the root is at the rest pose's place. Views a third of the window wide begin at
    // fractions of a pixel, so the same pose lies up to a pixel apart in two views.
    const daxo::testing::WindowFrame first = Frame();
    first.SavePng("SkeletonPosing_action_first.png");
    const glm::vec2 rest = SkeletonPlace(first, 0, 3);
    const glm::vec2 manual = SkeletonPlace(first, 1, 3);
    const glm::vec2 autoStart = SkeletonPlace(first, 2, 3);
    ASSERT_GE(rest.x, 0.0f);
    EXPECT_GT(glm::distance(manual, rest), 3.0f);
    EXPECT_LT(glm::distance(autoStart, rest), 1.5f);

    // Three seconds on, the playing skeleton has walked as far as the manual one stands off, and stands
    // where it does; the others have not moved.
    clock.Step(3.0);
    const daxo::testing::WindowFrame later = Frame();
    later.SavePng("SkeletonPosing_action_later.png");
    EXPECT_LT(glm::distance(SkeletonPlace(later, 0, 3), rest), 0.5f);
    EXPECT_LT(glm::distance(SkeletonPlace(later, 1, 3), manual), 0.5f);
    EXPECT_LT(glm::distance(SkeletonPlace(later, 2, 3), manual), 1.5f);
}

}  // namespace
}  // namespace nevo::modules
