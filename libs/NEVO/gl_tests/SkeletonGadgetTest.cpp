// The skeleton gadget with a GPU context but no views: its state file byte for byte, what it makes of
// foreign or corrupt files, the looping action and the options that need one, and camera framing.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/FramedPoints.h"
#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/Camera.h"
#include "NEVO/Gadget.h"
#include "NEVO/modules/SkeletonGadget.h"
#include "NEVO/modules/SkeletonResource.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/tests/GlTestSupport.h"
#include "SkeletonStateBytes.h"

namespace nevo::modules {
namespace {

using nevo::testing::SKELETON_STATE_TIME_OFFSET;
using nevo::testing::SkeletonState;

zolt::Skeleton Bones(const glm::vec3& firstTail, const glm::vec3& secondTail)
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", firstTail);
    skeleton.AddBone("arm", "spine", secondTail);
    return skeleton;
}

zolt::Skeleton Upright() { return Bones({0.0f, 1.0f, 0.0f}, {0.5f, 1.5f, 0.25f}); }

zolt::SkeletonAction ActionLasting(float seconds)
{
    zolt::SkeletonAction action;
    action.name = "sway";
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(seconds, glm::vec3(1.0f, 0.0f, 0.0f));
    return action;
}

class SkeletonGadgetTest : public qor::testing::GlTest {
protected:
    // As the views make it, through the resource's slot.
    std::shared_ptr<Gadget> StartGadget(SkeletonResource& resource)
    {
        std::shared_ptr<Gadget> gadget = static_cast<Resource&>(resource).CreateGadget();
        gadget->Initialize();
        return gadget;
    }

    std::string StateFile() const { return link.Path("SkeletonResourceState0.bin"); }
    std::string Saved(const Gadget& gadget) const
    {
        EXPECT_TRUE(gadget.SaveState());
        return test::ReadFileBytes(StateFile());
    }
    float SavedTime(const Gadget& gadget) const
    {
        const std::string bytes = Saved(gadget);
        float time = -1.0f;
        if (bytes.size() == 99) std::memcpy(&time, bytes.data() + SKELETON_STATE_TIME_OFFSET, sizeof(time));
        return time;
    }

    Engine& engine = Engine::CreateInstance();
    nevo::testing::RecordingEngineLink link;
};

TEST_F(SkeletonGadgetTest, FirstSaveWritesTheDefaultsIn99Bytes)
{
    SkeletonResource resource("walker", Upright());
    const std::shared_ptr<Gadget> gadget = StartGadget(resource);
    const std::string expected = SkeletonState().Bytes();
    ASSERT_EQ(expected.size(), 99u);
    EXPECT_EQ(Saved(*gadget), expected);

    // A skeleton that comes with an action starts playing it (when nothing is stored yet); the file keeps
    // its layout.
    std::filesystem::remove(StateFile());
    SkeletonResource acting("walker", Upright(), ActionLasting(2.0f));
    const std::shared_ptr<Gadget> actingGadget = StartGadget(acting);
    SkeletonState playing;
    playing.posingOption = 2;
    EXPECT_EQ(Saved(*actingGadget), playing.Bytes());
    actingGadget->Update(0.5f);
    EXPECT_FLOAT_EQ(SavedTime(*actingGadget), 0.5f);
}

TEST_F(SkeletonGadgetTest, StoredStateIsReadAndWrittenBackUnchanged)
{
    SkeletonState stored;
    stored.renderMode = 2;
    stored.showJoints = false;
    stored.showBasis = true;
    stored.animationTime = 1.25f;
    stored.posingOption = 1;
    test::WriteFileBytes(StateFile(), stored.Bytes());

    SkeletonResource resource("walker", Upright(), ActionLasting(2.0f));
    EXPECT_EQ(Saved(*StartGadget(resource)), stored.Bytes());
}

TEST_F(SkeletonGadgetTest, ForeignOrCorruptFilesKeepWhatCouldNotBeRead)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::string file;
        SkeletonState expected;
    };
    SkeletonState stored;
    stored.renderMode = 1;
    stored.animationTime = 0.75f;
    stored.posingOption = 2;
    auto with = [&](auto change) {
        SkeletonState state = stored;
        change(state);
        return state;
    };
    // What the gadget of a skeleton with an action starts with: playing it.
    SkeletonState playing;
    playing.posingOption = 2;
    SkeletonState styleOnly = playing;
    styleOnly.renderMode = 1;
    const std::string full = stored.Bytes();
    const Case cases[] = {
        {"first word not 0", with([](SkeletonState& s) { s.baseVersion = 1; }).Bytes(), playing},
        {"style of another version", with([](SkeletonState& s) { s.skeletonStyleVersion = 2; }).Bytes(), playing},
        {"own level of another version", with([](SkeletonState& s) { s.ownVersion = 1; }).Bytes(), styleOnly},
        {"ends inside the own level: none of it is used", full.substr(0, 95), playing},
        {"time not a number", with([&](SkeletonState& s) { s.animationTime = NaN; }).Bytes(),
         with([](SkeletonState& s) { s.animationTime = 0.0f; })},
        {"infinite time", with([](SkeletonState& s) { s.animationTime = std::numeric_limits<float>::infinity(); }).Bytes(),
         with([](SkeletonState& s) { s.animationTime = 0.0f; })},
        {"empty file", "", playing},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(StateFile(), c.file);
        SkeletonResource resource("walker", Upright(), ActionLasting(2.0f));
        EXPECT_EQ(Saved(*StartGadget(resource)), c.expected.Bytes()) << c.what;
    }
    EXPECT_TRUE(Logged("nevo::modules::SkeletonGadget::ReadFromStream", {"SkeletonResource:walker", "not a finite number"}));
}

TEST_F(SkeletonGadgetTest, ActionAutoLoopsTheTimeByItsDuration)
{
    SkeletonState stored;
    stored.posingOption = 2;
    test::WriteFileBytes(StateFile(), stored.Bytes());
    SkeletonResource resource("walker", Upright(), ActionLasting(2.0f));
    const std::shared_ptr<Gadget> gadget = StartGadget(resource);
    for (float expected : {0.5f, 1.0f, 1.5f, 2.0f, 0.5f}) {
        gadget->Update(0.5f);
        EXPECT_FLOAT_EQ(SavedTime(*gadget), expected);
    }
    // A frame longer than several periods lands in the first period at once.
    gadget->Update(7.25f);
    EXPECT_FLOAT_EQ(SavedTime(*gadget), 1.75f);
}

TEST_F(SkeletonGadgetTest, ActionWithoutAPeriodHoldsItsStartInsteadOfLoopingForever)
{
    SkeletonState stored;
    stored.posingOption = 2;
    stored.animationTime = 3.0f;
    test::WriteFileBytes(StateFile(), stored.Bytes());
    // Only a resource made directly can carry it: AddSkeleton drops such actions.
    zolt::SkeletonAction still;
    still.root_position.AddKeyframe(0.0f, glm::vec3(1.0f));
    SkeletonResource resource("walker", Upright(), still);
    ASSERT_NE(resource.GetAction(), nullptr);
    const std::shared_ptr<Gadget> gadget = StartGadget(resource);
    gadget->Update(0.5f);
    EXPECT_FLOAT_EQ(SavedTime(*gadget), 0.0f);
}

TEST_F(SkeletonGadgetTest, ActionOptionsWithoutAnActionDoNothing)
{
    for (std::int32_t option : {1, 2}) {
        SkeletonState stored;
        stored.posingOption = option;
        stored.animationTime = 1.5f;
        test::WriteFileBytes(StateFile(), stored.Bytes());
        SkeletonResource resource("walker", Upright());
        const std::shared_ptr<Gadget> gadget = StartGadget(resource);
        gadget->Update(0.5f);
        gadget->Update(0.5f);
        EXPECT_EQ(Saved(*gadget), stored.Bytes()) << option;
    }
}

// Without a view the gadget frames for the views' 45 degrees: seen from there in a square view, every
// joint lies inside and the figure fills a fair share of it, also when it is flat or a straight chain
// (its box has no extent on some axis) or a few micrometres tall. Only a skeleton without bones has
// nothing to frame.
TEST_F(SkeletonGadgetTest, FocusFramesTheWholeSkeletonFlatOrNot)
{
    struct Case {
        const char* what;
        glm::vec3 firstTail, secondTail;
    };
    const Case cases[] = {
        {"box from (0, 0, 0) to (0.5, 1.5, 0.25)", {0.0f, 1.0f, 0.0f}, {0.5f, 1.5f, 0.25f}},
        {"bones in the plane z = 0", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
        {"a straight chain along y", {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
        {"a straight chain along x", {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},
        {"a figure 1e-5 tall", {0.0f, 0.5e-5f, 0.0f}, {0.3e-5f, 1e-5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonResource resource("walker", Bones(c.firstTail, c.secondTail));
        const std::shared_ptr<Gadget> gadget = StartGadget(resource);
        glm::vec3 target(-7.0f), eye(-7.0f);
        ASSERT_TRUE(gadget->FocusCamera(target, eye));
        const std::vector<glm::vec3> joints = {glm::vec3(0.0f), c.firstTail, c.secondTail};
        const glm::vec3 middle = (glm::min(glm::min(joints[0], joints[1]), joints[2]) +
                                  glm::max(glm::max(joints[0], joints[1]), joints[2])) * 0.5f;
        EXPECT_LT(glm::distance(target, middle), 1e-4f * glm::length(c.secondTail));

        draw::Scene scene(0, 0, 200, 200);
        const float toTarget = glm::distance(eye, target);
        scene.SetProjectionPersp(0.7853982f, 1e-3f * toTarget, 1e3f * toTarget);
        Camera camera(&scene);
        camera.SetPose({target, eye, glm::vec3(0.0f, 1.0f, 0.0f)});
        const nevo::testing::ProjectedPoints seen = nevo::testing::ProjectPoints(scene, camera, joints);
        EXPECT_TRUE(seen.inside);
        EXPECT_GT(seen.fill, 0.4f) << "too small in the view";
    }

    SkeletonResource boneless("walker", zolt::Skeleton());
    const std::shared_ptr<Gadget> gadget = StartGadget(boneless);
    const glm::vec3 untouched(-7.0f);
    glm::vec3 target = untouched, eye = untouched;
    EXPECT_FALSE(gadget->FocusCamera(target, eye));
    EXPECT_EQ(target, untouched);
    EXPECT_EQ(eye, untouched);
}

// While its action plays or is held the skeleton is framed over the whole action, so a figure that walks
// away from its rest place stays in view; the rest pose and the host's poses keep the rest box.
TEST_F(SkeletonGadgetTest, FocusFramesTheWholeActionWhileItIsShown)
{
    zolt::SkeletonAction walk;
    walk.name = "walk";
    walk.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    walk.root_position.AddKeyframe(1.0f, glm::vec3(4.0f, 0.0f, 0.0f));
    walk.root_position.AddKeyframe(2.0f, glm::vec3(-2.0f, 0.0f, 0.0f));
    const glm::vec3 restCentre(0.25f, 0.75f, 0.125f);
    const glm::vec3 walkCentre(1.25f, 0.75f, 0.125f);  // root from x = -2 to 4, bones up to 0.5 beyond it
    struct Case {
        const char* what;
        std::int32_t option;
        glm::vec3 target;
    };
    const Case cases[] = {
        {"action auto", SkeletonGadget::ACTION_AUTO, walkCentre},
        {"action manual", SkeletonGadget::ACTION_MANUAL, walkCentre},
        {"rest pose", SkeletonGadget::REST_POSE, restCentre},
        {"realtime", SkeletonGadget::REALTIME, restCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonState stored;
        stored.posingOption = c.option;
        test::WriteFileBytes(StateFile(), stored.Bytes());
        SkeletonResource resource("walker", Upright(), walk);
        const std::shared_ptr<Gadget> gadget = StartGadget(resource);
        glm::vec3 target(0.0f), eye(0.0f);
        ASSERT_TRUE(gadget->FocusCamera(target, eye));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(target[i], c.target[i], 1e-4f);
    }
}

}  // namespace
}  // namespace nevo::modules
