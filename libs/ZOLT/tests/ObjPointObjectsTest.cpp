#include "ZOLT/src/io/assimp/internal/ObjPointObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/AssimpImporter.h"

// OBJ objects of loose vertices, as Blender writes them (`o` and `v` lines), and as other writers add
// normals, uvs and colours to them: each loads as a point cloud of all its vertices.
namespace {

using utils::testing::ScopedLogCapture;

const zolt_test::ScratchFolder scratch("zolt_obj_point_objects");

// Point i of an object lies at (i, first + i / 4, -0.5): every point of every object apart.
glm::vec3 PointAt(std::size_t first, std::size_t i)
{
    return glm::vec3(static_cast<float>(i), static_cast<float>(first) + static_cast<float>(i) * 0.25f, -0.5f);
}

// Printed as Blender prints them, with six decimals (exact for these quarters).
std::string Number(float value)
{
    return std::to_string(value);
}

// `count` vertex lines from point `first` on, each with a colour after it when asked.
std::string VertexLines(std::size_t first, std::size_t count, bool colored = false)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 p = PointAt(first, i);
        text += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
        if (colored) text += " 0.25 0.5 " + Number(static_cast<float>(i % 2));
        text += "\n";
    }
    return text;
}

std::string Repeated(const std::string& line, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += line;
    return text;
}

// One point cloud read back: its name, size, and which attributes it has.
struct ReadCloud {
    std::string name;
    std::size_t first;
    std::size_t points;
    bool normals;
    bool uvs;
    bool colors;
};

struct Case {
    const char* name;
    std::string text;
    std::size_t meshes;
    std::vector<ReadCloud> clouds;
    // A warning the import gives, or empty.
    std::string warning;
};

TEST(ObjPointObjectsTest, ObjectsWithoutFacesLoadAsCloudsOfAllTheirPoints)
{
    const std::string blender_header = "# Blender 3.4.1\n# www.blender.org\n";
    const std::string triangle = "o Triangle\nv 9 9 9\nv 10 9 9\nv 9 10 9\nf -3 -2 -1\n";
    const Case cases[] = {
        {"blender's loose vertices", blender_header + "o Points\n" + VertexLines(0, 100), 0,
         {{"Points", 0, 100, false, false, false}}, ""},
        {"with a normal per point", "o Points\n" + VertexLines(0, 100) + Repeated("vn 0 0 1\n", 100), 0,
         {{"Points", 0, 100, true, false, false}}, ""},
        {"with one normal", "o Points\n" + VertexLines(0, 100) + "vn 0 0 1\n", 0,
         {{"Points", 0, 100, false, false, false}},
         "Object \"Points\" has 1 normals for 100 points: they are left out."},
        {"with a uv per point", "o Points\n" + VertexLines(0, 100) + Repeated("vt 0.5 0.25\n", 100), 0,
         {{"Points", 0, 100, false, true, false}}, ""},
        {"with normals and uvs", "o Points\n" + VertexLines(0, 100) + Repeated("vn 0 1 0\n", 100) +
                                     Repeated("vt 0.5 0.25\n", 100), 0,
         {{"Points", 0, 100, true, true, false}}, ""},
        {"with colours", "o Points\n" + VertexLines(0, 100, true), 0, {{"Points", 0, 100, false, false, true}}, ""},
        {"several objects", blender_header + "o Ten\n" + VertexLines(0, 10) + "o Thirty\n" + VertexLines(10, 30), 0,
         {{"Ten", 0, 10, false, false, false}, {"Thirty", 10, 30, false, false, false}}, ""},
        {"named by a group", "g Points\n" + VertexLines(0, 100), 0, {{"Points", 0, 100, false, false, false}}, ""},
        // Assimp's reader refuses these normals; with no object there is still one cloud of all points.
        {"no object, one normal", VertexLines(0, 100) + "vn 0 0 1\n", 0, {{"", 0, 100, false, false, false}},
         "Object \"\" has 1 normals for 100 points: they are left out."},
        {"beside a surface", triangle + "o Points\n" + VertexLines(0, 40), 1, {{"Points", 0, 40, false, false, false}},
         ""},
        // Faces may name any vertex before them: the ones before every object are no cloud of their own.
        {"vertices before the objects", VertexLines(0, 3) + "o Triangle\nf 1 2 3\no Points\n" + VertexLines(3, 5), 1,
         {{"Points", 3, 5, false, false, false}}, ""},
        // Groups give Assimp's reader objects too, the first left empty here: no object of points.
        {"groups of a surface", "g default\n" + VertexLines(0, 3) + "g Triangle\nf 1 2 3\n", 1, {}, ""},
        {"points named by statements stay Assimp's", "o Points\n" + VertexLines(0, 4) + "p 1 2 3 4\n", 0,
         {{"Points", 0, 4, false, false, false}}, ""},
        {"crlf line ends and comments", "o Points\r\nv 0 0 -0.5 # first\r\n# between\r\nv 1 0.25 -0.5\r\n", 0,
         {{"Points", 0, 2, false, false, false}}, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = scratch.Write("points.obj", test.text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile(path));
        EXPECT_EQ(importer.GetMeshCount(), test.meshes);
        ASSERT_EQ(importer.GetPointCloudCount(), test.clouds.size());
        EXPECT_EQ(importer.GetPointCloudNames().size(), test.clouds.size());
        for (std::size_t c = 0; c < test.clouds.size(); ++c) {
            const ReadCloud& expected = test.clouds[c];
            SCOPED_TRACE("cloud " + expected.name);
            EXPECT_EQ(importer.GetPointCloudNames()[c], expected.name);
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, c));
            ASSERT_EQ(cloud.GetSize(), expected.points);
            EXPECT_EQ(cloud.HasNormals(), expected.normals);
            EXPECT_EQ(cloud.HasProperty(zolt::PointCloud::UVS), expected.uvs);
            EXPECT_EQ(cloud.HasProperty(zolt::PointCloud::COLORS), expected.colors);
            for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
                EXPECT_EQ(cloud.GetPositions()[i], PointAt(expected.first, i)) << "point " << i;
            }
            if (expected.normals) {
                EXPECT_EQ(glm::length(cloud.GetNormals()[cloud.GetSize() - 1]), 1.0f);
            }
            if (expected.uvs) {
                EXPECT_EQ(cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[0], glm::vec2(0.5f, 0.25f));
            }
            if (expected.colors) {
                EXPECT_EQ(cloud.GetColors()[1].b, 1.0f);
                EXPECT_EQ(cloud.GetColors()[2].b, 0.0f);
            }
        }
        const bool warned = std::any_of(capture.Messages().begin(), capture.Messages().end(), [&](const auto& line) {
            return line.type == ulog::Type::Warning && line.message == test.warning;
        });
        EXPECT_EQ(warned, !test.warning.empty());
        for (const auto& line : capture.Messages()) EXPECT_NE(line.type, ulog::Type::Error) << line.message;
    }
}

// A point object's vertex lines must be numbers Assimp's reader would take too: the file is refused,
// saying which, rather than read short.
TEST(ObjPointObjectsTest, VertexLinesThatAreNoPointsRefuseTheFile)
{
    struct Refusal {
        const char* name;
        std::string text;
        std::string reason;
    };
    const Refusal cases[] = {
        {"two numbers", "o Points\nv 0 0 0\nv 1 2\n", "object \"Points\" has a vertex of 2 numbers"},
        {"seven numbers", "o Points\nv 0 0 0 1 1 1 1\n", "object \"Points\" has a vertex of 7 numbers"},
        {"a hundred numbers", "o Points\nv" + Repeated(" 1", 100) + "\n", "object \"Points\" has a vertex of 100 numbers"},
        {"a word", "o Points\nv 0 zero 0\n", "object \"Points\" has a line \"v\" of other than numbers"},
        {"weight zero", "o Points\nv 1 1 1 0\n", "object \"Points\" has a vertex of weight 0"},
        {"a short normal", "o Points\nv 1 1 1\nvn 0 1\n", "object \"Points\" has a normal of 2 numbers"},
        {"an empty texture coordinate", "o Points\nv 1 1 1\nvt\n",
         "object \"Points\" has a texture coordinate without numbers"},
    };
    for (const Refusal& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = scratch.Write("refused.obj", test.text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFileInProcess(path));
        EXPECT_EQ(importer.GetPointCloudCount(), 0u);
        const utils::testing::LoggedMessage refusal{
            ulog::Type::Error, "File \"" + path + "\" is refused: " + test.reason + ".", "AssimpImporter::AiImport"};
        EXPECT_NE(std::find(capture.Messages().begin(), capture.Messages().end(), refusal), capture.Messages().end());
    }
}

// A vertex given by four numbers is divided by the last, as Assimp's reader takes it.
TEST(ObjPointObjectsTest, WeightedVerticesAreDividedByTheirWeight)
{
    const ai_utils::ObjPointObjects read = [] {
        const std::string text = "o W\nv 2 4 6 2\nv +1 1e1 -0.5\n";
        return ai_utils::ReadObjPointObjects(text.data(), text.size());
    }();
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    EXPECT_FALSE(read.has_faces);
    ASSERT_EQ(read.objects.size(), 1u);
    ASSERT_EQ(read.objects[0].positions.size(), 2u);
    EXPECT_EQ(read.objects[0].positions[0], aiVector3D(1, 2, 3));
    EXPECT_EQ(read.objects[0].positions[1], aiVector3D(1, 10, -0.5f));
}

// The points go on the empty node Assimp left for their object, in the file's order, or on nodes of their
// own; a node that holds something, or that another object took, is not given a second mesh.
TEST(ObjPointObjectsTest, PointsGoOnTheirObjectsNode)
{
    aiScene scene;
    scene.mRootNode = new aiNode("file.obj");
    aiNode& root = *scene.mRootNode;
    const char* names[] = {"Points", "Kept", "Points"};
    root.mNumChildren = 3;
    root.mChildren = new aiNode*[3];
    for (unsigned int i = 0; i < 3; ++i) {
        root.mChildren[i] = new aiNode(names[i]);
        root.mChildren[i]->mParent = &root;
    }
    // "Kept" holds a mesh already (as a surface of the file would).
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh*[1]{new aiMesh()};
    root.mChildren[1]->mNumMeshes = 1;
    root.mChildren[1]->mMeshes = new unsigned int[1]{0};

    std::vector<ai_utils::ObjPointObject> objects(4);
    const char* object_names[] = {"Points", "Kept", "Points", ""};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].name = object_names[i];
        objects[i].positions.assign(i + 1, aiVector3D(static_cast<float>(i), 0, 0));
    }
    ai_utils::AddPointObjects(scene, objects);

    ASSERT_EQ(scene.mNumMeshes, 5u);
    ASSERT_EQ(root.mNumChildren, 5u);
    // The two empty "Points" nodes took the first and third object; "Kept" and the unnamed one got nodes
    // of their own.
    const unsigned int node_of_mesh[] = {0, 3, 2, 4};
    for (unsigned int m = 0; m < objects.size(); ++m) {
        SCOPED_TRACE("object " + std::to_string(m));
        const aiNode* node = root.mChildren[node_of_mesh[m]];
        ASSERT_EQ(node->mNumMeshes, 1u);
        EXPECT_EQ(node->mMeshes[0], m + 1);
        EXPECT_EQ(node->mParent, &root);
        const aiMesh* mesh = scene.mMeshes[m + 1];
        EXPECT_STREQ(mesh->mName.C_Str(), object_names[m]);
        EXPECT_EQ(mesh->mNumVertices, m + 1);
        EXPECT_EQ(mesh->mNumFaces, 0u);
        EXPECT_EQ(mesh->mPrimitiveTypes, static_cast<unsigned int>(aiPrimitiveType_POINT));
    }
    EXPECT_EQ(root.mChildren[1]->mNumMeshes, 1u);
    EXPECT_EQ(root.mChildren[1]->mMeshes[0], 0u);
}

}  // namespace
