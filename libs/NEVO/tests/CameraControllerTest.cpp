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
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            scenes.push_back(std::make_shared<draw::Scene>(i * 100, 0, 100, 100));
            cameras.push_back(std::make_shared<Camera>(scenes.back().get()));
            controller->AddScene(scenes.back(), cameras.back());
        }
    }

    void Drag(CEGUI::MouseButton button, unsigned keys, glm::vec2 from, glm::vec2 to)
    {
        controller->InjectMouseMove(from.x, from.y);
        controller->ActivateSceneUnderMouse(button, keys);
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
        CEGUI::MouseButton button;
        unsigned keys;
        Motion motion;
    };
    const Case cases[] = {
        {CEGUI::LeftButton, 1, Motion::Orbit},   {CEGUI::MiddleButton, 16, Motion::Pan},
        {CEGUI::LeftButton, 9, Motion::Roll},    {CEGUI::RightButton, 2, Motion::Dolly},
        {CEGUI::LeftButton, 5, Motion::None},    {CEGUI::RightButton, 10, Motion::None},
        {CEGUI::MiddleButton, 1, Motion::None},  {CEGUI::X1Button, 0, Motion::None},
    };
    for (const Case& c : cases) {
        controller->InjectMouseMove(150, 50);
        controller->ActivateSceneUnderMouse(c.button, c.keys);
        EXPECT_EQ(controller->GetMotion(), c.motion) << c.button << " " << c.keys;
        const auto ended = controller->DeactivateArea();
        EXPECT_EQ(ended.has_value(), c.motion != Motion::None);
        if (ended) {
            EXPECT_EQ(*ended, 1u);
        }
    }
}

TEST_F(CameraControllerTest, MotionsDriveOnlyTheViewUnderThePress)
{
    struct Case {
        CEGUI::MouseButton button;
        unsigned keys;
        const char* what;
    };
    const Case cases[] = {{CEGUI::LeftButton, 1, "orbit"},
                          {CEGUI::MiddleButton, 16, "pan"},
                          {CEGUI::LeftButton, 9, "roll"},
                          {CEGUI::RightButton, 2, "dolly"}};
    for (const Case& c : cases) {
        for (auto& camera : cameras) camera->Reset();
        Drag(c.button, c.keys, {230, 20}, {260, 45});
        const Camera::Pose moved = cameras[2]->GetPose(), still = cameras[1]->GetPose();
        EXPECT_NE(moved.position + moved.up, still.position + still.up) << c.what;
        EXPECT_EQ(cameras[0]->GetPosition(), cameras[1]->GetPosition()) << c.what;
        EXPECT_EQ(cameras[3]->GetPosition(), cameras[1]->GetPosition()) << c.what;
    }
}

TEST_F(CameraControllerTest, SecondButtonAndWheelDuringADragChangeNothing)
{
    controller->InjectMouseMove(50, 50);
    controller->ActivateSceneUnderMouse(CEGUI::LeftButton, 1);
    controller->ActivateSceneUnderMouse(CEGUI::RightButton, 3);
    EXPECT_EQ(controller->GetMotion(), Motion::Orbit);
    const glm::vec3 before = cameras[0]->GetPosition();
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
    EXPECT_EQ(cameras[0]->GetPosition(), before);
    EXPECT_EQ(controller->DeactivateArea(), std::optional<unsigned>(0u));
    EXPECT_FALSE(controller->DeactivateArea().has_value());
}

TEST_F(CameraControllerTest, WheelZoomsTheViewUnderTheMouseOnly)
{
    controller->InjectMouseMove(399.9, 99.9);
    EXPECT_EQ(controller->ZoomSceneUnderMouse(1.0f), std::optional<unsigned>(3u));
    EXPECT_NEAR(glm::distance(cameras[3]->GetPosition(), cameras[3]->GetTarget()), 0.9f * std::sqrt(12.0f), 1e-5f);
    EXPECT_NEAR(glm::distance(cameras[2]->GetPosition(), cameras[2]->GetTarget()), std::sqrt(12.0f), 1e-5f);
    controller->InjectMouseMove(400, 50);  // right edge belongs to no view
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
    // The press finds the view under the latest position.
    controller->InjectMouseMove(100, 10);
    controller->ActivateSceneUnderMouse(CEGUI::LeftButton, 1);
    EXPECT_EQ(controller->DeactivateArea(), std::optional<unsigned>(1u));
}

TEST_F(CameraControllerTest, SensitivityRoundTripsAndScalesTheOrbit)
{
    struct Case {
        float sensitivity, factor;
    };
    const Case cases[] = {{0.0f, 0.2f}, {0.5f, 0.99999994f}, {1.0f, 1.8f}};
    for (const Case& c : cases) {
        controller->SetMouseSensitivity(c.sensitivity);
        EXPECT_FLOAT_EQ(controller->GetCameraSensitivity(), c.sensitivity);
        cameras[0]->Reset();
        const glm::vec3 forward = cameras[0]->GetForward();
        Drag(CEGUI::LeftButton, 1, {50, 50}, {51, 50});  // one pixel of pure pan about up
        // The sine of a small angle reads it more precisely than the cosine.
        const float angle = std::asin(glm::length(glm::cross(forward, cameras[0]->GetForward())));
        EXPECT_NEAR(angle, 0.005f * c.factor, 2e-5f) << c.sensitivity;
    }
    CameraController fresh;
    EXPECT_FLOAT_EQ(fresh.GetCameraSensitivity(), 0.5f);
}

TEST_F(CameraControllerTest, GroupedViewsFollowEachOther)
{
    controller->SetCameraGroup({0, 1});
    Drag(CEGUI::LeftButton, 1, {150, 50}, {170, 40});
    EXPECT_EQ(cameras[0]->GetPosition(), cameras[1]->GetPosition());
    EXPECT_EQ(cameras[0]->GetUp(), cameras[1]->GetUp());
    EXPECT_EQ(cameras[0]->GetTarget(), cameras[1]->GetTarget());
    EXPECT_NE(cameras[2]->GetPosition(), cameras[1]->GetPosition());
    Drag(CEGUI::RightButton, 2, {50, 50}, {50, 10});
    EXPECT_EQ(cameras[1]->GetTarget(), cameras[0]->GetTarget());
    EXPECT_GT(link.redraws, 0);

    cameras[1]->Zoom(0.5f);
    controller->SetCameraGroup({});
    cameras[3]->SetTarget({0, 0, 1});
    controller->SetCameraGroup({3, 1});
    EXPECT_EQ(cameras[3]->GetPosition(), cameras[1]->GetPosition()) << "the smallest index leads";
    EXPECT_EQ(cameras[3]->GetTarget(), cameras[1]->GetTarget());

    controller->SetCameraGroup({2, 9});  // an index of no registered view is skipped
    controller->RemoveScenes(2);
    controller->InjectMouseMove(350, 50);
    EXPECT_FALSE(controller->ZoomSceneUnderMouse(1.0f).has_value());
}

}  // namespace
}  // namespace nevo
