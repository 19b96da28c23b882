/*
 * Drives the camera controller with scripted mouse, key and frame events and checks the resulting
 * poses, points of interest and change notifications. A Rig holds scenes side by side, the
 * controller and the list of notified scene indices, and Run feeds in the events in order. The
 * controller remembers the former cursor position, the drag and the held keys between events, so
 * the order of a script matters. A press picks the view under the former position, which is why
 * many scripts move twice to the same point first. Other tests call the setters directly.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/VisualCameraController.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::ExpectNear;

// The first three are button numbers, SHIFT and CONTROL go in as the modifier argument of a press,
// and the key values are the ASCII codes of the capital letters.
constexpr int LEFT = 0;
constexpr int RIGHT = 1;
constexpr int MIDDLE = 2;
constexpr int SHIFT = 1;
constexpr int CONTROL = 2;
constexpr int KEY_Q = 81;
constexpr int KEY_S = 83;
constexpr int KEY_W = 87;

// What a and b mean depends on kind: a position for MOVE, button and modifiers for DOWN, a button
// for UP, a key for KEY_DOWN and KEY_UP, seconds for FRAME. WHEEL puts its amount in b. A double
// holds these small integers exactly, so Run can cast them back.
struct Event {
    enum Kind { MOVE, DOWN, UP, WHEEL, KEY_DOWN, KEY_UP, FRAME } kind;
    double a = 0.0;
    double b = 0.0;
};

Event Move(double x, double y) { return {Event::MOVE, x, y}; }
Event Down(int button, int mods = 0) { return {Event::DOWN, double(button), double(mods)}; }
Event Up(int button) { return {Event::UP, double(button), 0.0}; }
Event Wheel(double y) { return {Event::WHEEL, 0.0, y}; }
Event Press(int key) { return {Event::KEY_DOWN, double(key), 0.0}; }
Event Release(int key) { return {Event::KEY_UP, double(key), 0.0}; }
Event Frame(double dt) { return {Event::FRAME, dt, 0.0}; }


const glm::vec3 START{0.0f, 0.0f, -5.0f};

// Scene 0 fills (0, 0)-(100, 100) of the window, scene 1 (100, 0)-(200, 100); every camera stands five
// units behind the origin looking along +Z (camera right is -X, up +Y).
struct Rig {
    explicit Rig(int scene_count = 2)
    {
        for (int i = 0; i < scene_count; ++i) {
            auto scene = std::make_shared<Scene>(100 * i, 0, 100, 100);
            scene->GetCamera()->SetPositionAndLookAt(START, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
            scenes.push_back(scene);
        }
        controller.SetScenes(scenes);
        // The callback keeps this, so a Rig must stay where it was built; a copy would still
        // report to the first one's list.
        controller.SubscribeEventCameraChanged([this](unsigned int index) { notified.push_back(index); });
    }

    void Run(const std::vector<Event>& events)
    {
        qor::WindowEventObserver& window = controller;
        for (const Event& e : events) {
            switch (e.kind) {
            case Event::MOVE: window.OnMouseMove(e.a, e.b); break;
            case Event::DOWN: window.OnMouseDown(int(e.a), int(e.b)); break;
            case Event::UP: window.OnMouseUp(int(e.a), 0); break;
            case Event::WHEEL: window.OnMouseWheel(e.a, e.b); break;
            case Event::KEY_DOWN: window.OnKeyDown(int(e.a), 0, false); break;
            case Event::KEY_UP: window.OnKeyUp(int(e.a), 0); break;
            case Event::FRAME: controller.Update(e.a); break;
            }
        }
    }

    VisualCamera& Camera(unsigned int index) { return *scenes[index]->GetCamera(); }

    VisualCameraController controller;
    std::vector<std::shared_ptr<Scene>> scenes;
    std::vector<unsigned int> notified;
};

TEST(VisualCameraControllerTest, EventScriptsGiveTheirPosesAndNotifications)
{
    // Ten pixels of drag turn by 0.05 radians at the default sensitivity.
    const float s = std::sin(0.05f);
    const float c = std::cos(0.05f);
    // Ten of the view's 100 pixels cover a tenth of its height at the point of interest, 2 *
    // tan(pi/8) * 5, so the shift is about 0.414 and the point follows the cursor.
    const float shift = 0.2f * std::tan(glm::pi<float>() / 8.0f) * 5.0f;
    const glm::vec3 Y(0.0f, 1.0f, 0.0f);
    const glm::vec3 Z(0.0f, 0.0f, 1.0f);
    const glm::vec3 O(0.0f);
    // The second move makes the former cursor position equal to the present one, so a press finds
    // scene 0 there. With a single move to (150, 50), as one case below has it, the press still
    // picks scene 0 although the cursor is over scene 1.
    const std::vector<Event> hover = {Move(50, 50), Move(50, 50)};
    const auto with_hover = [&hover](std::vector<Event> tail) {
        std::vector<Event> events = hover;
        events.insert(events.end(), tail.begin(), tail.end());
        return events;
    };
    struct Case {
        const char* name;
        CameraMode mode;
        std::vector<Event> events;
        unsigned int scene;
        glm::vec3 position, forward, up, poi;
        std::vector<unsigned int> notified;
    };
    // In the roll cases the cursor goes from right of the centre (50, 50) to below it, a quarter
    // turn, so up goes from +Y to +X. The right drag covers 20 pixels at 0.001 each, 0.02 in all.
    // Of the wheel amount the sign counts: 1 and -3 both step 0.5, a tenth of 5. W moves 0.05
    // units a second, and needs both free mode and a running drag. A drag notifies once, even when
    // nothing moved.
    const Case cases[] = {
        {"left drag orbits the point of interest", CAMERA_MODE_ORBIT,
         with_hover({Down(LEFT), Move(60, 50), Up(LEFT)}), 0, {5 * s, 0, -5 * c}, {-s, 0, c}, Y, O, {0}},
        {"left drag in free mode turns in place", CAMERA_MODE_FREE,
         with_hover({Down(LEFT), Move(60, 50), Up(LEFT)}), 0, START, {-s, 0, c}, Y, O, {0}},
        {"control-left drag rolls", CAMERA_MODE_ORBIT,
         {Move(90, 50), Move(90, 50), Down(LEFT, CONTROL), Move(50, 90), Up(LEFT)}, 0, START, Z, {1, 0, 0}, O, {0}},
        {"roll does nothing with up held", CAMERA_MODE_ORBIT_POS_Y,
         {Move(90, 50), Move(90, 50), Down(LEFT, CONTROL), Move(50, 90), Up(LEFT)}, 0, START, Z, Y, O, {0}},
        {"right drag dollies camera and point together", CAMERA_MODE_ORBIT,
         with_hover({Down(RIGHT), Move(50, 30), Up(RIGHT)}), 0, {0, 0, -4.98f}, Z, Y, {0, 0, 0.02f}, {0}},
        {"middle drag in a view away from the corner", CAMERA_MODE_ORBIT,
         {Move(150, 50), Move(150, 50), Down(MIDDLE), Move(160, 50), Up(MIDDLE)}, 1, {shift, 0, -5}, Z, Y,
         {shift, 0, 0}, {1}},
        {"shift-left starts nothing", CAMERA_MODE_ORBIT,
         with_hover({Down(LEFT, SHIFT), Move(80, 80), Up(LEFT)}), 0, START, Z, Y, O, {}},
        {"press over no view starts nothing", CAMERA_MODE_ORBIT,
         {Move(250, 50), Move(250, 50), Down(LEFT), Move(10, 10), Up(LEFT)}, 0, START, Z, Y, O, {}},
        {"press picks the view under the previous cursor position", CAMERA_MODE_ORBIT,
         {Move(150, 50), Down(LEFT), Move(160, 50), Up(LEFT)}, 0, {5 * s, 0, -5 * c}, {-s, 0, c}, Y, O, {0}},
        {"second press is ignored and any release ends the drag", CAMERA_MODE_ORBIT,
         with_hover({Down(LEFT), Down(RIGHT), Move(60, 50), Up(RIGHT), Move(70, 50)}), 0, {5 * s, 0, -5 * c},
         {-s, 0, c}, Y, O, {0}},
        {"wheel forward steps a tenth closer", CAMERA_MODE_ORBIT, with_hover({Wheel(1)}), 0, {0, 0, -4.5f}, Z, Y,
         O, {0}},
        {"wheel back steps a tenth away", CAMERA_MODE_ORBIT, with_hover({Wheel(-3)}), 0, {0, 0, -5.5f}, Z, Y, O,
         {0}},
        {"wheel in free mode moves nothing but notifies", CAMERA_MODE_FREE, with_hover({Wheel(1)}), 0, START, Z,
         Y, O, {0}},
        {"wheel during a drag is ignored", CAMERA_MODE_ORBIT, with_hover({Down(LEFT), Wheel(1), Up(LEFT)}), 0,
         START, Z, Y, O, {0}},
        {"W held for a second of a free drag", CAMERA_MODE_FREE,
         with_hover({Press(KEY_W), Down(LEFT), Frame(0.25), Frame(0.75), Up(LEFT)}), 0, {0, 0, -4.95f}, Z, Y,
         {0, 0, 0.05f}, {0}},
        {"keys do nothing in orbit mode", CAMERA_MODE_ORBIT,
         with_hover({Press(KEY_W), Down(LEFT), Frame(1.0), Up(LEFT)}), 0, START, Z, Y, O, {0}},
        {"keys do nothing without a drag", CAMERA_MODE_FREE, with_hover({Press(KEY_W), Frame(1.0)}), 0, START, Z,
         Y, O, {}},
        {"W and S cancel", CAMERA_MODE_FREE,
         with_hover({Press(KEY_W), Press(KEY_S), Down(LEFT), Frame(1.0), Up(LEFT)}), 0, START, Z, Y, O, {0}},
        {"a released key stops acting", CAMERA_MODE_FREE,
         with_hover({Press(KEY_W), Release(KEY_W), Down(LEFT), Frame(1.0), Up(LEFT)}), 0, START, Z, Y, O, {0}},
        {"Q rolls 0.4 radians per second", CAMERA_MODE_FREE,
         with_hover({Press(KEY_Q), Down(LEFT), Frame(1.0), Up(LEFT)}), 0, START, Z,
         {std::sin(0.4f), std::cos(0.4f), 0}, O, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The mode has to be set before the events, since it decides what a drag, a wheel step or
        // a key does.
        rig.controller.SetCameraMode(c.scene, c.mode);
        rig.Run(c.events);
        const VisualCamera& camera = rig.Camera(c.scene);
        ExpectNear(camera.GetPosition(), c.position);
        ExpectNear(camera.GetForward(), c.forward);
        ExpectNear(camera.GetUp(), c.up);
        ExpectNear(rig.controller.GetCameraPoi(c.scene), c.poi);
        EXPECT_EQ(rig.notified, c.notified);
        // The other view never moves.
        EXPECT_EQ(rig.Camera(1 - c.scene).GetPosition(), START);
        EXPECT_EQ(rig.Camera(1 - c.scene).GetForward(), Z);
    }
}

TEST(VisualCameraControllerTest, WheelNeverComesCloserThanTwoTenThousandths)
{
    Rig rig;
    rig.Run({Move(50, 50), Move(50, 50)});
    // If each step takes a tenth of the remaining distance, 5 * 0.9^97 is the first value below
    // 0.0002, so 200 steps reach the limit and then keep pressing against it.
    for (int i = 0; i < 200; ++i) {
        rig.Run({Wheel(1)});
        ASSERT_GE(glm::distance(rig.Camera(0).GetPosition(), glm::vec3(0.0f)), 0.0002f - 1e-6f) << i;
    }
    EXPECT_NEAR(glm::distance(rig.Camera(0).GetPosition(), glm::vec3(0.0f)), 0.0002f, 1e-6f);

    // A camera nearer than that steps back out.
    Rig near;
    // In orbit mode the setter keeps the camera's distance to the new point, here 0.0001, so the
    // camera stays at START and begins inside the limit.
    near.controller.SetCameraPoi(0, START + glm::vec3(0.0f, 0.0f, 0.0001f));
    near.Run({Move(50, 50), Move(50, 50), Wheel(1)});
    EXPECT_NEAR(glm::distance(near.Camera(0).GetPosition(), near.controller.GetCameraPoi(0)), 0.0002f, 1e-6f);
    EXPECT_EQ(near.notified, (std::vector<unsigned int>{0}));
}

TEST(VisualCameraControllerTest, ModeChangesMoveThePointOfInterestAndHoldUp)
{
    Rig rig;
    EXPECT_EQ(rig.controller.GetCameraMode(0), CAMERA_MODE_ORBIT);
    rig.controller.SetCameraMode(0, CAMERA_MODE_FREE);
    rig.controller.SetCameraPoi(0, glm::vec3(3.0f));  // free mode: only stored
    EXPECT_EQ(rig.Camera(0).GetPosition(), START);
    rig.controller.SetCameraMode(0, CAMERA_MODE_ORBIT);
    // Going from free to orbit puts the point 0.1 ahead of the camera, at (0, 0, -4.9); the (3, 3,
    // 3) stored in free mode is dropped.
    ExpectNear(rig.controller.GetCameraPoi(0), START + glm::vec3(0.0f, 0.0f, 0.1f));
    rig.controller.SetCameraMode(0, CAMERA_MODE_ORBIT);
    ExpectNear(rig.controller.GetCameraPoi(0), START + glm::vec3(0.0f, 0.0f, 0.1f));

    // Looking along +X, holding -Z turns up to -Z without moving the camera.
    rig.Camera(1).SetPositionAndLookAt(glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    rig.controller.SetCameraMode(1, CAMERA_MODE_ORBIT_NEG_Z);
    ExpectNear(rig.Camera(1).GetUp(), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(rig.Camera(1).GetPosition(), glm::vec3(-5.0f, 0.0f, 0.0f));
    // Neither the mode changes nor the turned up axis are reported to the subscriber.
    EXPECT_TRUE(rig.notified.empty());
}

TEST(VisualCameraControllerTest, PointOfInterestInOrbitKeepsDirectionAndDistance)
{
    Rig rig;
    const glm::vec3 target(1.0f, 0.0f, 0.0f);
    rig.controller.SetCameraPoi(0, target);
    // The kept distance runs from the old camera position to the new point: (0, 0, -5) to (1, 0,
    // 0) is sqrt(1 + 25). The forward axis stays, and the camera is set back along it from the
    // target.
    const float distance = std::sqrt(26.0f);
    ExpectNear(rig.Camera(0).GetPosition(), target - glm::vec3(0.0f, 0.0f, distance));
    ExpectNear(rig.Camera(0).GetForward(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(rig.notified.empty());
}

TEST(VisualCameraControllerTest, OutOfRangeIndicesAreNeutral)
{
    Rig rig;
    rig.controller.SetCameraMode(5, CAMERA_MODE_FREE);
    // There is no scene 5, so the point set here is dropped and reads back as zero, while scene 1
    // keeps its mode.
    rig.controller.SetCameraPoi(5, glm::vec3(1.0f));
    EXPECT_EQ(rig.controller.GetCameraMode(5), CAMERA_MODE_FREE);
    EXPECT_EQ(rig.controller.GetCameraPoi(5), glm::vec3(0.0f));
    EXPECT_EQ(rig.controller.GetCameraMode(1), CAMERA_MODE_ORBIT);
}

TEST(VisualCameraControllerTest, GroupFollowsTheMovedCameraAndSkipsMissingScenes)
{
    Rig rig(4);
    // Index 9 has no scene. The set keeps it as given, and copying the view to the group passes
    // over it.
    rig.controller.SetCameraGroup({0, 1, 2, 9});
    EXPECT_EQ(rig.controller.GetCameraGroup(), (std::set<unsigned int>{0, 1, 2, 9}));
    int scene0_notes = 0;
    rig.Camera(0).SubscribeChange([&scene0_notes] { ++scene0_notes; });

    rig.Run({Move(150, 50), Move(150, 50), Down(LEFT), Move(160, 50)});
    // The followers must hold the dragged camera's view matrix exactly, not within a tolerance.
    for (unsigned int member : {0u, 2u}) {
        EXPECT_EQ(rig.Camera(member).GetViewMatrix().mat, rig.Camera(1).GetViewMatrix().mat) << member;
    }
    EXPECT_EQ(rig.Camera(3).GetPosition(), START);
    // A follower's own subscribers are not told that its view was replaced.
    EXPECT_EQ(scene0_notes, 0);
    // Keys reach the group only with the next cursor event of the drag.
    rig.controller.SetCameraMode(1, CAMERA_MODE_FREE);
    rig.Run({Press(KEY_W), Frame(1.0)});
    EXPECT_NE(rig.Camera(0).GetPosition(), rig.Camera(1).GetPosition());
    // The cursor stays at (160, 50), yet the event alone is enough to copy the pose to the group.
    rig.Run({Move(160, 50), Up(LEFT)});
    EXPECT_EQ(rig.Camera(0).GetPosition(), rig.Camera(1).GetPosition());
    EXPECT_EQ(rig.notified, (std::vector<unsigned int>{1}));

    // A drag outside the group copies nothing.
    const glm::mat4 grouped = rig.Camera(0).GetViewMatrix().mat;
    // Scene 3, at x 300 to 400, is no member, so this drag turns its own camera and leaves the
    // group's view untouched.
    rig.Run({Release(KEY_W), Move(350, 50), Move(350, 50), Down(LEFT), Move(360, 50), Up(LEFT)});
    EXPECT_EQ(rig.Camera(0).GetViewMatrix().mat, grouped);
    EXPECT_NE(rig.Camera(3).GetPosition(), START);
}

TEST(VisualCameraControllerTest, SensitivityScalesTheRotateDrag)
{
    Rig rig;
    EXPECT_FLOAT_EQ(rig.controller.GetCameraSensitivity(), 0.5f);
    // The angle is not proportional to the sensitivity: ten pixels give 0.05 radians at 0.5 but
    // 0.09 at 1.0.
    rig.controller.SetCameraSensitivity(1.0f);
    EXPECT_FLOAT_EQ(rig.controller.GetCameraSensitivity(), 1.0f);
    rig.controller.SetCameraMode(0, CAMERA_MODE_FREE);
    rig.Run({Move(50, 50), Move(50, 50), Down(LEFT), Move(40, 50), Up(LEFT)});
    // Ten pixels to the left pan the view 0.09 radians to the left (towards +X).
    ExpectNear(rig.Camera(0).GetForward(), glm::vec3(std::sin(0.09f), 0.0f, std::cos(0.09f)));
}

TEST(VisualCameraControllerTest, ScenesAppendAndAnEmptySceneIsRefused)
{
    Rig rig;
    utils::testing::ScopedLogCapture log;
    rig.controller.AddScene(nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].type, ulog::Type::Error);
    EXPECT_EQ(log.Messages()[0].caller, "nevo::draw::VisualCameraController::AddScene");

    auto third = std::make_shared<Scene>(200, 0, 100, 100);
    auto fourth = std::make_shared<Scene>(300, 0, 100, 100);
    // SetScenes adds to the two scenes of the Rig instead of replacing them, so these become
    // indices 2 and 3.
    rig.controller.SetScenes({third, fourth});
    rig.controller.SetCameraMode(3, CAMERA_MODE_FREE);
    EXPECT_EQ(rig.controller.GetCameraMode(3), CAMERA_MODE_FREE);
    EXPECT_EQ(rig.controller.GetCameraMode(2), CAMERA_MODE_ORBIT);
    // The refused scene took no index: the wheel over (350, 50) reaches index 3.
    rig.Run({Move(350, 50), Move(350, 50), Wheel(1)});
    // Scene 3 is in free mode, so the wheel moves nothing there but still notifies.
    EXPECT_EQ(rig.notified, (std::vector<unsigned int>{3}));
}

TEST(VisualCameraControllerTest, ScenesAddedDuringADragKeepTheDragOnItsScene)
{
    Rig rig;
    rig.controller.SubscribeEventCameraChanged(std::function<void(unsigned int)>());  // skipped when notifying
    rig.Run({Move(50, 50), Move(50, 50), Down(RIGHT)});
    // So many additions make a growing container move its elements, and a drag that kept an
    // address into one would break. The scenes lie at x = 1000, away from the cursor.
    for (int i = 0; i < 64; ++i) {
        rig.controller.AddScene(std::make_shared<Scene>(1000, 0, 10, 10));
    }
    rig.Run({Move(50, 30), Up(RIGHT)});
    ExpectNear(rig.Camera(0).GetPosition(), glm::vec3(0.0f, 0.0f, -4.98f));
    EXPECT_EQ(rig.notified, (std::vector<unsigned int>{0}));
}

// Overrides the notification without calling the base version, so indices land in seen and the
// subscribers are not reached.
class CountingController : public VisualCameraController {
public:
    std::vector<unsigned int> seen;

protected:
    void NotifyOnCameraChange(unsigned int index) override { seen.push_back(index); }
};

TEST(VisualCameraControllerTest, DerivedClassReplacesTheNotification)
{
    CountingController controller;
    int subscribed = 0;
    controller.SubscribeEventCameraChanged([&subscribed](unsigned int) { ++subscribed; });
    controller.SubscribeEventCameraChanged(std::function<void(unsigned int)>());
    controller.AddScene(std::make_shared<Scene>(0, 0, 100, 100));
    qor::WindowEventObserver& window = controller;
    window.OnMouseMove(10, 10);
    window.OnMouseMove(10, 10);
    window.OnMouseWheel(0, -1);
    EXPECT_EQ(controller.seen, (std::vector<unsigned int>{0}));
    EXPECT_EQ(subscribed, 0);
}

}  // namespace
}  // namespace nevo::draw
