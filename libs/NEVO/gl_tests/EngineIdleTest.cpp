// When the engine waits for events instead of polling: once nothing changes, never while something moves
// by itself (a skeleton's action, a camera animation or rotation), and no longer from the moment input
// arrives. The engine's clock is stepped by the test, in steps longer than the idle delay, so that only
// what the engine knows about the frame keeps it awake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/SteppedClock.h"
#include "GeneratedPanelProbe.h"
#include "NEVO/Camera.h"
#include "NEVO/GlobalResource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/modules/CameraAnimGadget.h"
#include "NEVO/modules/SkeletonGadget.h"
#include "NEVO/modules/SkeletonResource.h"
#include "QOR/WindowEventObserver.h"
#include "SkeletonStateBytes.h"
#include "StartedFrameworkTest.h"

namespace nevo::test {
namespace {

// Longer than the engine's idle delay.
constexpr double FRAME_STEP = 0.4;

class EngineIdleTest : public StartedFrameworkTest {
protected:
    static bool Idle() { return Engine::GetInstance()->IsIdle(); }

    // Steps the clock and runs frames until the engine is idle; false when it is not within a few frames.
    bool SettlesToIdle()
    {
        for (int frame = 0; frame < 5; ++frame) {
            clock.Step(FRAME_STEP);
            if (Idle()) return true;
            Update();
        }
        return Idle();
    }

    // The camera animator's gadget in view 0 with its panel, for its buttons.
    CEGUI::Window* AnimatorPanel()
    {
        if (!animatorPanel) {
            const ResourceId id =
                Engine::GetInstance()->GetResourceRegistry()->GetGlobalResourceId(GlobalResource::CameraAnimator);
            animator = std::dynamic_pointer_cast<modules::CameraAnimGadget>(Gadgets()->Create(id));
            animatorPanel = animator ? GeneratePanel(*animator) : nullptr;
        }
        return animatorPanel;
    }

    testing::SteppedClock clock;
    std::shared_ptr<modules::CameraAnimGadget> animator;
    CEGUI::Window* animatorPanel = nullptr;
    ResourceId walker;
};

TEST_F(EngineIdleTest, WaitsOnlyWhileNothingMovesByItself)
{
    ASSERT_TRUE(SettlesToIdle()) << "nothing changes: the engine waits";
    // Staying idle: nothing it draws or updates wakes it up.
    for (int frame = 0; frame < 3; ++frame) {
        Update();
        clock.Step(FRAME_STEP);
        EXPECT_TRUE(Idle()) << "idle frame " << frame;
    }

    struct Motion {
        const char* what;
        std::function<void()> start;
        std::function<bool()> running;
        std::function<void()> stop;
    };
    const Motion motions[] = {
        {"a skeleton playing its action",
         [&] {
             zolt::Skeleton skeleton;
             skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
             zolt::SkeletonAction action;
             action.name = "walk";
             action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
             action.root_position.AddKeyframe(2.0f, glm::vec3(1.0f, 0.0f, 0.0f));
             testing::SkeletonState playing;
             playing.posingOption = modules::SkeletonGadget::ACTION_AUTO;
             WriteFileBytes(StatePath("SkeletonResourceState0.bin"), playing.Bytes());
             const auto resource = modules::AddSkeleton("walker", skeleton, action);
             walker = resource->GetId();
             Gadgets()->Create(walker);
         },
         [&] { return Gadgets()->HasGadget(walker); },
         [&] { Gadgets()->Remove(walker); }},
        {"a camera animation playing in a loop",
         [&] {
             CEGUI::Window* panel = AnimatorPanel();
             ASSERT_NE(panel, nullptr);
             Camera& camera = *View()->GetCamera();
             for (const glm::vec3& position : {glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(5.0f, 0.0f, 0.0f)}) {
                 Camera::Pose pose;
                 pose.position = position;
                 pose.up = {0.0f, 1.0f, 0.0f};
                 camera.SetPose(pose);
                 ASSERT_TRUE(ClickButton(panel, "Add new keyframe"));
             }
             ASSERT_TRUE(SetCheckbox(panel, "Loop playback", true));
             ASSERT_TRUE(ClickButton(panel, "Play animation"));
         },
         [&] { return animator && animator->IsPlaying(); },
         [&] { ClickButton(AnimatorPanel(), "Stop animation"); }},
        {"the camera rotating around its target",
         [&] {
             CEGUI::Window* panel = AnimatorPanel();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(ClickButton(panel, "Rotate around"));
         },
         [&] { return animator && animator->IsRotating(); },
         [&] { ClickButton(AnimatorPanel(), "Stop animation"); }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.what);
        ASSERT_NO_FATAL_FAILURE(motion.start());
        for (int frame = 0; frame < 8; ++frame) {
            Update();
            ASSERT_TRUE(motion.running()) << "frame " << frame;
            clock.Step(FRAME_STEP);
            EXPECT_FALSE(Idle()) << "frame " << frame;
        }
        motion.stop();
        EXPECT_TRUE(SettlesToIdle()) << "once it stops, the engine waits again";
    }
}

TEST_F(EngineIdleTest, InputEndsTheWaitAtOnce)
{
    struct Input {
        const char* what;
        std::uint8_t group;
        std::function<void(qor::WindowEventObserver&)> event;
    };
    const Input inputs[] = {
        {"mouse motion", qor::WindowEventObserver::MouseEvents, [](qor::WindowEventObserver& o) { o.OnMouseMove(200, 150); }},
        {"a button press", qor::WindowEventObserver::MouseEvents, [](qor::WindowEventObserver& o) { o.OnMouseDown(0, 0); }},
        {"a button release", qor::WindowEventObserver::MouseEvents, [](qor::WindowEventObserver& o) { o.OnMouseUp(0, 0); }},
        {"the wheel", qor::WindowEventObserver::MouseEvents, [](qor::WindowEventObserver& o) { o.OnMouseWheel(0, 1); }},
        // A key no shortcut or view uses.
        {"a key", qor::WindowEventObserver::KeyEvents, [](qor::WindowEventObserver& o) { o.OnKeyDown(75, 0, false); }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        ASSERT_TRUE(SettlesToIdle());
        // The event as the window delivers it from inside the wait.
        window->EmitEvent(input.group, input.event);
        EXPECT_FALSE(Idle()) << "the next frame polls";
        // Later frames keep polling for the idle delay, then wait again.
        Update();
        EXPECT_FALSE(Idle());
        EXPECT_TRUE(SettlesToIdle());
    }
}

}  // namespace
}  // namespace nevo::test
