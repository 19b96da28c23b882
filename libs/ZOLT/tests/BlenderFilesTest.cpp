#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/AssimpImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"

// One small scene as Blender 3.4 writes it in every format the library reads (data/blender, written by
// write_scene.py there with Debian's Blender): a cylinder of 24 vertices and 18 faces (44 triangles) with a
// colour per ring, skinned to a chain of two bones whose upper bone bends over 10 frames (the counts Blender
// gave are in counts.json beside them). Each file loads with what Blender wrote.
namespace {

const std::string kData = std::string(NEVO_TEST_DATA_DIR) + "/blender/";

struct BlenderFile {
    const char* name;
    std::size_t meshes;
    bool colors;
    // Bones of the skeleton (0 without one): COLLADA's leaf joint, which the skin and the take name, is a
    // bone though no node lies below it; FBX's leaf bone below it and BVH's End Site give their parent its
    // length, and a BVH file's root joint is the skeleton's root transform.
    std::size_t bones;
    std::size_t actions;
};

// Distinct positions, rounded to a tenth of a millimetre: files that split vertices by normal or colour
// still hold Blender's 24.
std::size_t DistinctPositions(const zolt::PointCloud& cloud)
{
    std::set<std::tuple<long, long, long>> positions;
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        const glm::vec3 p = cloud.GetPositions()[i] * 10000.0f;
        positions.emplace(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    }
    return positions.size();
}

class BlenderFilesTest : public ::testing::TestWithParam<BlenderFile> {};

TEST_P(BlenderFilesTest, LoadsWithTheWritersCounts)
{
    const BlenderFile& file = GetParam();
    zolt::Importer importer(kData + file.name);
    ASSERT_EQ(importer.GetMeshCount(), file.meshes);
    EXPECT_EQ(importer.GetPointCloudCount(), 0u);
    if (file.meshes > 0) {
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        EXPECT_EQ(mesh.triangulation->GetFaceCount(), 44u);
        EXPECT_EQ(DistinctPositions(*mesh.points), 24u);
        EXPECT_EQ(mesh.points->HasColors(), file.colors);
        // The cylinder stands from 0 to 4 on the writer's up axis, around the bones.
        glm::vec3 low(INFINITY);
        glm::vec3 high(-INFINITY);
        for (std::uint32_t i = 0; i < mesh.points->GetSize(); ++i) {
            low = glm::min(low, mesh.points->GetPositions()[i]);
            high = glm::max(high, mesh.points->GetPositions()[i]);
        }
        const int up = high.y - low.y > high.z - low.z ? 1 : 2;
        EXPECT_NEAR(low[up], 0.0f, 1e-4f);
        EXPECT_NEAR(high[up], 4.0f, 1e-4f);
    }
    ASSERT_EQ(importer.GetSkeletonCount(), file.bones > 0 ? 1u : 0u);
    if (file.bones == 0) return;
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    EXPECT_EQ(skeleton.GetBoneCount(), file.bones);
    std::vector<zolt::SkeletonAction> actions;
    importer.GetAllSkeletonActions(actions);
    ASSERT_EQ(actions.size(), file.actions);
    for (const zolt::SkeletonAction& action : actions) EXPECT_FALSE(action.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, BlenderFilesTest,
                         ::testing::Values(BlenderFile{"rigged.dae", 1, true, 2, 1}, BlenderFile{"rigged.fbx", 1, true, 2, 1},
                                           BlenderFile{"rigged.bvh", 0, false, 1, 1}, BlenderFile{"rigged.ply", 1, true, 0, 0},
                                           BlenderFile{"rigged.obj", 1, false, 0, 0}),
                         [](const ::testing::TestParamInfo<BlenderFile>& info) {
                             const std::string name = info.param.name;
                             return name.substr(name.find('.') + 1);
                         });

// Objects of loose vertices as Blender saves them in OBJ (data/points, see write_points.py there): an `o`
// line and the vertices, with no faces. Each object is a cloud of all its points, in the file's order.
TEST(BlenderFilesTest, LooseVerticesLoadAsOneCloudPerObject)
{
    struct Object {
        std::string name;
        std::uint32_t points;
        // The tenths the object's points lie above Blender's ground.
        int first;
    };
    struct File {
        const char* name;
        std::vector<Object> objects;
    };
    const File files[] = {{"points.obj", {{"Points", 100, 0}}}, {"objects.obj", {{"Ten", 10, 0}, {"Thirty", 30, 10}}}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        zolt::AssimpImporter importer(std::string(NEVO_TEST_DATA_DIR) + "/points/" + file.name);
        EXPECT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetPointCloudCount(), file.objects.size());
        for (std::size_t c = 0; c < file.objects.size(); ++c) {
            const Object& object = file.objects[c];
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, c));
            ASSERT_EQ(cloud.GetSize(), object.points);
            for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
                // Blender's (x, y, z) saved with Y up: (x, z, -y).
                const glm::vec3 blender(static_cast<float>(i % 10) / 10.0f, static_cast<float>(i / 10) / 10.0f,
                                        static_cast<float>(object.first) / 10.0f);
                const glm::vec3 expected(blender.x, blender.z, -blender.y);
                EXPECT_LT(glm::length(cloud.GetPositions()[i] - expected), 1e-6f) << object.name << " point " << i;
            }
        }
        std::vector<std::string> names;
        for (const Object& object : file.objects) names.push_back(object.name);
        EXPECT_EQ(importer.GetPointCloudNames(), names);
    }
}

}  // namespace
