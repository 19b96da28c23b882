/*
 * Feeds mouse positions, presses and wheel steps to a controller of four views and checks which
 * camera moves and how far. A press takes the view under the last injected position, later moves
 * drive that view, and DeactivateArea ends the drag and names the view it belonged to. The tests
 * therefore inject a position before each press or wheel step. Grouped views are checked to share
 * one pose, whichever of them is dragged.
 */
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/Camera.h"
#include "NEVO/CameraController.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

using Motion = CameraController::Motion;

// Four side-by-side views of 100 x 100 pixels; the controller is declared last so it goes first, while
// the cameras that call it still exist.
class CameraControllerTest : public ::testing::Test {
protected:
    // View i starts at x = 100 * i, so a test picks a view by its x coordinate: 150 lies in view 1
    // and 230 in view 2.
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            scenes.push_back(std::make_shared<draw::Scene>(i * 100, 0, 100, 100));
            cameras.push_back(std::make_shared<Camera>(scenes.back().get()));
            controller->AddScene(scenes.back(), cameras.back());
        }
    }

    // One complete drag. The first move has to come before the press, because the press looks up
    // the view at the last known position; ending the drag lets the next call start from a clean
    // state.
    void Drag(MouseButton button, int mods, glm::vec2 from, glm::vec2 to)
    {
        controller->InjectMouseMove(from.x, from.y);
        controller->ActivateSceneUnderMouse(button, ModKeys(mods));
        controller->InjectMouseMove(to.x, to.y);
        controller->DeactivateArea();
    }

    testing::RecordingEngineLink link;
    std::vector<std::shared_ptr<draw::Scene>> scenes;
    std::vector<std::shared_ptr<Camera>> cameras;
    std::unique_ptr<CameraController> controller = std::make_unique<CameraController>();
};

TEST_F(CameraControllerTest, ButtonAndHeldKeysChooseTheMotion)
{
    struct Case {
        MouseButton button;
        int mods;
        bool otherButtonHeld;
        Motion motion;
    };
    const MouseButton extraButton = static_cast<MouseButton>(3);
    const Case cases[] = {
        {MouseButton::Left, 0, false, Motion::Orbit},
        {MouseButton::Middle, 0, false, Motion::Pan},
        {MouseButton::Left, ModKeys::Control, false, Motion::Roll},
        {MouseButton::Right, 0, false, Motion::Dolly},
        {MouseButton::Left, ModKeys::Shift, false, Motion::None},
        {MouseButton::Right, ModKeys::Control, false, Motion::None},
        {MouseButton::Left, ModKeys::Alt, false, Motion::None},
        {MouseButton::Middle, 0, true, Motion::None},
        {extraButton, 0, false, Motion::None},
    };
    for (const Case& c : cases) {
        // The point lies in view 1, which is the index expected from DeactivateArea below.
        controller->InjectMouseMove(150, 50);
        controller->ActivateSceneUnderMouse(c.button, ModKeys(c.mods), c.otherButtonHeld);
        EXPECT_EQ(controller->GetMotion(), c.motion)
            << static_cast<int>(c.button) << " " << c.mods << " " << c.otherButtonHeld;
        const auto ended = controller->DeactivateArea();
        // A press that starts no motion leaves nothing to end, so the result is empty instead of
        // an index.
        EXPECT_EQ(ended.has_value(), c.motion != Motion::None);
        if (ended) {
            EXPECT_EQ(*ended, 1u);
        }
    }
}

TEST_F(CameraControllerTest, MotionsDriveOnlyTheViewUnderThePress)
{
    struct Case {
        MouseButton button;
        int mods;
        const char* what;
    };
    const Case cases[] = {{MouseButton::Left, 0, "orbit"},
                          {MouseButton::Middle, 0, "pan"},
                          {MouseButton::Left, ModKeys::Control, "roll"},
                          {MouseButton::Right, 0, "dolly"}};
    for (const Case& c : cases) {
        // Resetting all cameras gives them the same pose, so a view that was not dragged can serve
        // as the reference for the others.
        for (auto& camera : cameras) camera->Reset();
        Drag(c.button, c.mods, {230, 20}, {260, 45});
        const Camera::Pose moved = cameras[2]->GetPose(), still = cameras[1]->GetPose();
        // A roll turns only the up vector and leaves the position alone, so the sum of both is
        // compared to catch all four motions with one check.
        EXPECT_NE(moved.position + moved.up, still.position + still.up) << c.what;
        EXPECT_EQ(cameras[0]->GetPosition(), cameras[1]->GetPosition()) << c.what;
        EXPECT_EQ(cameras[3]->GetPosition(), cameras[1]->GetPosition()) << c.what;
    }
}

TEST_F(CameraControllerTest, SecondButtonAndWheelDuringADragChangeNothing)
{
    controller->InjectMouseMove(50, 50);
    controller->ActivateSceneUnderMouse(MouseButton::Left, ModKeys());
    // The second press arrives while the left button is still held, and the running orbit must go
    // on.
    controller->ActivateSceneUnderMouse(MouseButton::Right, ModKeys(), true);
    EXPECT_EQ(controller->GetMotion(), Motion::Orbit);
    const glm::vec3 before = cameras[0]->GetPosition();
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
    EXPECT_EQ(cameras[0]->GetPosition(), before);
    // The first call ends the drag of view 0; the second finds no drag left.
    EXPECT_EQ(controller->DeactivateArea(), std::optional<unsigned>(0u));
    EXPECT_FALSE(controller->DeactivateArea().has_value());
}

TEST_F(CameraControllerTest, WheelZoomsTheViewUnderTheMouseOnly)
{
    controller->InjectMouseMove(399.9, 99.9);
    EXPECT_EQ(controller->ZoomSceneUnderMouse(1.0f), std::optional<unsigned>(3u));
    // A reset camera stands at (2, 2, 2) and looks at the origin, a distance of sqrt(12), about
    // 3.46. One wheel step takes off a tenth, leaving about 3.12.
    EXPECT_NEAR(glm::distance(cameras[3]->GetPosition(), cameras[3]->GetTarget()), 0.9f * std::sqrt(12.0f), 1e-5f);
    EXPECT_NEAR(glm::distance(cameras[2]->GetPosition(), cameras[2]->GetTarget()), std::sqrt(12.0f), 1e-5f);
    controller->InjectMouseMove(400, 50);  // right edge belongs to no view
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
    // The press finds the view under the latest position.
    controller->InjectMouseMove(100, 10);
    controller->ActivateSceneUnderMouse(MouseButton::Left, ModKeys());
    EXPECT_EQ(controller->DeactivateArea(), std::optional<unsigned>(1u));
}

TEST_F(CameraControllerTest, SensitivityRoundTripsAndScalesTheOrbit)
{
    struct Case {
        float sensitivity, factor;
    };
    // The factor scales the turn of 0.005 radians per pixel: 0.001 at the lowest sensitivity,
    // 0.005 in the middle and 0.009 at the highest. The middle factor is the float just below 1.
    const Case cases[] = {{0.0f, 0.2f}, {0.5f, 0.99999994f}, {1.0f, 1.8f}};
    for (const Case& c : cases) {
        controller->SetMouseSensitivity(c.sensitivity);
        EXPECT_FLOAT_EQ(controller->GetCameraSensitivity(), c.sensitivity);
        // Each case starts from the same pose, so the turn of the previous case does not add up.
        cameras[0]->Reset();
        const glm::vec3 forward = cameras[0]->GetForward();
        Drag(MouseButton::Left, 0, {50, 50}, {51, 50});  // one pixel of pure pan about up
        // The sine of a small angle reads it more precisely than the cosine.
        const float angle = std::asin(glm::length(glm::cross(forward, cameras[0]->GetForward())));
        EXPECT_NEAR(angle, 0.005f * c.factor, 2e-5f) << c.sensitivity;
    }
    // A new controller must report the middle sensitivity without any call to set it.
    CameraController fresh;
    EXPECT_FLOAT_EQ(fresh.GetCameraSensitivity(), 0.5f);
}

TEST_F(CameraControllerTest, GroupedViewsFollowEachOther)
{
    controller->SetCameraGroup({0, 1});
    // The press is in view 1, so view 0 has to follow. The drag further down starts in view 0 and
    // checks the other direction.
    Drag(MouseButton::Left, 0, {150, 50}, {170, 40});
    // Exact equality is meant: a grouped view takes over the pose itself, not a similar motion of
    // its own.
    EXPECT_EQ(cameras[0]->GetPosition(), cameras[1]->GetPosition());
    EXPECT_EQ(cameras[0]->GetUp(), cameras[1]->GetUp());
    EXPECT_EQ(cameras[0]->GetTarget(), cameras[1]->GetTarget());
    EXPECT_NE(cameras[2]->GetPosition(), cameras[1]->GetPosition());
    Drag(MouseButton::Right, 0, {50, 50}, {50, 10});
    EXPECT_EQ(cameras[1]->GetTarget(), cameras[0]->GetTarget());
    EXPECT_GT(link.redraws, 0);

    cameras[1]->Zoom(0.5f);
    // The group is dissolved first so that cameras 1 and 3 can differ before they are joined.
    // Otherwise the next check would hold without any alignment taking place.
    controller->SetCameraGroup({});
    cameras[3]->SetTarget({0, 0, 1});
    // Index 3 is named first, yet both views must end up with the pose of camera 1.
    controller->SetCameraGroup({3, 1});
    EXPECT_EQ(cameras[3]->GetPosition(), cameras[1]->GetPosition()) << "the smallest index leads";
    EXPECT_EQ(cameras[3]->GetTarget(), cameras[1]->GetTarget());

    controller->SetCameraGroup({2, 9});  // an index of no registered view is skipped
    controller->RemoveScenes(2);
    // This point was inside view 3 before the removal and now belongs to no view.
    controller->InjectMouseMove(350, 50);
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
}

}  // namespace
}  // namespace nevo
