// The camera animator in a running framework: the built-in resource, key frames added from the view's
// camera through the panel, saved, loaded and replayed, and the animator after all resources are gone.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "GeneratedPanelProbe.h"
#include "NEVO/Camera.h"
#include "NEVO/GlobalResource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/modules/CameraAnimGadget.h"
#include "NEVO/modules/CameraAnimResource.h"
#include "SidebarGuiProbe.h"
#include "StartedFrameworkTest.h"

namespace nevo::modules {
namespace {

// Sets only the eye and the up vector; the target stays at the pose's default, so two poses made
// here differ in nothing but the eye.
Camera::Pose PoseAt(glm::vec3 position)
{
    Camera::Pose pose;
    pose.position = position;
    pose.up = {0, 1, 0};
    return pose;
}

// The tolerance of 1e-4 bounds the length of the whole offset, not each axis, and the actual
// components are printed because the distance alone would not show where the camera went.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f) << actual.x << ", " << actual.y << ", " << actual.z;
}

// Drives one gadget from two sides: clicks on a panel generated from it, and direct calls of
// gadget->Update with chosen seconds, which make playback times exact. The tests hold the gadget
// by shared pointer, so it outlives its removal from the gadget manager.
class CameraAnimModuleTest : public test::StartedFrameworkTest {
protected:
    void SetUp() override
    {
        test::StartedFrameworkTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would use an engine that may not have started.
        if (HasFatalFailure()) return;
        animatorId = Engine::GetInstance()->GetResourceRegistry()->GetGlobalResourceId(GlobalResource::CameraAnimator);
        gadget = std::dynamic_pointer_cast<CameraAnimGadget>(Gadgets()->Create(animatorId));
        ASSERT_NE(gadget, nullptr);
        panel = GeneratePanel(*gadget);
    }

    Camera& ViewCamera() { return *View()->GetCamera(); }

    // The camera is moved first because the button stores the pose the view's camera has at the
    // click. The assertion leaves only this helper: after a failed click the calling test runs on.
    void AddKeyframeAt(const glm::vec3& position)
    {
        ViewCamera().SetPose(PoseAt(position));
        ASSERT_TRUE(test::ClickButton(panel, "Add new keyframe"));
    }

    std::vector<float> Times() const
    {
        std::vector<float> times;
        for (const auto& key : gadget->GetKeyframes().keyframes) times.push_back(key.time);
        return times;
    }

    // Relies on the count being the second row of the panel, an order that PanelRowsInOrder pins
    // down.
    std::string CountLabel() const { return test::RowTexts(panel)[1]; }

    // Has to name the same file the gadget saves to and loads from, since tests replace it with
    // their own text or with a directory.
    std::string KeyframeFile() const { return StatePath("/AnimationSequence01.json"); }

    ResourceId animatorId;
    std::shared_ptr<CameraAnimGadget> gadget;
    CEGUI::Window* panel = nullptr;
};

TEST_F(CameraAnimModuleTest, RegistryStartsWithTheAnimator)
{
    const std::vector<ResourceId> ids = Engine::GetInstance()->GetResourceRegistry()->GetResourceIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), ResourceId("Camera Animator", "CameraAnimResource"));
    EXPECT_EQ(animatorId, ids.front());
    EXPECT_NE(std::dynamic_pointer_cast<CameraAnimResource>(
                  Engine::GetInstance()->GetResourceRegistry()->Get(animatorId)),
              nullptr);
}

TEST_F(CameraAnimModuleTest, PanelRowsInOrder)
{
    EXPECT_EQ(test::RowTexts(panel),
              (std::vector<std::string>{"Rotate around", "Key-frame count: 0", "Play animation", "Stop animation",
                                        "Add new keyframe", "Keyframe delta time", "Playback speed", "Loop playback",
                                        "Remove last keyframe", "Remove all keyframes", "", "Save keyframes",
                                        "Load keyframes"}));
    // Nothing moves before a button asks for it.
    const Camera::Pose before = ViewCamera().GetPose();
    // With no key frames and nothing started, a whole second must leave the eye exactly where it
    // was, hence the comparison without tolerance.
    gadget->Update(1.0f);
    EXPECT_EQ(ViewCamera().GetPose().position, before.position);
}

TEST_F(CameraAnimModuleTest, KeyframesFollowTheDeltaTime)
{
    AddKeyframeAt({0, 0, 5});
    AddKeyframeAt({5, 0, 0});
    AddKeyframeAt({0, 5, 0});
    // The first key is at 0 and each later one follows its predecessor by the delta, 3 by default:
    // 0, 3, 6. These values and the halves below are exact in binary, so comparing floats for
    // equality holds.
    EXPECT_EQ(Times(), (std::vector<float>{0, 3, 6}));
    EXPECT_EQ(CountLabel(), "Key-frame count: 3");
    ExpectNear(gadget->GetKeyframes().keyframes[1].value.position, {5, 0, 0});

    ASSERT_TRUE(test::ClickButton(panel, "Remove all keyframes"));
    EXPECT_EQ(CountLabel(), "Key-frame count: 0");
    AddKeyframeAt({0, 0, 5});
    // The delta is changed after the first key exists and counts for the keys added from then on:
    // 0, then 0 + 0.5, then 0.5 + 0.5 = 1.
    ASSERT_TRUE(test::SetSpinnerValue(panel, "Keyframe delta time", 0.5));
    AddKeyframeAt({5, 0, 0});
    AddKeyframeAt({0, 5, 0});
    EXPECT_EQ(Times(), (std::vector<float>{0, 0.5f, 1}));

    ASSERT_TRUE(test::ClickButton(panel, "Remove last keyframe"));
    EXPECT_EQ(Times(), (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(CountLabel(), "Key-frame count: 2");
}

TEST_F(CameraAnimModuleTest, ThreeStoredKeyframesReplay)
{
    const std::vector<glm::vec3> eyes = {{0, 0, 5}, {5, 0, 0}, {0, 5, 0.5f}};
    for (const glm::vec3& eye : eyes) AddKeyframeAt(eye);
    ASSERT_TRUE(test::ClickButton(panel, "Save keyframes"));
    ASSERT_TRUE(test::ClickButton(panel, "Remove all keyframes"));
    ASSERT_TRUE(test::ClickButton(panel, "Load keyframes"));
    // The list was emptied before loading, so these times can only have come from the file.
    EXPECT_EQ(Times(), (std::vector<float>{0, 3, 6}));
    EXPECT_EQ(CountLabel(), "Key-frame count: 3");

    // Moves the camera away from all three keys, so the checks below pass only if playback itself
    // sets the pose.
    ViewCamera().SetPose(PoseAt({9, 9, 9}));
    ASSERT_TRUE(test::ClickButton(panel, "Play animation"));
    EXPECT_TRUE(gadget->IsPlaying());
    // The first update after the start shows the first key and its 0.5 seconds do not count: the
    // next 3 seconds land on the key at 3, not at 3.5.
    gadget->Update(0.5f);
    ExpectNear(ViewCamera().GetPose().position, eyes[0]);
    gadget->Update(3.0f);
    ExpectNear(ViewCamera().GetPose().position, eyes[1]);
    // Twice the speed: 1.5 seconds of frame time reach the third key.
    ASSERT_TRUE(test::SetSpinnerValue(panel, "Playback speed", 2.0));
    // At double speed 1.5 seconds advance the animation by 3, from 3 to exactly 6, the last key.
    // Reaching the end is not yet passing it, so playback is still on; the 0.1 seconds after that
    // end it.
    gadget->Update(1.5f);
    ExpectNear(ViewCamera().GetPose().position, eyes[2]);
    EXPECT_TRUE(gadget->IsPlaying());
    gadget->Update(0.1f);
    EXPECT_FALSE(gadget->IsPlaying());

    // With loop on, passing the end starts over at the first key.
    ASSERT_TRUE(test::SetCheckbox(panel, "Loop playback", true));
    ASSERT_TRUE(test::ClickButton(panel, "Play animation"));
    gadget->Update(0.0f);
    // The speed is still 2, so this step covers 14 seconds of a 6-second animation. Playback then
    // resumes at the first key, not at the remainder of 14 - 2 * 6 = 2.
    gadget->Update(7.0f);
    EXPECT_TRUE(gadget->IsPlaying());
    gadget->Update(0.0f);
    ExpectNear(ViewCamera().GetPose().position, eyes[0]);
}

TEST_F(CameraAnimModuleTest, RotationRunsUntilStopAndFreezesPlayback)
{
    AddKeyframeAt({0, 0, 5});
    AddKeyframeAt({5, 0, 0});
    ASSERT_TRUE(test::ClickButton(panel, "Play animation"));
    // A step of zero seconds puts the camera on the first key, so the rotation starts from a known
    // pose.
    gadget->Update(0.0f);
    ASSERT_TRUE(test::ClickButton(panel, "Rotate around"));
    EXPECT_TRUE(gadget->IsRotating());
    const glm::vec3 before = ViewCamera().GetPose().position;
    gadget->Update(1.0f);
    EXPECT_GT(glm::distance(ViewCamera().GetPose().position, before), 0.1f);
    // One click has to end both modes, as playback was started before the rotation and never
    // stopped by itself.
    ASSERT_TRUE(test::ClickButton(panel, "Stop animation"));
    EXPECT_FALSE(gadget->IsRotating());
    EXPECT_FALSE(gadget->IsPlaying());
}

TEST_F(CameraAnimModuleTest, FilesWithoutKeyframesLoadAsNone)
{
    struct Case {
        const char* name;
        std::string text;
        bool reported;
    };
    // Valid JSON without key frames is an empty animation and stays silent; an empty file is not
    // JSON at all and must be reported. Both leave the gadget without keys.
    const Case cases[] = {
        {"object root", R"({"position": "1, 2, 3"})", false},
        {"empty array", "[]", false},
        {"empty file", "", true},
    };
    for (const Case& c : cases) {
        // Every case starts with one key and running playback, so an empty list and a stopped
        // animation afterwards are the work of the load.
        AddKeyframeAt({0, 0, 5});
        ASSERT_TRUE(test::ClickButton(panel, "Play animation"));
        test::WriteFileBytes(KeyframeFile(), c.text);
        // Drops the messages of earlier clicks and cases, so a report found below belongs to this
        // load.
        recorders.log->messages.clear();
        ASSERT_TRUE(test::ClickButton(panel, "Load keyframes"));
        EXPECT_TRUE(gadget->GetKeyframes().keyframes.empty()) << c.name;
        EXPECT_EQ(CountLabel(), "Key-frame count: 0") << c.name;
        EXPECT_FALSE(gadget->IsPlaying()) << c.name;
        gadget->Update(1.0f);
        const bool reported = recorders.log->HasFromCaller("nevo::modules::CameraAnimGadget::LoadAnimation");
        EXPECT_EQ(reported, c.reported) << c.name;
        if (c.reported) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix and leaves the parser's own wording open. The report must also be the last
            // message, so the update after the load may log nothing.
            EXPECT_EQ(recorders.log->messages.back().message.rfind("Camera animation load failed: ", 0), 0u);
        }
    }
}

TEST_F(CameraAnimModuleTest, AFailedSaveIsReported)
{
    // A directory in the file's place cannot be written.
    std::filesystem::create_directory(KeyframeFile());
    // The click itself still succeeds: the failure shows up in the log, not in the button's
    // result.
    ASSERT_TRUE(test::ClickButton(panel, "Save keyframes"));
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Error, "Camera animation save failed!",
                                   "nevo::modules::CameraAnimGadget::SaveAnimation"));
}

TEST_F(CameraAnimModuleTest, AnimatorAfterAllResourcesAreRemoved)
{
    AddKeyframeAt({0, 0, 5});
    AddKeyframeAt({5, 0, 0});
    ASSERT_TRUE(test::ClickButton(panel, "Play animation"));
    Update();

    RemoveAllResources();
    // The manager has let the gadget go while the fixture's pointer still holds it, which is what
    // lets the panel be clicked further below.
    EXPECT_FALSE(Gadgets()->HasGadget(animatorId));
    for (int frame = 0; frame < 3; ++frame) Update();
    // Switching the animator on again finds no resource and makes no gadget.
    EXPECT_EQ(Gadgets()->Create(animatorId), nullptr);
    // The panel still on screen keeps working on the gadget it was made for.
    for (const char* button : {"Add new keyframe", "Play animation", "Rotate around", "Stop animation",
                               "Remove last keyframe", "Remove all keyframes", "Save keyframes", "Load keyframes"}) {
        // A failed click does not stop the loop, so each button is tried. The order matters too:
        // playback starts with three keys, the list is emptied, and saving and loading then work
        // on no keys.
        EXPECT_TRUE(test::ClickButton(panel, button)) << button;
    }
    Update();
}

// The animator as the user meets it: the toolbar button of the view's sidebar and its styling panel.
class CameraAnimToolbarTest : public test::StartedFrameworkTest {
protected:
    bool ClickAnimatorButton()
    {
        // The frame after the click gives the framework the chance to act on it before the caller
        // looks at gadgets or rows.
        const bool clicked = test::ClickGuiWindow(*window, "toggle_video");
        Update();
        return clicked;
    }
    ResourceId AnimatorId() const
    {
        return Engine::GetInstance()->GetResourceRegistry()->GetGlobalResourceId(GlobalResource::CameraAnimator);
    }
};

TEST_F(CameraAnimToolbarTest, AnimatorButtonAfterAllResourcesAreRemoved)
{
    Update();
    ASSERT_TRUE(ClickAnimatorButton());
    ASSERT_TRUE(Gadgets()->HasGadget(AnimatorId()));
    // The sidebar's styling panel holds the animator's rows, and they work.
    CEGUI::Window* root = test::GuiRootWindow();
    ASSERT_TRUE(test::ClickButton(root, "Add new keyframe"));
    View()->GetCamera()->SetPose(PoseAt({5, 0, 0}));
    ASSERT_TRUE(test::ClickButton(root, "Add new keyframe"));
    const std::vector<std::string> rows = test::RowTexts(root);
    // The search starts at the GUI root, whose rows include more than this panel's, so the label
    // is looked for by text instead of by index.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Key-frame count: 2"), rows.end());
    ASSERT_TRUE(test::ClickButton(root, "Play animation"));
    Update();

    RemoveAllResources();
    Update();
    EXPECT_FALSE(Gadgets()->HasGadget(AnimatorId()));
    const std::vector<std::string> left = test::RowTexts(root);
    // The rows must leave the screen with the gadget, unlike the panel in the other fixture, which
    // the test generated itself.
    EXPECT_EQ(std::find(left.begin(), left.end(), "Play animation"), left.end());

    // The button finds no animator any more: nothing is made, nothing breaks.
    recorders.log->messages.clear();
    ASSERT_TRUE(ClickAnimatorButton());
    EXPECT_FALSE(Gadgets()->HasGadget(AnimatorId()));
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::GadgetManager::Create"));
    // Clicks the same button once more, now with no gadget behind it, and lets a few frames pass
    // to show that nothing stale is used.
    ASSERT_TRUE(ClickAnimatorButton());
    for (int frame = 0; frame < 3; ++frame) Update();
}

}  // namespace
}  // namespace nevo::modules
