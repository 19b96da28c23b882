#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "NEVO/modules/SkeletonResource.h"
#include "Recorders.h"
#include "ZOLT/src/io/Importer.h"

namespace nevo::modules {
namespace {

// Two bones from a root at (1, 0, 0): up to (1, 2, 0), then out to (1, 2, 3).
zolt::Skeleton TwoBones()
{
    zolt::Skeleton skeleton;
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.root_transform.SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
    skeleton.ApplyPose(pose, false);
    skeleton.AddBoneToRoot("spine", glm::vec3(1.0f, 2.0f, 0.0f));
    skeleton.AddBone("arm", "spine", glm::vec3(1.0f, 2.0f, 3.0f));
    return skeleton;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
    }
}

zolt::SkeletonAction ActionLasting(float seconds)
{
    zolt::SkeletonAction action;
    action.name = "walk";
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(seconds, glm::vec3(1.0f));
    return action;
}

TEST(SkeletonResource, KeepsCopiesAndTheRestPose)
{
    const zolt::Skeleton skeleton = TwoBones();
    auto resource = std::make_unique<SkeletonResource>("people/walker", skeleton);
    EXPECT_EQ(resource->GetId(), ResourceId("people/walker", "SkeletonResource"));
    EXPECT_EQ(resource->GetSkeleton().GetBoneCount(), 2u);
    EXPECT_EQ(resource->GetAction(), nullptr);
    ExpectNear(resource->GetBoundingBox().min, glm::vec3(1.0f, 0.0f, 0.0f));
    ExpectNear(resource->GetBoundingBox().max, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(resource->GetRestPose().root_transform.GetPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(resource->GetRestPose().bone_transforms.size(), 2u);

    // The host's pose replaces the current pose only.
    zolt::SkeletonPose moved = resource->GetPose();
    EXPECT_EQ(moved.root_transform.GetPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    moved.root_transform.SetPosition(glm::vec3(5.0f, 0.0f, 0.0f));
    resource->SetPose(moved);
    EXPECT_EQ(resource->GetPose().root_transform.GetPosition(), glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(resource->GetRestPose().root_transform.GetPosition(), glm::vec3(1.0f, 0.0f, 0.0f));

    // Moving keeps the skeleton, the poses and the action.
    SkeletonResource withAction("walker", skeleton, ActionLasting(2.0f));
    const SkeletonResource moved2(std::move(withAction));
    ASSERT_NE(moved2.GetAction(), nullptr);
    EXPECT_FLOAT_EQ(moved2.GetAction()->GetDuration(), 2.0f);
    EXPECT_EQ(moved2.GetSkeleton().GetBoneCount(), 2u);
    EXPECT_EQ(moved2.GetRestPose().bone_transforms.size(), 2u);
}

// The box over an action follows the arc a rotation sweeps between its keys: swinging from -80 to +80
// degrees about z, the skeleton stands upright (its spine's tail 2 above the root) half way, though at
// both keys it leans nearly flat.
TEST(SkeletonResource, ActionBoxFollowsTheArcsBetweenKeys)
{
    zolt::SkeletonAction swing;
    swing.name = "swing";
    swing.root_position.AddKeyframe(0.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    swing.root_rotation.AddKeyframe(0.0f, glm::angleAxis(glm::radians(-80.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    swing.root_rotation.AddKeyframe(1.0f, glm::angleAxis(glm::radians(80.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    const SkeletonResource resource("swinger", TwoBones(), swing);
    EXPECT_NEAR(resource.GetActionBoundingBox().max.y, 2.0f, 0.01f);
    const SkeletonResource still("still", TwoBones());
    EXPECT_GT(still.GetActionBoundingBox().min.x, still.GetActionBoundingBox().max.x) << "no action, no box";
}

// A skeleton far larger than real ones is sampled fewer times, and still over its keys and the arcs
// between them: 20,000 short bones beside the two swing with them without reaching past them.
TEST(SkeletonResource, ActionBoxOfAStressSizedSkeletonHoldsItsKeysAndArcs)
{
    zolt::Skeleton skeleton = TwoBones();
    for (int i = 0; i < 20000; ++i) {
        skeleton.AddBoneToRoot("short" + std::to_string(i), glm::vec3(1.0f + 0.1f * static_cast<float>(i % 5), 0.5f, 0.0f));
    }
    zolt::SkeletonAction swing;
    swing.name = "swing";
    swing.root_position.AddKeyframe(0.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    swing.root_rotation.AddKeyframe(0.0f, glm::angleAxis(glm::radians(-80.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    swing.root_rotation.AddKeyframe(1.0f, glm::angleAxis(glm::radians(80.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    const SkeletonResource resource("crowd", skeleton, swing);
    const geom::TAabb<3, float>& box = resource.GetActionBoundingBox();
    // The spine's tail at both keys, where the swing ends, and upright half way.
    const float reach = 2.0f * std::sin(glm::radians(80.0f));
    EXPECT_NEAR(box.min.x, 1.0f - reach, 1e-4f);
    EXPECT_NEAR(box.max.x, 1.0f + reach, 1e-4f);
    EXPECT_NEAR(box.max.y, 2.0f, 0.01f);
    EXPECT_NEAR(box.max.z, 3.0f, 1e-4f);
}

TEST(SkeletonResource, AddSkeletonKeepsOnlyActionsThatCanLoop)
{
    // An action that cannot loop would leave the looping option without a period.
    zolt::SkeletonAction notANumber = ActionLasting(1.0f);
    notANumber.root_position.keyframes.back().time = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        zolt::SkeletonAction action;
        bool kept;
    };
    const Case cases[] = {
        {"empty", zolt::SkeletonAction(), false},
        {"below epsilon", ActionLasting(FLT_EPSILON / 2.0f), false},
        {"epsilon", ActionLasting(FLT_EPSILON), true},
        {"two seconds", ActionLasting(2.0f), true},
        {"infinite", ActionLasting(std::numeric_limits<float>::infinity()), false},
        {"not a number", notANumber, false},
    };
    test::Recorders recorders;
    for (const Case& c : cases) {
        // Before start-up nothing is registered, but the resource is made and returned.
        const std::shared_ptr<SkeletonResource> resource = AddSkeleton("walker", TwoBones(), c.action);
        ASSERT_NE(resource, nullptr) << c.what;
        EXPECT_EQ(resource->GetAction() != nullptr, c.kept) << c.what;
        EXPECT_EQ(resource->GetSkeleton().GetBoneCount(), 2u) << c.what;
    }
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Warning,
                                   "Action \"walk\" of skeleton \"walker\" has no finite duration and is not shown.",
                                   "nevo::modules::AddSkeleton"));
    EXPECT_EQ(AddSkeleton("walker", TwoBones())->GetAction(), nullptr);
}

TEST(SkeletonResource, MotionFileGivesASkeletonThatKeepsItsAction)
{
    // Two joints turning over two frames of half a second.
    test::FreshDirectory directory;
    const std::string path = directory.Path() + "bend.bvh";
    test::WriteFileBytes(path,
                         "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n"
                         "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                         "  JOINT Spine\n  {\n    OFFSET 0 1 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                         "    End Site\n    {\n      OFFSET 0 1 0\n    }\n  }\n}\n"
                         "MOTION\nFrames: 3\nFrame Time: 0.5\n"
                         "0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 45 0 0\n0 0 0 0 0 0 90 0 0\n");
    zolt::Importer importer;
    ASSERT_TRUE(importer.LoadFile(path));
    ASSERT_GE(importer.GetSkeletonCount(), 1u);
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    std::vector<zolt::SkeletonAction> actions;
    ASSERT_TRUE(importer.GetAllSkeletonActions(actions));
    ASSERT_FALSE(actions.empty());

    const std::shared_ptr<SkeletonResource> resource = AddSkeleton("bend", skeleton, actions.front());
    ASSERT_NE(resource->GetAction(), nullptr);
    EXPECT_GT(resource->GetAction()->GetDuration(), 0.0f);
    EXPECT_EQ(resource->GetSkeleton().GetBoneCount(), skeleton.GetBoneCount());
}

}  // namespace
}  // namespace nevo::modules
