#include "ZOLT/src/io/Importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ZOLT/src/Bone.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonPose.h"

#include "ScratchFolderTestSupport.h"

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

// moved_rig/rig.dae and moved_rig/rig.fbx are Blender 3.4's COLLADA and FBX of one rig (moved_rig/write_rig.py
// writes both): an armature object at (2, 3, 1), turned 30 degrees about Z and scaled 1.5, whose three bones
// of length 1 run up its z axis, and a cylinder of 16 sides (radius 0.3, z 0 to 3 in the armature's space)
// parented and skinned to them. Blender shows the cylinder on the bones: in our axes (x, z, -y) within
// (1.554 1 -3.446)-(2.446 5.5 -2.554), the bones' heads at (2, 1, -3), (2, 2.5, -3) and (2, 4, -3).
// moved_rig/rig_assimp.fbx is Assimp's FBX of rig.dae (`assimp export rig.dae rig_assimp.fbx -ffbxa`; its
// binary FBX of this scene reads back in neither Assimp nor Blender): its skinned mesh lies below the moved
// armature, and it keeps the file's z-up axes and gives no unit (read as centimetres).
const std::string kRig = std::string(NEVO_TEST_DATA_DIR) + "/moved_rig/";

struct Bounds {
    glm::vec3 low;
    glm::vec3 high;
};

const Bounds kOnTheBones{{1.554f, 1.0f, -3.446f}, {2.446f, 5.5f, -2.554f}};

std::vector<glm::vec3> ImportedVertices(const std::string& path)
{
    zolt::Importer importer(path);
    zolt::Mesh mesh;
    if (importer.GetMeshCount() != 1 || !importer.GetMesh(mesh, 0)) return {};
    return std::vector<glm::vec3>(mesh.points->GetPositions(), mesh.points->GetPositions() + mesh.points->GetSize());
}

Bounds BoundsOf(const std::vector<glm::vec3>& points)
{
    Bounds bounds{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (const glm::vec3& point : points) {
        bounds.low = glm::min(bounds.low, point);
        bounds.high = glm::max(bounds.high, point);
    }
    return bounds;
}

void ExpectBounds(const std::vector<glm::vec3>& points, const Bounds& expected)
{
    ASSERT_FALSE(points.empty());
    const Bounds bounds = BoundsOf(points);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds.low[axis], expected.low[axis], 1e-3f) << "axis " << axis;
        EXPECT_NEAR(bounds.high[axis], expected.high[axis], 1e-3f) << "axis " << axis;
    }
}

class MovedRigTest : public ::testing::TestWithParam<const char*> {};

// The mesh wraps the bones as they stand, whatever axes and unit the file gives both: every vertex lies on
// a ring of radius 0.3 bone lengths around the bones' line, at the height of a head or of the last bone's
// end. A mesh placed twice, or not at all, leaves the line.
TEST_P(MovedRigTest, MeshWrapsItsBones)
{
    zolt::Importer importer(kRig + GetParam());
    ASSERT_EQ(importer.GetSkeletonCount(), 1u);
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    const std::vector<zolt::Bone*> bones = skeleton.GetAllBones();
    ASSERT_EQ(bones.size(), 3u);
    const glm::vec3 head = bones[0]->GetHead();
    const float length = glm::length(bones[1]->GetHead() - head);
    ASSERT_GT(length, 0.0f);
    const glm::vec3 up = (bones[2]->GetHead() - head) / (2.0f * length);
    EXPECT_NEAR(glm::length(up), 1.0f, 1e-4f) << "the heads are not evenly spaced on a line";

    const std::vector<glm::vec3> vertices = ImportedVertices(kRig + GetParam());
    ASSERT_EQ(vertices.size(), 160u);
    for (const glm::vec3& vertex : vertices) {
        const float along = glm::dot(vertex - head, up) / length;
        const float across = glm::length(vertex - head - up * (along * length)) / length;
        EXPECT_NEAR(along, std::round(along), 1e-4f) << "vertex at " << vertex.x << ", " << vertex.y << ", " << vertex.z;
        EXPECT_GE(along, -1e-4f);
        EXPECT_LE(along, 3.0001f);
        EXPECT_NEAR(across, 0.3f, 1e-4f) << "vertex at " << vertex.x << ", " << vertex.y << ", " << vertex.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MovedRigTest, ::testing::Values("rig.dae", "rig.fbx", "rig_assimp.fbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Blender's two files give the cylinder where Blender shows it, vertex for vertex.
TEST(MovedRigFilesTest, BlendersColladaAndFbxGiveBlendersVertices)
{
    const std::vector<glm::vec3> collada = ImportedVertices(kRig + "rig.dae");
    const std::vector<glm::vec3> fbx = ImportedVertices(kRig + "rig.fbx");
    ExpectBounds(collada, kOnTheBones);
    ASSERT_EQ(collada.size(), fbx.size());
    for (const glm::vec3& vertex : collada) {
        const bool met = std::any_of(fbx.begin(), fbx.end(), [&](const glm::vec3& other) { return glm::length(other - vertex) < 1e-4f; });
        EXPECT_TRUE(met) << "vertex at " << vertex.x << ", " << vertex.y << ", " << vertex.z;
    }
}

// Blender places a COLLADA skin in the space of the node that holds the skinned node, whatever that node's
// own matrix says (its exporter writes the identity there and puts the mesh's place in the bind shape
// matrix). Each row changes Blender's file once; the bounds are where Blender 3.4 shows the cylinder then.
TEST(MovedRigFilesTest, ColladaSkinLiesInTheSpaceThatHoldsItsNode)
{
    std::ostringstream read;
    read << std::ifstream(kRig + "rig.dae").rdbuf();
    const std::string rig = read.str();
    const std::string node_start = "        <node id=\"Cylinder\"";
    const std::size_t start = rig.find(node_start);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = rig.find("</node>", start) + std::string("</node>\n").size();
    const std::string node = rig.substr(start, end - start);
    const std::string identity = "<matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>";
    ASSERT_NE(node.find(identity), std::string::npos);
    std::string moved_node = node;
    moved_node.replace(node.find(identity), identity.size(), "<matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 1</matrix>");
    std::string beside = rig;
    beside.erase(start, end - start);
    beside.replace(beside.find("    </visual_scene>"), 0, node);

    const Bounds unplaced{{-0.3f, 0.0f, -0.3f}, {0.3f, 3.0f, 0.3f}};
    struct Case {
        const char* name;
        std::string text;
        Bounds expected;
    };
    const Case cases[] = {
        {"as Blender wrote it", rig, kOnTheBones},
        {"skinned node moved by a matrix of its own", rig.substr(0, start) + moved_node + rig.substr(end), kOnTheBones},
        {"skinned node beside the armature", beside, unplaced},
    };
    const zolt_test::ScratchFolder scratch("zolt_moved_rig");
    for (const Case& variant : cases) {
        SCOPED_TRACE(variant.name);
        ExpectBounds(ImportedVertices(scratch.Write("rig.dae", variant.text)), variant.expected);
    }
}

// mirrored_rig/rig.dae and mirrored_rig/rig.fbx are Blender 3.4's COLLADA and FBX of the moved rig with its
// armature mirrored in its own x (mirrored_rig/write_mirrored_rig.py writes both): Blender shows the cylinder
// within the moved rig's bounds with every face turned out. A skinned part is drawn where its bones place it:
// its triangles turn round with a mirror of the bones, and a mirroring matrix of the COLLADA skin's own node,
// which Blender does not use, changes nothing (Blender 3.4 shows that file as the one it wrote).
TEST(MirroredRigFilesTest, SkinFacesOutWhereBlenderShowsIt)
{
    const std::string folder = std::string(NEVO_TEST_DATA_DIR) + "/mirrored_rig/";
    std::ostringstream read;
    read << std::ifstream(folder + "rig.dae").rdbuf();
    std::string own_mirror = read.str();
    const std::string node_start = "<node id=\"Cylinder\"";
    const std::string identity = "<matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>";
    const std::size_t matrix = own_mirror.find(identity, own_mirror.find(node_start));
    ASSERT_NE(matrix, std::string::npos);
    own_mirror.replace(matrix, identity.size(), "<matrix sid=\"transform\">-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>");
    const zolt_test::ScratchFolder scratch("zolt_mirrored_rig");
    const std::string files[] = {folder + "rig.dae", folder + "rig.fbx", scratch.Write("own_mirror.dae", own_mirror)};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        zolt::Importer importer(file);
        zolt::Mesh mesh;
        ASSERT_EQ(importer.GetMeshCount(), 1u);
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        ASSERT_TRUE(mesh.points->HasNormals());
        const glm::vec3* positions = mesh.points->GetPositions();
        const glm::vec3* normals = mesh.points->GetNormals();
        const std::vector<glm::vec3> vertices(positions, positions + mesh.points->GetSize());
        ExpectBounds(vertices, kOnTheBones);
        glm::vec3 centre(0.0f);
        for (const glm::vec3& vertex : vertices) centre += vertex / static_cast<float>(vertices.size());
        const std::vector<glm::uvec3>& faces = mesh.triangulation->GetFaces();
        EXPECT_EQ(faces.size(), 16u * 3u * 2u + 2u * 14u);
        std::size_t outward = 0;
        std::size_t agreeing = 0;
        for (const glm::uvec3& face : faces) {
            const glm::vec3 winding = glm::cross(positions[face.y] - positions[face.x], positions[face.z] - positions[face.x]);
            const glm::vec3 middle = (positions[face.x] + positions[face.y] + positions[face.z]) / 3.0f;
            outward += glm::dot(winding, middle - centre) > 0.0f ? 1 : 0;
            bool agree = true;
            for (int k = 0; k < 3; ++k) agree = agree && glm::dot(normals[face[k]], winding) > 0.0f;
            agreeing += agree ? 1 : 0;
        }
        EXPECT_EQ(outward, faces.size());
        EXPECT_EQ(agreeing, faces.size());
    }
}

}  // namespace
