// Bones imported from a node tree reach their children: where no child lies on a node's x axis, the
// importer turns the bone's frame towards its child. The figure must not move for it: every joint, at
// rest and at every key time of the action, sits where Assimp's own node tree puts it, and every bone
// ends on one of its node's children.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ScratchFolderTestSupport.h"
#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/AssimpConversions.h"
#include "ZOLT/src/io/assimp/internal/AssimpSkeletons.h"

namespace {

const zolt_test::ScratchFolder scratch("zolt_bone_frames");

constexpr float TOLERANCE = 1e-3f;

// World positions of every node at one frame of the file's first animation, straight from Assimp's
// node tree: a node with a channel takes that frame's keys, any other node its own transformation.
using Joints = std::map<std::string, glm::vec3>;

template <typename Key>
const Key* KeyAt(const Key* keys, unsigned int count, unsigned int frame)
{
    return keys == nullptr || count == 0 ? nullptr : &keys[std::min(frame, count - 1)];
}

void CollectJoints(const aiScene& scene, const aiNode& node, const glm::mat4& parent, int frame, Joints& joints)
{
    glm::mat4 local = ai_utils::ToGlm(node.mTransformation);
    const aiAnimation* animation = frame >= 0 && scene.mNumAnimations > 0 ? scene.mAnimations[0] : nullptr;
    for (unsigned int c = 0; animation != nullptr && c < animation->mNumChannels; ++c) {
        const aiNodeAnim& channel = *animation->mChannels[c];
        if (channel.mNodeName != node.mName) continue;
        const auto f = static_cast<unsigned int>(frame);
        glm::vec3 position(local[3]);
        glm::quat rotation = glm::quat_cast(glm::mat3(local));
        if (const aiVectorKey* key = KeyAt(channel.mPositionKeys, channel.mNumPositionKeys, f)) {
            position = ai_utils::ToGlm(key->mValue);
        }
        if (const aiQuatKey* key = KeyAt(channel.mRotationKeys, channel.mNumRotationKeys, f)) {
            rotation = ai_utils::ToGlm(key->mValue);
        }
        local = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
        break;
    }
    const glm::mat4 world = parent * local;
    joints[node.mName.C_Str()] = glm::vec3(world[3]);
    for (unsigned int i = 0; i < node.mNumChildren; ++i) CollectJoints(scene, *node.mChildren[i], world, frame, joints);
}

// The children of every node, by name.
void CollectChildren(const aiNode& node, std::map<std::string, std::vector<std::string>>& children)
{
    for (unsigned int i = 0; i < node.mNumChildren; ++i) {
        children[node.mName.C_Str()].push_back(node.mChildren[i]->mName.C_Str());
        CollectChildren(*node.mChildren[i], children);
    }
}

struct BvhCase {
    const char* name;
    std::string text;
    // Joints with position channels move away from their parent's tail: tails are checked at rest only.
    bool joints_move = false;
};

void PrintTo(const BvhCase& bvh_case, std::ostream* out) { *out << bvh_case.name; }

// Joints with 3 rotation channels; the root also moves. Motion lines are appended per case.
const BvhCase BVH_CASES[] = {
    {"ChainAlongY", R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Spine
  {
    OFFSET 0 2 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Neck
    {
      OFFSET 0 3 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 1 0
      }
    }
  }
}
MOTION
Frames: 3
Frame Time: 0.5
0 0 0 0 0 0 0 0 0 0 0 0
1 2 -3 30 10 -20 15 40 5 -60 25 10
9 18 -17 -90 45 30 -10 -5 80 90 -30 45
)"},
    {"BranchingHipsAndShoulders", R"(HIERARCHY
ROOT Hips
{
  OFFSET 1 2 3
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT LeftLeg
  {
    OFFSET 1 -1 0.5
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 -4 0.25
    }
  }
  JOINT Chest
  {
    OFFSET 0 1 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT LeftArm
    {
      OFFSET 1.5 2 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 2 0 0
      }
    }
    JOINT RightArm
    {
      OFFSET -1.5 2 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET -2 0.5 0
      }
    }
    JOINT Head
    {
      OFFSET 0 3 0.2
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 1 0
      }
    }
  }
}
MOTION
Frames: 2
Frame Time: 0.25
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
-4 1 2 20 -30 40 10 20 30 -45 15 5 60 -10 0 -70 20 10 5 5 5
)"},
    // A joint whose child sits on its x axis keeps its frame; its child does not, and turns.
    {"OnAxisThenOffAxisAndZeroOffset", R"(HIERARCHY
ROOT Root
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Upper
  {
    OFFSET 0 0 1
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Lower
    {
      OFFSET 2 0 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      JOINT Hand
      {
        OFFSET 0 0 -1.5
        CHANNELS 3 Zrotation Xrotation Yrotation
        JOINT Finger
        {
          OFFSET 0 0 0
          CHANNELS 3 Zrotation Xrotation Yrotation
          End Site
          {
            OFFSET 0.3 0.4 0
          }
        }
      }
    }
  }
}
MOTION
Frames: 2
Frame Time: 0.5
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
0.5 -1 2 10 20 30 -40 50 -60 70 -80 90 15 25 35 -5 -15 -25
)"},
    // Joints that move as well as turn, and a child almost straight behind its joint.
    {"MovingJointsAndAChildBehind", R"(HIERARCHY
ROOT Root
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Back
  {
    OFFSET 0 1 1
    CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
    JOINT Tail
    {
      OFFSET -2 0.002 0
      CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 -1 -1
      }
    }
  }
}
MOTION
Frames: 3
Frame Time: 0.5
0 0 0 0 0 0 0 1 1 0 0 0 -2 0.002 0 0 0 0
0 0 0 0 0 0 0.5 1.5 0.5 30 0 0 -2 0.5 0.5 0 60 0
3 -1 0 0 0 180 -1 0 2 0 90 45 -1 -1 1 170 0 -10
)",
     true},
};

class BvhBoneFramesTest : public ::testing::TestWithParam<BvhCase> {};

// At rest and at every frame, each bone's head is its node's joint and its tail the joint of one of its
// node's children (or of its node itself for a zero-length bone); a moving child leaves the tail behind.
TEST_P(BvhBoneFramesTest, JointsStayWhereTheFilePutsThemAndBonesReachAChild)
{
    const std::string path = (scratch.Folder() / (std::string(GetParam().name) + ".bvh")).string();
    std::ofstream(path) << GetParam().text;

    Assimp::Importer reference;
    const aiScene* scene = reference.ReadFile(path, 0);
    ASSERT_NE(scene, nullptr) << reference.GetErrorString();
    ASSERT_EQ(scene->mNumAnimations, 1u);
    std::map<std::string, std::vector<std::string>> children;
    CollectChildren(*scene->mRootNode, children);

    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path));
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    std::vector<zolt::SkeletonAction> actions;
    ASSERT_TRUE(importer.GetAllSkeletonActions(actions));
    ASSERT_EQ(actions.size(), 1u);
    const zolt::SkeletonAction& action = actions[0];
    ASSERT_EQ(skeleton.GetBoneCount() + 1, children.size());  // every node with children but the root

    const aiNodeAnim& root_channel = *scene->mAnimations[0]->mChannels[0];
    const int frames = static_cast<int>(root_channel.mNumRotationKeys);
    for (int frame = -1; frame < frames; ++frame) {
        SCOPED_TRACE(frame < 0 ? std::string("rest") : "frame " + std::to_string(frame));
        Joints joints;
        CollectJoints(*scene, *scene->mRootNode, glm::mat4(1.0f), frame, joints);
        zolt::Skeleton posed = skeleton;
        if (frame >= 0) {
            const float time = static_cast<float>(root_channel.mRotationKeys[frame].mTime /
                                                  scene->mAnimations[0]->mTicksPerSecond);
            zolt::SkeletonPose pose;
            action.AdjustPoseToTime(time, skeleton, &pose);
            posed.ApplyPose(pose, false);
        }
        for (const zolt::Bone* bone : posed.GetAllBones()) {
            SCOPED_TRACE(bone->GetName());
            const glm::vec3 expected_head = joints.at(bone->GetName());
            for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(bone->GetHead()[axis], expected_head[axis], TOLERANCE);
            if (frame >= 0 && GetParam().joints_move) continue;
            float nearest = glm::distance(bone->GetTail(), expected_head);
            for (const std::string& child : children.at(bone->GetName())) {
                nearest = std::min(nearest, glm::distance(bone->GetTail(), joints.at(child)));
            }
            EXPECT_LT(nearest, TOLERANCE) << "tail " << bone->GetTail().x << " " << bone->GetTail().y << " "
                                          << bone->GetTail().z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BvhBoneFramesTest, ::testing::ValuesIn(BVH_CASES),
                         [](const ::testing::TestParamInfo<BvhCase>& info) { return info.param.name; });

// Which child a bone reaches, and when a node keeps its own frame.
TEST(AssimpBoneFramesTest, BoneRestPicksTheFirstChildWithoutMeshesOrKeepsTheAxisRule)
{
    struct Child {
        aiVector3D offset;
        bool holds_mesh;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        bool may_turn;
        float length;
        glm::vec3 tail_direction;  // where the turned +x points; +x when not turned
    };
    const Case cases[] = {
        {"child on the axis", {{{0, 3, 0}, false}, {{0.5f, 0.0005f, 0}, false}}, true, 0.5f, {1, 0, 0}},
        {"child behind on the axis", {{{-2, 0, 0}, false}}, true, -2.0f, {1, 0, 0}},
        {"first child off the axis", {{{0, 3, 0}, false}, {{0, 0, 4}, false}}, true, 3.0f, {0, 1, 0}},
        {"a mesh child is passed over", {{{0, 0, 2}, true}, {{0, -1, 0}, false}}, true, 1.0f, {0, -1, 0}},
        {"only mesh children", {{{0, 0, 2}, true}}, true, 1.0f, {1, 0, 0}},
        {"may not turn", {{{0, 3, 0}, false}}, false, 1.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aiNode node("joint");
        node.mNumChildren = static_cast<unsigned int>(c.children.size());
        node.mChildren = new aiNode*[c.children.size()];
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            node.mChildren[i] = new aiNode("child" + std::to_string(i));
            node.mChildren[i]->mParent = &node;
            node.mChildren[i]->mTransformation = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), c.children[i].offset);
            if (c.children[i].holds_mesh) {
                node.mChildren[i]->mNumMeshes = 1;
                node.mChildren[i]->mMeshes = new unsigned int[1]{0};
            }
        }
        const ai_utils::BoneRest rest = ai_utils::GetBoneRest(node, c.may_turn);
        EXPECT_FLOAT_EQ(rest.length, c.length);
        const glm::vec3 x = rest.turn * glm::vec3(1, 0, 0);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(x[axis], c.tail_direction[axis], 1e-6f);
    }
}

// A turn does not commute with an uneven scale: a node scaled unevenly, at rest or by an animation, keeps
// its own frame, and its bone keeps the axis rule's length.
TEST(AssimpBoneFramesTest, UnevenlyScaledNodesKeepTheirFrames)
{
    const auto make_joint = [](const aiVector3D& scale) {
        auto* joint = new aiNode("joint");
        joint->mTransformation = aiMatrix4x4(scale, aiQuaternion(), aiVector3D(0, 0, 0));
        joint->mNumChildren = 1;
        joint->mChildren = new aiNode*[1]{new aiNode("end")};
        joint->mChildren[0]->mParent = joint;
        joint->mChildren[0]->mTransformation = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), aiVector3D(0, 2, 0));
        return joint;
    };
    struct Case {
        const char* name;
        aiVector3D rest_scale;
        bool scaled_by_animation;
        float length;
    };
    const Case cases[] = {
        {"even scale turns", {2, 2, 2}, false, 2.0f},
        {"uneven rest scale", {1, 2, 1}, false, 1.0f},
        {"uneven scaling keys", {1, 1, 1}, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aiNode root("skeleton");
        root.mNumChildren = 1;
        root.mChildren = new aiNode*[1]{make_joint(c.rest_scale)};
        root.mChildren[0]->mParent = &root;
        std::unordered_set<std::string> unturnable;
        if (c.scaled_by_animation) unturnable.insert("joint");
        ai_utils::BoneTurns turns;
        zolt::Skeleton skeleton;
        ai_utils::AddBones(*root.mChildren[0], true, 0.0f, unturnable, skeleton, turns);
        const zolt::Bone* bone = skeleton.GetBone(std::string("joint"));
        ASSERT_NE(bone, nullptr);
        EXPECT_FLOAT_EQ(bone->GetLength(), c.length);
        EXPECT_EQ(turns.count("joint"), c.length == 2.0f ? 1u : 0u);
    }

    aiScene scene;
    scene.mNumAnimations = 1;
    scene.mAnimations = new aiAnimation*[1]{new aiAnimation()};
    aiAnimation& animation = *scene.mAnimations[0];
    animation.mNumChannels = 2;
    animation.mChannels = new aiNodeAnim*[2]{new aiNodeAnim(), new aiNodeAnim()};
    const aiVector3D scales[] = {{1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {1, 1.5f, 1}};
    for (unsigned int c = 0; c < 2; ++c) {
        aiNodeAnim& channel = *animation.mChannels[c];
        channel.mNodeName = c == 0 ? "even" : "uneven";
        channel.mNumScalingKeys = 2;
        channel.mScalingKeys = new aiVectorKey[2]{aiVectorKey(0, scales[2 * c]), aiVectorKey(1, scales[2 * c + 1])};
    }
    EXPECT_EQ(ai_utils::UnevenlyScaledNodes(scene), (std::unordered_set<std::string>{"uneven"}));
}

}  // namespace
