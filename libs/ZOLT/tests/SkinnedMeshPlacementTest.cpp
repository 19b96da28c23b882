#include "ZOLT/src/io/Importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonPose.h"

// A skinned mesh is imported where its bones hold it in the bind pose. bind_shape/tube.dae (written by hand)
// is a square tube from y 0 to 4 around two bones along +y, its vertices stored in the space of its bind
// shape matrix (a turn of 90 degrees about z and a move by (1, 2, 0)); bind_shape/tube.fbx is Blender 3.4's
// FBX of that file as Blender imports it (both with Blender's default settings).
namespace {

const std::string kData = std::string(NEVO_TEST_DATA_DIR) + "/bind_shape/";

// The tube's corners: four per ring, rings at y 0, 2 and 4.
std::vector<glm::vec3> TubeCorners()
{
    std::vector<glm::vec3> corners;
    for (const float y : {0.0f, 2.0f, 4.0f}) {
        for (const glm::vec2 xz : {glm::vec2(0.25f, 0.25f), glm::vec2(-0.25f, 0.25f), glm::vec2(-0.25f, -0.25f),
                                   glm::vec2(0.25f, -0.25f)}) {
            corners.emplace_back(xz.x, y, xz.y);
        }
    }
    return corners;
}

// The tube's weights as the file gives them: the lowest ring on the lower bone, the highest on the upper,
// the middle one half and half.
float UpperWeight(const glm::vec3& unposed) { return glm::clamp(unposed.y / 2.0f - 1.0f, 0.0f, 1.0f); }

glm::vec3 Centroid(const std::vector<glm::vec3>& points)
{
    glm::vec3 sum(0.0f);
    for (const glm::vec3& point : points) sum += point;
    return sum / static_cast<float>(points.size());
}

class SkinnedMeshPlacementTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SkinnedMeshPlacementTest, UnposedMeshWrapsItsSkeletonAndFollowsItsBones)
{
    zolt::Importer importer(kData + GetParam());
    ASSERT_EQ(importer.GetMeshCount(), 1u);
    zolt::Mesh mesh;
    ASSERT_TRUE(importer.GetMesh(mesh, 0));
    ASSERT_EQ(importer.GetSkeletonCount(), 1u);
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    const zolt::Bone* lower = skeleton.GetBone(std::string("lower"));
    zolt::Bone* upper = skeleton.GetBone(std::string("upper"));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_LT(glm::length(lower->GetHead() - glm::vec3(0.0f, 0.0f, 0.0f)), 1e-4f);
    EXPECT_LT(glm::length(upper->GetHead() - glm::vec3(0.0f, 2.0f, 0.0f)), 1e-4f);

    // Every vertex lies on a corner of the tube around the bones, and every corner has one.
    const zolt::PointCloud& points = *mesh.points;
    const std::vector<glm::vec3> corners = TubeCorners();
    std::vector<bool> met(corners.size(), false);
    std::vector<glm::vec3> unposed(points.GetPositions(), points.GetPositions() + points.GetSize());
    for (const glm::vec3& vertex : unposed) {
        std::size_t at = corners.size();
        for (std::size_t c = 0; c < corners.size(); ++c) {
            if (glm::length(vertex - corners[c]) < 1e-4f) at = c;
        }
        ASSERT_LT(at, corners.size()) << "vertex at " << vertex.x << ", " << vertex.y << ", " << vertex.z;
        met[at] = true;
    }
    EXPECT_EQ(std::count(met.begin(), met.end(), false), 0);

    // Bent by 90 degrees at the upper bone, the top ring turns with that bone's tail and the bottom ring
    // stays on the lower bone's head.
    const glm::mat4 lower_bind = lower->GetGlobalTransformHead();
    const glm::mat4 upper_bind = upper->GetGlobalTransformHead();
    const glm::vec3 upper_tail = upper->GetTail();
    EXPECT_LT(glm::length(upper_tail - glm::vec3(0.0f, 4.0f, 0.0f)), 1e-4f);
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    zolt::BoneTransform& bent = pose.bone_transforms[upper->GetId()];
    bent.SetRotation(bent.GetRotation() * glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    skeleton.ApplyPose(pose, false);
    const glm::mat4 lower_move = lower->GetGlobalTransformHead() * glm::inverse(lower_bind);
    const glm::mat4 upper_move = upper->GetGlobalTransformHead() * glm::inverse(upper_bind);
    ASSERT_GT(glm::length(upper->GetTail() - upper_tail), 1.0f) << "the pose does not bend the upper bone";
    std::vector<glm::vec3> bottom;
    std::vector<glm::vec3> top;
    for (const glm::vec3& vertex : unposed) {
        const float w = UpperWeight(vertex);
        const glm::vec4 posed = (1.0f - w) * (lower_move * glm::vec4(vertex, 1.0f)) + w * (upper_move * glm::vec4(vertex, 1.0f));
        if (vertex.y < 1.0f) bottom.emplace_back(posed);
        if (vertex.y > 3.0f) top.emplace_back(posed);
    }
    EXPECT_LT(glm::length(Centroid(bottom) - lower->GetHead()), 1e-4f);
    EXPECT_LT(glm::length(Centroid(top) - upper->GetTail()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Files, SkinnedMeshPlacementTest, ::testing::Values("tube.dae", "tube.fbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(std::string(info.param).find('.') + 1);
                         });

}  // namespace
