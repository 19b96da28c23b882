#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"
#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"
#include "ZOLT/src/io/assimp/internal/AssimpMeshes.h"
#include "ZOLT/src/io/assimp/internal/AssimpSkeletons.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/ModelTextures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <assimp/scene.h>
#include <assimp/texture.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PictureFilesTestSupport.h"
#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/FileTypes.h"

namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;

const zolt_test::ScratchFolder scratch("zolt_assimp_importer");

fs::path TempDir(const std::string& name)
{
    return scratch.Folder(name);
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

bool Logged(const ScopedLogCapture& capture, const std::string& message, const std::string& caller)
{
    for (const auto& line : capture.Messages()) {
        if (line.message == message && line.caller == caller) return true;
    }
    return false;
}

std::size_t CountLogged(const ScopedLogCapture& capture, const std::string& message)
{
    std::size_t count = 0;
    for (const auto& line : capture.Messages()) count += line.message == message ? 1 : 0;
    return count;
}

// A mesh of the given vertices and faces; every face keeps exactly the indices given.
aiMesh* MakeMesh(const std::string& name, const std::vector<aiVector3D>& vertices,
                 const std::vector<std::vector<unsigned int>>& faces, unsigned int primitive_types = 0)
{
    auto* mesh = new aiMesh();
    mesh->mName = name;
    mesh->mPrimitiveTypes = primitive_types;
    mesh->mNumVertices = static_cast<unsigned int>(vertices.size());
    mesh->mVertices = new aiVector3D[vertices.size()];
    std::copy(vertices.begin(), vertices.end(), mesh->mVertices);
    if (!faces.empty()) {
        mesh->mNumFaces = static_cast<unsigned int>(faces.size());
        mesh->mFaces = new aiFace[faces.size()];
        for (std::size_t i = 0; i < faces.size(); ++i) {
            mesh->mFaces[i].mNumIndices = static_cast<unsigned int>(faces[i].size());
            mesh->mFaces[i].mIndices = new unsigned int[faces[i].size()];
            std::copy(faces[i].begin(), faces[i].end(), mesh->mFaces[i].mIndices);
        }
    }
    return mesh;
}

aiNode* AddNode(aiNode* parent, const std::string& name, const aiMatrix4x4& transform = aiMatrix4x4(),
                const std::vector<unsigned int>& meshes = {})
{
    auto* node = new aiNode(name);
    node->mTransformation = transform;
    node->mParent = parent;
    if (!meshes.empty()) {
        node->mNumMeshes = static_cast<unsigned int>(meshes.size());
        node->mMeshes = new unsigned int[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), node->mMeshes);
    }
    aiNode** children = new aiNode*[parent->mNumChildren + 1];
    std::copy(parent->mChildren, parent->mChildren + parent->mNumChildren, children);
    children[parent->mNumChildren] = node;
    delete[] parent->mChildren;
    parent->mChildren = children;
    ++parent->mNumChildren;
    return node;
}

aiMatrix4x4 Translation(float x, float y, float z)
{
    aiMatrix4x4 matrix;
    return aiMatrix4x4::Translation(aiVector3D(x, y, z), matrix);
}

// A scene owning the meshes given and one default material.
struct SceneBuilder {
    aiScene scene;
    explicit SceneBuilder(const std::vector<aiMesh*>& meshes)
    {
        scene.mRootNode = new aiNode("root");
        scene.mNumMeshes = static_cast<unsigned int>(meshes.size());
        scene.mMeshes = new aiMesh*[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), scene.mMeshes);
        scene.mNumMaterials = 1;
        scene.mMaterials = new aiMaterial*[1]{new aiMaterial()};
    }
};

const std::vector<aiVector3D> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(AssimpMeshesTest, ImportMeshKeepsOnlyValidTriangles)
{
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned int>> faces;
        std::vector<glm::uvec3> expected;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"degenerate", {{0, 1, 2}, {3, 3, 1}, {2, 0, 2}}, {{0, 1, 2}},
         {"Object \"degenerate\" has 2 degenerated faces. These faces have been removed."}},
        // Points and lines are no triangles: skipped without reading past their one or two indices.
        {"points_and_lines", {{0}, {1, 2}, {0, 2, 3}}, {{0, 2, 3}}, {}},
        {"out_of_range", {{0, 1, 4}, {0, 1, 2}, {9, 9, 9}}, {{0, 1, 2}},
         {"Object \"out_of_range\" has 2 faces naming vertices it does not hold. These faces have been removed."}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedLogCapture capture;
        std::unique_ptr<aiMesh> mesh(MakeMesh(test.name, kSquare, test.faces));
        zolt::Triangulation triangulation;
        ai_utils::ImportMesh(*mesh, triangulation);
        EXPECT_EQ(triangulation.GetFaces(), test.expected);
        ASSERT_EQ(capture.Messages().size(), test.messages.size());
        for (std::size_t i = 0; i < test.messages.size(); ++i) {
            EXPECT_EQ(capture.Messages()[i].message, test.messages[i]);
            EXPECT_EQ(capture.Messages()[i].caller, "ai_utils::ImportMesh");
        }
    }
}

// A mesh of many faces has its triangles gathered beside its points: the same triangles as a mesh of few,
// and what its points and its faces say in the same order.
TEST(AssimpMeshesTest, ManyFacesAreGatheredBesideThePointsAsFewAre)
{
    for (const unsigned int sound_triangles : {4u, 70000u}) {
        SCOPED_TRACE(sound_triangles);
        std::vector<std::vector<unsigned int>> faces;
        std::vector<glm::uvec3> expected;
        for (unsigned int i = 0; i < sound_triangles; ++i) {
            faces.push_back(i % 2 == 0 ? std::vector<unsigned int>{0, 1, 2} : std::vector<unsigned int>{0, 2, 3});
            expected.push_back(i % 2 == 0 ? glm::uvec3(0, 1, 2) : glm::uvec3(0, 2, 3));
        }
        faces.insert(faces.begin() + 1, {3, 3, 1});
        faces.push_back({0, 1, 9});
        aiMesh* mesh = MakeMesh("many", kSquare, faces, aiPrimitiveType_TRIANGLE);
        for (unsigned int channel = 0; channel < 2; ++channel) {
            mesh->mNumUVComponents[channel] = 2;
            mesh->mTextureCoords[channel] = new aiVector3D[kSquare.size()];
        }
        SceneBuilder built({mesh});
        AddNode(built.scene.mRootNode, "node", aiMatrix4x4(), {0});

        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadScene(built.scene, "dir/many.obj"));
        zolt::Mesh imported;
        ASSERT_TRUE(importer.GetMesh(imported, 0));
        EXPECT_EQ(imported.triangulation->GetFaces(), expected);
        std::vector<std::string> said;
        for (const auto& line : capture.Messages()) {
            if (line.caller.rfind("ai_utils::Import", 0) == 0) said.push_back(line.message);
        }
        EXPECT_EQ(said, (std::vector<std::string>{
                            "Object \"many\" has more then one uv channels - only first is imported.",
                            "Object \"many\" has 1 degenerated faces. These faces have been removed.",
                            "Object \"many\" has 1 faces naming vertices it does not hold. These faces have been "
                            "removed."}));
    }
}

// A cloud of many points gets its colours and uvs filled beside its positions and normals: every array as a
// cloud of few gets it, in the same order of properties.
TEST(AssimpMeshesTest, ManyPointsGetEveryArrayAsFewDo)
{
    for (const unsigned int count : {5u, 70000u}) {
        SCOPED_TRACE(count);
        std::vector<aiVector3D> vertices(count);
        for (unsigned int i = 0; i < count; ++i) vertices[i] = aiVector3D(float(i), 1.0f, 0.0f);
        std::unique_ptr<aiMesh> mesh(MakeMesh("cloud", vertices, {}));
        mesh->mNormals = new aiVector3D[count];
        mesh->mColors[0] = new aiColor4D[count];
        mesh->mNumUVComponents[0] = 2;
        mesh->mTextureCoords[0] = new aiVector3D[count];
        for (unsigned int i = 0; i < count; ++i) {
            mesh->mNormals[i] = aiVector3D(0.0f, 0.0f, 2.0f);
            mesh->mColors[0][i] = aiColor4D(float(i % 7) / 7.0f, 0.5f, 1.0f, 0.25f);
            mesh->mTextureCoords[0][i] = aiVector3D(float(i), float(2 * i), 9.0f);
        }
        zolt::PointCloud cloud;
        ai_utils::ImportPoints(*mesh, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), cloud);
        ASSERT_EQ(cloud.GetSize(), count);
        std::vector<std::string> keys;
        for (const zolt::PointCloudProperty& property : cloud.GetProperties()) keys.push_back(property.key);
        EXPECT_EQ(keys, (std::vector<std::string>{zolt::PointCloud::POSITIONS, zolt::PointCloud::NORMALS,
                                                  zolt::PointCloud::COLORS, zolt::PointCloud::UVS}));
        const auto* colors = cloud.GetPropertyData<zolt::Color3f>(zolt::PointCloud::COLORS);
        const auto* uvs = cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
        for (unsigned int i = 0; i < count; ++i) {
            ASSERT_EQ(cloud.GetPositions()[i], glm::vec3(2.0f * float(i), 2.0f, 0.0f)) << i;
            ASSERT_EQ(cloud.GetNormals()[i], glm::vec3(0.0f, 0.0f, 1.0f)) << i;
            ASSERT_EQ(colors[i].r, float(i % 7) / 7.0f) << i;
            ASSERT_EQ(colors[i].b, 1.0f) << i;
            ASSERT_EQ(uvs[i], glm::vec2(float(i), float(2 * i))) << i;
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Bytes the heap holds for the program now (the address sanitizer's heap is another).
std::size_t HeapInUse() { return ::mallinfo2().uordblks; }
#endif

// Assimp gives every face an index array of its own. An import in this process frees them with the scene;
// only a process that ends right after its import (the worker) leaves them to its end.
TEST(AssimpImporterTest, OnlyAnEndingProcessLeavesTheFaceIndices)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap is not the one measured";
#else
    constexpr int SIDE = 300;
    std::string text;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    }
    for (int y = 0; y + 1 < SIDE; ++y) {
        for (int x = 0; x + 1 < SIDE; ++x) {
            const int corner = y * SIDE + x + 1;
            text += "f " + std::to_string(corner) + " " + std::to_string(corner + 1) + " " +
                    std::to_string(corner + SIDE) + "\nf " + std::to_string(corner + 1) + " " +
                    std::to_string(corner + SIDE + 1) + " " + std::to_string(corner + SIDE) + "\n";
        }
    }
    const fs::path path = TempDir("face_indices") / "grid.obj";
    WriteText(path, text);
    // A face's array of three indices takes at least 24 bytes of the heap.
    const std::size_t indices_bytes = std::size_t{2} * (SIDE - 1) * (SIDE - 1) * 24;
    const auto held_after = [&](const std::function<bool(zolt::AssimpImporter&)>& load) {
        const std::size_t before = HeapInUse();
        {
            zolt::AssimpImporter importer;
            EXPECT_TRUE(load(importer));
        }
        return HeapInUse() - std::min(before, HeapInUse());
    };
    EXPECT_LT(held_after([&](zolt::AssimpImporter& importer) { return importer.LoadFileInProcess(path.string()); }),
              indices_bytes / 4);
    EXPECT_GE(held_after([&](zolt::AssimpImporter& importer) {
                  return importer.LoadFileInProcess(path.string(),
                                                    zolt::AssimpImporter::SceneRelease::LeavingFaceIndices);
              }),
              indices_bytes);
#endif
}

TEST(AssimpMeshesTest, SurfacesAreToldFromPointsByPrimitiveTypes)
{
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned int>> faces;
        unsigned int primitive_types;
        bool surface;
    };
    const Case cases[] = {
        {"typed points", {{0}, {1}}, aiPrimitiveType_POINT, false},
        {"typed lines", {{0, 1}}, aiPrimitiveType_LINE, false},
        {"typed triangles", {{0, 1, 2}}, aiPrimitiveType_TRIANGLE, true},
        {"mixed", {{0}, {0, 1, 2}}, aiPrimitiveType_POINT | aiPrimitiveType_TRIANGLE, true},
        {"untyped points", {{0}, {1}}, 0, false},
        {"untyped triangles", {{0}, {0, 1, 2}}, 0, true},
        {"no faces", {}, 0, false},
    };
    for (const Case& test : cases) {
        std::unique_ptr<aiMesh> mesh(MakeMesh(test.name, kSquare, test.faces, test.primitive_types));
        EXPECT_EQ(ai_utils::HasSurfaceFaces(*mesh), test.surface) << test.name;
    }
}

TEST(AssimpMeshesTest, ImportPointsTransformsAndKeepsNormalsUnitLength)
{
    std::unique_ptr<aiMesh> mesh(MakeMesh("m", {{1, 2, 3}, {0, 0, 0}}, {}));
    mesh->mNormals = new aiVector3D[2]{{0, 0, 1}, aiVector3D(1, 1, 0).Normalize()};
    // The FBX import scale of 0.01 and a node stretched along x.
    const glm::mat4 transformation = glm::mat4(glm::vec4(0.02f, 0, 0, 0), glm::vec4(0, 0.01f, 0, 0),
                                               glm::vec4(0, 0, 0.01f, 0), glm::vec4(5, 0, 0, 1));
    zolt::PointCloud cloud;
    ai_utils::ImportPoints(*mesh, transformation, cloud);
    ASSERT_EQ(cloud.GetSize(), 2u);
    EXPECT_NEAR(cloud.GetPositions()[0].x, 5.02f, 1e-5f);
    EXPECT_NEAR(cloud.GetPositions()[0].y, 0.02f, 1e-6f);
    EXPECT_NEAR(cloud.GetPositions()[0].z, 0.03f, 1e-6f);
    const glm::vec3 up = cloud.GetNormals()[0];
    EXPECT_NEAR(glm::length(up), 1.0f, 1e-6f);
    EXPECT_NEAR(up.z, 1.0f, 1e-6f);
    // Surfaces stretched along x tilt their normals away from x.
    const glm::vec3 slanted = cloud.GetNormals()[1];
    EXPECT_NEAR(glm::length(slanted), 1.0f, 1e-6f);
    EXPECT_NEAR(slanted.x / slanted.y, 0.5f, 1e-5f);
}

TEST(AssimpMeshesTest, ImportPointsReportsMissingPositionsAndExtraUvChannels)
{
    ScopedLogCapture capture;
    aiMesh empty;
    empty.mName = "hollow";
    zolt::PointCloud untouched;
    ai_utils::ImportPoints(empty, glm::mat4(1.0f), untouched);
    EXPECT_EQ(untouched.GetSize(), 0u);
    EXPECT_TRUE(Logged(capture, "Object \"hollow\" has no vertex position data.", "ai_utils::ImportPoints"));

    std::unique_ptr<aiMesh> mesh(MakeMesh("uv", {{0, 0, 0}}, {}));
    mesh->mTextureCoords[0] = new aiVector3D[1]{{0.25f, 0.75f, 0.5f}};
    mesh->mTextureCoords[1] = new aiVector3D[1]{{1, 1, 1}};
    mesh->mColors[0] = new aiColor4D[1]{{0.1f, 0.2f, 0.3f, 0.4f}};
    zolt::PointCloud cloud;
    ai_utils::ImportPoints(*mesh, glm::mat4(1.0f), cloud);
    EXPECT_TRUE(Logged(capture, "Object \"uv\" has more then one uv channels - only first is imported.",
                       "ai_utils::ImportPoints"));
    EXPECT_EQ(cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[0], glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(cloud.GetColors()[0], zolt::Color3f(0.1f, 0.2f, 0.3f));
}

TEST(AssimpMeshesTest, NodeWalkHandsWorldTransformsDownAndListsEveryMesh)
{
    ScopedLogCapture capture;
    aiNode root("root");
    root.mTransformation = Translation(0, 0, 10);
    // Two nodes share a name but not their place; one node holds two meshes; one names a missing mesh.
    aiNode* first = AddNode(&root, "part", Translation(1, 0, 0), {0});
    AddNode(first, "part", Translation(0, 5, 0), {1, 2});
    AddNode(&root, "broken", aiMatrix4x4(), {7});

    std::vector<ai_utils::MeshNode> nodes;
    ai_utils::CollectMeshNodes(&root, 3, nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].mesh_index, 0u);
    EXPECT_EQ(glm::vec3(nodes[0].world[3]), glm::vec3(1, 0, 10));
    EXPECT_EQ(nodes[1].mesh_index, 1u);
    EXPECT_EQ(nodes[2].mesh_index, 2u);
    EXPECT_EQ(glm::vec3(nodes[1].world[3]), glm::vec3(1, 5, 10));
    EXPECT_EQ(nodes[2].world, nodes[1].world);
    EXPECT_TRUE(Logged(capture, "Node \"broken\" names mesh 7, but the scene holds 3 meshes.",
                       "ai_utils::CollectMeshNodes"));
}

// A skinned vertex goes where its bones' nodes and offsets put it, blended by weight; vertices without
// weight, or weighted only to bones no node is named after, stay where the mesh's node puts them.
TEST(AssimpImporterTest, SkinnedVerticesFollowTheirBonesNodesAndOffsets)
{
    aiMesh* square = MakeMesh("square", kSquare, {{0, 1, 2}, {0, 2, 3}}, aiPrimitiveType_TRIANGLE);
    square->mNumBones = 3;
    square->mBones = new aiBone*[3]{new aiBone(), new aiBone(), new aiBone()};
    const auto bone = [&](unsigned int index, const char* name, const aiMatrix4x4& offset,
                          const std::vector<aiVertexWeight>& weights) {
        aiBone& target = *square->mBones[index];
        target.mName = name;
        target.mOffsetMatrix = offset;
        target.mNumWeights = static_cast<unsigned int>(weights.size());
        target.mWeights = new aiVertexWeight[weights.size()];
        std::copy(weights.begin(), weights.end(), target.mWeights);
    };
    // The offsets take the mesh into the bones' frames: a move by (0, 0, 2) that the vertices lack.
    bone(0, "near", Translation(0, 0, 2), {{0, 1.0f}, {2, 0.5f}});
    bone(1, "far", Translation(-4, 0, 2), {{2, 0.5f}});
    bone(2, "gone", aiMatrix4x4(), {{1, 1.0f}});
    SceneBuilder built({square});
    AddNode(built.scene.mRootNode, "body", Translation(0, 10, 0), {0});
    aiNode* rig = AddNode(built.scene.mRootNode, "rig", Translation(1, 0, 0));
    AddNode(AddNode(rig, "near"), "far", Translation(4, 0, 0));

    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadScene(built.scene, "dir/model.dae"));
    zolt::Mesh mesh;
    ASSERT_TRUE(importer.GetMesh(mesh, 0));
    const glm::vec3* positions = mesh.points->GetPositions();
    EXPECT_EQ(positions[0], glm::vec3(1, 0, 2));
    EXPECT_EQ(positions[1], glm::vec3(1, 10, 0));
    EXPECT_EQ(positions[2], glm::vec3(2, 1, 2));
    EXPECT_EQ(positions[3], glm::vec3(0, 11, 0));
}

// A closed cone of `sides` sides around z (base ring at z 0, apex at z 1), every triangle turned out: a side
// triangle and a base triangle per side.
aiMesh* MakeFanCone(unsigned int sides)
{
    std::vector<aiVector3D> vertices;
    for (unsigned int i = 0; i < sides; ++i) {
        const float angle = 2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        vertices.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
    }
    const unsigned int apex = sides;
    const unsigned int centre = sides + 1;
    vertices.emplace_back(0.0f, 0.0f, 1.0f);
    vertices.emplace_back(0.0f, 0.0f, 0.0f);
    std::vector<std::vector<unsigned int>> faces;
    for (unsigned int i = 0; i < sides; ++i) {
        faces.push_back({i, (i + 1) % sides, apex});
        faces.push_back({centre, (i + 1) % sides, i});
    }
    return MakeMesh("cone", vertices, faces, aiPrimitiveType_TRIANGLE);
}

// Triangles of the mesh that face away from the mean of its vertices.
std::size_t OutwardTriangles(const zolt::Mesh& mesh)
{
    const glm::vec3* positions = mesh.points->GetPositions();
    glm::dvec3 sum(0.0);
    for (std::uint32_t i = 0; i < mesh.points->GetSize(); ++i) sum += glm::dvec3(positions[i]);
    const glm::vec3 centre(sum / static_cast<double>(mesh.points->GetSize()));
    std::size_t outward = 0;
    for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
        const glm::vec3 a = positions[face.x];
        const glm::vec3 b = positions[face.y];
        const glm::vec3 c = positions[face.z];
        outward += glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) > 0.0f ? 1 : 0;
    }
    return outward;
}

// A part comes with every triangle turned out where it is drawn: placed by a mirroring node, its triangles
// turn round, a large part's (gathered on a thread of its own) as a small one's. A skinned part is drawn where
// its bones place it, mirrored when they are and not when only its node is.
TEST(AssimpImporterTest, PartsFaceOutWhereTheyAreDrawnMirroredOrNot)
{
    const aiMatrix4x4 mirror = aiMatrix4x4(-1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1);
    struct Case {
        const char* name;
        // 2 faces a side: 32,768 sides give 65,536 faces, gathered beside the points.
        unsigned int sides;
        aiMatrix4x4 node;
        // Skinned to one bone of this placement, or not skinned.
        std::optional<aiMatrix4x4> bone;
    };
    const Case cases[] = {
        {"plain", 8, aiMatrix4x4(), std::nullopt},
        {"mirrored", 8, mirror, std::nullopt},
        {"large, plain", 1u << 15, aiMatrix4x4(), std::nullopt},
        {"large, mirrored", 1u << 15, mirror, std::nullopt},
        {"skinned, its bone mirrored", 8, aiMatrix4x4(), mirror},
        {"skinned, its node mirrored, its bone not", 8, mirror, Translation(0, 3, 0)},
        {"skinned, both mirrored", 8, mirror, mirror},
        {"large, skinned, its bone mirrored", 1u << 15, Translation(0, 3, 0), mirror},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        aiMesh* cone = MakeFanCone(test.sides);
        if (test.bone.has_value()) {
            cone->mNumBones = 1;
            cone->mBones = new aiBone*[1]{new aiBone()};
            aiBone& bone = *cone->mBones[0];
            bone.mName = "bone";
            bone.mNumWeights = cone->mNumVertices;
            bone.mWeights = new aiVertexWeight[cone->mNumVertices];
            for (unsigned int i = 0; i < cone->mNumVertices; ++i) bone.mWeights[i] = aiVertexWeight(i, 1.0f);
        }
        SceneBuilder built({cone});
        AddNode(built.scene.mRootNode, "body", test.node, {0});
        if (test.bone.has_value()) AddNode(built.scene.mRootNode, "bone", *test.bone);

        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadScene(built.scene, "dir/model.obj"));
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        ASSERT_EQ(mesh.triangulation->GetFaceCount(), 2u * test.sides);
        EXPECT_EQ(OutwardTriangles(mesh), 2u * test.sides);
    }
}

TEST(AssimpImporterTest, SceneWithSharedNamesSeveralMeshesPerNodeAndBadMaterial)
{
    ScopedLogCapture capture;
    aiMesh* triangles = MakeMesh("triangles", kSquare, {{0, 1, 2}, {0, 2, 3}}, aiPrimitiveType_TRIANGLE);
    aiMesh* points = MakeMesh("points", kSquare, {{0}, {1}, {2}, {3}}, aiPrimitiveType_POINT);
    aiMesh* stray = MakeMesh("stray", kSquare, {{0, 1, 2}}, aiPrimitiveType_TRIANGLE);
    stray->mMaterialIndex = 7;
    SceneBuilder built({triangles, points, stray});
    aiNode* group = AddNode(built.scene.mRootNode, "group", Translation(1, 0, 0), {0, 1});
    AddNode(group, "group", Translation(0, 2, 0), {2});

    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadScene(built.scene, "dir/model.obj"));
    ASSERT_EQ(importer.GetMeshCount(), 2u);
    ASSERT_EQ(importer.GetPointCloudCount(), 1u);
    EXPECT_EQ(importer.GetMeshNames(), (std::vector<std::string>{"triangles", "stray"}));
    EXPECT_EQ(importer.GetPointCloudNames(), std::vector<std::string>{"points"});
    EXPECT_EQ(importer.GetSkeletonCount(), 0u);

    zolt::Mesh first;
    zolt::Mesh second;
    ASSERT_TRUE(importer.GetMesh(first, 0));
    ASSERT_TRUE(importer.GetMesh(second, 1));
    EXPECT_EQ(first.points->GetPositions()[0], glm::vec3(1, 0, 0));
    // The inner node of the same name is placed by its own world transform.
    EXPECT_EQ(second.points->GetPositions()[0], glm::vec3(1, 2, 0));
    EXPECT_EQ(second.triangulation->GetFaceCount(), 1u);
    ASSERT_NE(second.material, nullptr);
    EXPECT_TRUE(Logged(capture,
                       "Object \"stray\" names material 7, but the file holds 1 materials. A default material is used.",
                       "AssimpImporter::AiImport"));

    // Two copies of one mesh share the converted parts and own their materials.
    zolt::Mesh again;
    ASSERT_TRUE(importer.GetMesh(again, 0));
    EXPECT_EQ(again.points, first.points);
    EXPECT_EQ(again.triangulation, first.triangulation);
    EXPECT_NE(again.material, first.material);
}

TEST(AssimpImporterTest, IndexFailuresNameTheRange)
{
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    zolt::Mesh mesh;
    zolt::PointCloud cloud;
    zolt::Skeleton skeleton;
    EXPECT_FALSE(importer.GetMesh(mesh, 0));
    EXPECT_FALSE(importer.GetMeshPoints(cloud, 3));
    EXPECT_FALSE(importer.GetPointCloud(cloud, 1));
    EXPECT_FALSE(importer.GetSkeleton(skeleton, 0));
    ASSERT_EQ(capture.Messages().size(), 3u);
    EXPECT_EQ(capture.Messages()[0].message, "Invalid mesh index: max available index is 18446744073709551615, received 0");
    EXPECT_EQ(capture.Messages()[0].caller, "zolt::AssimpImporter::GetMesh");
    EXPECT_EQ(capture.Messages()[1].message, "Invalid mesh index: max available index is 18446744073709551615, received 3");
    EXPECT_EQ(capture.Messages()[1].caller, "zolt::AssimpImporter::GetMeshPoints");
    EXPECT_EQ(capture.Messages()[2].message,
              "Invalid point cloud index: max available index is 18446744073709551615, received 1");
    EXPECT_EQ(capture.Messages()[2].caller, "zolt::AssimpImporter::GetPointCloud");
}

// A model path's directory is the text before its last separator, '/' or the '\\' of Windows ("./" when
// it has none), and textures are taken from there; its extension is the text after the first '.' of its
// file name (the whole path when the name has none).
TEST(AssimpImporterTest, AModelPathSplitsIntoDirectoryAndExtensionAtItsLastSeparator)
{
    const fs::path dir = TempDir("path_split");
    const std::string d = dir.string();
    WriteText(dir / "t.png", "png");
    WriteText(dir / "sub" / "t.png", "png");
    struct Case {
        std::string model;
        std::string texture;  // the file the texture "t.png" is found as
    };
    const Case textures[] = {
        {d + "/m.obj", d + "/t.png"},
        {d + "//m.obj", d + "//t.png"},
        {d + "/sub/", d + "/sub/t.png"},
        {d + "/sub//", d + "/sub//t.png"},
        {d + "/sub\\m.obj", d + "/sub/t.png"},
        {d + "/sub\\", d + "/sub/t.png"},
        {d + "/sub/..\\m.obj", d + "/sub/../t.png"},
        // From the working folder.
        {"m.obj", ".//t.png"},
        {"M.OBJ", ".//t.png"},
        {"", ".//t.png"},
        {"./m.obj", "./t.png"},
        {"sub/m.obj", "sub/t.png"},
        {"sub\\m.obj", "sub/t.png"},
        {"other/m.obj", ""},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const Case& test : textures) {
        SCOPED_TRACE(test.model);
        SceneBuilder built({MakeMesh("square", kSquare, {{0, 1, 2}}, aiPrimitiveType_TRIANGLE)});
        AddNode(built.scene.mRootNode, "square", aiMatrix4x4(), {0});
        const aiString texture("t.png");
        built.scene.mMaterials[0]->AddProperty(&texture, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadScene(built.scene, test.model));
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        // Found from the model's folder, the texture's path from the working folder is what the host names.
        const std::string found = mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse);
        EXPECT_EQ(found.empty() ? "" : zolt::worker::TexturePath(zolt::worker::ModelDirectory(test.model), found),
                  test.texture);
    }
    fs::current_path(before);

    // Files whose extensions no reader takes, named as the message gives them; a name without any
    // extension is said to have no type the importer reads, which the message lists.
    std::string types;
    for (file_types::Type type : file_types::ASSIMP_IMPORT_TYPES) {
        types += (types.empty() ? "." : ", .") + file_types::GetExtension(type);
    }
    const auto untyped = [&types](const fs::path& file) {
        return "'" + file.string() + "' has no file type the importer reads (" + types + ")";
    };
    const struct {
        fs::path file;
        std::string message;
    } extensions[] = {
        {dir / "M.Tar.XYZ", "File extension tar.xyz is not supported"},
        {dir / "noext", untyped(dir / "noext")},
        {dir / "a.b" / "model", untyped(dir / "a.b" / "model")},
        {dir / "a.b\\m.txt", "File extension txt is not supported"},
        {dir / "x.d\\model", untyped(dir / "x.d\\model")},
        {dir / ".hidden", "File extension hidden is not supported"},
    };
    for (const auto& test : extensions) {
        SCOPED_TRACE(test.file.string());
        WriteText(test.file, "v 0 0 0\n");
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(test.file.string()));
        EXPECT_TRUE(Logged(capture, test.message, "AssimpImporter::LoadFile"));
    }
}

TEST(AssimpImporterTest, RefusesMissingFilesUnknownExtensionsAndUnreadableFiles)
{
    const fs::path dir = TempDir("refusals");
    WriteText(dir / "scan.old.xyz", "1 2 3\n");
    WriteText(dir / "broken.ply", "ply\nformat unknown 7.0\nend_header\n");
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    EXPECT_FALSE(importer.LoadFile((dir / "missing.obj").string()));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_FALSE(importer.LoadFile((dir / "scan.old.xyz").string()));
    EXPECT_TRUE(Logged(capture, "File extension old.xyz is not supported", "AssimpImporter::LoadFile"));
    const std::string broken = (dir / "broken.ply").string();
    EXPECT_FALSE(importer.LoadFile(broken));
    EXPECT_TRUE(Logged(capture, "File \"" + broken + "\" cannot be loaded.", "AssimpImporter::AiImport"));
    EXPECT_FALSE(importer.IsLoaded());
    EXPECT_EQ(importer.GetMeshCount() + importer.GetPointCloudCount(), 0u);
}

// A texture the model names is used wherever it lies, in every way that writers spell its path, and named
// from the model's folder.
TEST(AssimpImporterTest, TexturePathsResolveFromTheModelFolderInEveryForm)
{
    const fs::path root = TempDir("textures");
    const fs::path model = root / "model";
    WriteText(model / "wood.png", "png");
    WriteText(model / "maps" / "bump.png", "png");
    WriteText(root / "secret.png", "png");
    WriteText(root / "textures" / "top.png", "png");
    WriteText(root / "textures" / "old paint.png", "png");
    WriteText(root / "textures" / "100%41.png", "png");  // a literal '%' comes before its decoded form
    WriteText(root / "textures" / "100A.png", "png");
    const std::string dir = model.string();
    const std::string abs = (root / "textures" / "top.png").string();
    struct Case {
        std::string texture;
        std::string expected;
    };
    const Case cases[] = {
        {"wood.png", "wood.png"},
        {"maps/bump.png", "maps/bump.png"},
        {"maps/../wood.png", "maps/../wood.png"},
        {"missing.png", ""},
        {"*0", ""},
        {"../secret.png", "../secret.png"},
        {"./../textures/top.png", "./../textures/top.png"},
        {abs, abs},
        // Written on Windows.
        {".\\wood.png", "./wood.png"},
        {"maps\\bump.png", "maps/bump.png"},
        {"..\\textures\\top.png", "../textures/top.png"},
        // URIs: a relative path after "//" as some exporters write it, absolute ones with or without a host.
        {"file://..\\textures\\top.png", "../textures/top.png"},
        {"file://../textures/top.png", "../textures/top.png"},
        {"file://" + abs, abs},
        {"FILE://localhost" + abs, abs},
        {"file:" + abs, abs},
        {"file://../textures/old%20paint.png", "../textures/old paint.png"},
        {"file://../textures/missing.png", ""},
        // Escapes left in a plain path.
        {"../textures/old%20paint.png", "../textures/old paint.png"},
        {"../textures/100%41.png", "../textures/100%41.png"},
        {"../textures/100%4", ""},
    };
    ScopedLogCapture capture;
    for (const Case& test : cases) {
        EXPECT_EQ(ai_utils::FindTextureFile(dir, test.texture), test.expected) << test.texture;
    }
    EXPECT_EQ(CountLogged(capture, "Texture file 'file://../textures/missing.png' named by the model is missing or "
                                   "not a file and is not used."),
              1u);
    for (const auto& line : capture.Messages()) {
        EXPECT_EQ(line.message.find("outside"), std::string::npos) << line.message;
    }

    aiMaterial material;
    aiString wood("wood.png");
    aiString beside("..\\secret.png");
    material.AddProperty(&wood, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
    material.AddProperty(&beside, AI_MATKEY_TEXTURE(aiTextureType_NORMALS, 0));
    const aiColor4D diffuse(1.0f, 0.5f, 0.0f, 1.0f);
    material.AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    const float shininess = -3.0f;
    material.AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
    zolt::MaterialModel converted;
    ai_utils::HeldPictures pictures;
    ai_utils::MaterialPictures shown;
    ai_utils::TextureSources textures(dir, nullptr, pictures);
    ai_utils::ImportMaterial(material, textures, converted, shown);
    EXPECT_EQ(converted.GetTextureFile(zolt::MaterialTextures::Diffuse), "wood.png");
    EXPECT_EQ(converted.GetTextureFile(zolt::MaterialTextures::NormalMap), "../secret.png");
    EXPECT_EQ(converted.GetMaterialColor(zolt::MaterialColors::Diffuse), zolt::Color4b(255, 127, 0, 255));
    EXPECT_EQ(converted.GetMaterialShininess(), 0u);
}

// What would block the reader (a FIFO), never end (a device) or holds no picture (a folder) is refused
// before anything opens it, with one warning however many materials name it.
TEST(AssimpImporterTest, TexturesThatAreNoRegularFilesAreRefusedOnce)
{
    const fs::path root = TempDir("special_textures");
    const fs::path dir = root / "model";
    fs::create_directories(dir);
    const fs::path fifo = root / "pipe.png";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root / "folder.png");
    const std::string not_regular = "' named by the model is not a regular file (a pipe or a device) and is not used.";
    const std::string not_file = "' named by the model is missing or not a file and is not used.";
    struct Case {
        std::string reference;
        std::string warning;
    };
    const Case cases[] = {
        {"../pipe.png", "Texture file '../pipe.png" + not_regular},
        {"file://..\\pipe.png", "Texture file 'file://..\\pipe.png" + not_regular},
        {"/dev/zero", "Texture file '/dev/zero" + not_regular},
        {"file:///dev/null", "Texture file 'file:///dev/null" + not_regular},
        {"../folder.png", "Texture file '../folder.png" + not_file},
    };
    ai_utils::HeldPictures pictures;
    ai_utils::TextureSources textures(dir.string(), nullptr, pictures);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reference);
        ScopedLogCapture capture;
        for (int material_count = 0; material_count < 2; ++material_count) {
            aiMaterial material;
            aiString reference(test.reference);
            material.AddProperty(&reference, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
            zolt::MaterialModel converted;
            ai_utils::MaterialPictures shown;
            ai_utils::ImportMaterial(material, textures, converted, shown);
            EXPECT_EQ(converted.GetTextureFile(zolt::MaterialTextures::Diffuse), "");
        }
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, test.warning);
        EXPECT_EQ(capture.Messages()[0].caller, "ai_utils::ImportMaterial");
    }
}

// The bytes of a PNG holding the picture, as a model file embeds it.
std::string PngBytes(const zolt::Image& picture, const fs::path& scratch_path)
{
    EXPECT_TRUE(picture.SaveToFile(scratch_path.string()));
    std::ifstream stream(scratch_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// An embedded picture kept in its file format (height 0, width the byte count), as Assimp hands it over.
// A model whose one triangle takes the texture reference as its diffuse map, written in the two ways
// Assimp treats overlong paths differently: an OBJ file's material library loses them whole, a COLLADA
// image has them cut to the length Assimp keeps.
std::string WriteTexturedModel(const fs::path& folder, const std::string& format, const std::string& reference)
{
    if (format == "obj") {
        WriteText(folder / "model.mtl", "newmtl paint\nmap_Kd " + reference + "\n");
        WriteText(folder / "model.obj", "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                        "usemtl paint\nf 1/1 2/2 3/3\n");
        return (folder / "model.obj").string();
    }
    WriteText(folder / "model.dae", R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_images><image id="picture"><init_from>)" + reference + R"(</init_from></image></library_images>
  <library_effects><effect id="look"><profile_COMMON>
    <newparam sid="surface"><surface type="2D"><init_from>picture</init_from></surface></newparam>
    <newparam sid="sampler"><sampler2D><source>surface</source></sampler2D></newparam>
    <technique sid="common"><lambert><diffuse><texture texture="sampler" texcoord="uv"/></diffuse></lambert></technique>
  </profile_COMMON></effect></library_effects>
  <library_materials><material id="paint"><instance_effect url="#look"/></material></library_materials>
  <library_geometries><geometry id="triangle"><mesh>
    <source id="corners"><float_array id="corner-values" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#corner-values" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="vertices"><input semantic="POSITION" source="#corners"/></vertices>
    <triangles material="surface-paint" count="1">
      <input semantic="VERTEX" source="#vertices" offset="0"/><p>0 1 2</p>
    </triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="scene"><node id="shape">
    <instance_geometry url="#triangle"><bind_material><technique_common>
      <instance_material symbol="surface-paint" target="#paint"/>
    </technique_common></bind_material></instance_geometry>
  </node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)");
    return (folder / "model.dae").string();
}

// Texture references as model files give them: used when sound, otherwise refused with the warning a
// user can act on, never opening some other file than the one the model names.
TEST(AssimpImporterTest, TextureReferencesOfModelFilesAreUsedOrRefusedWithAWarning)
{
    const fs::path root = TempDir("texture_references");
    // 1,100 bytes whose first 1,023 (what Assimp keeps) name an existing picture, so a cut path would
    // quietly draw the wrong one.
    const std::string folders = "d" + std::string(199, 'e') + "/" + std::string(200, 'e') + "/" +
                                std::string(200, 'e') + "/" + std::string(200, 'e') + "/" + std::string(200, 'e') + "/";
    const std::string cut = folders + "wood_texture_a.png";
    ASSERT_EQ(cut.size(), 1023u);
    const std::string overlong = cut + "." + std::string(76, 'x');
    ASSERT_EQ(overlong.size(), 1100u);
    const std::string longest = folders + "wood_texture_.png";
    ASSERT_EQ(longest.size(), 1022u);
    const std::string too_long = "Texture path '" + overlong.substr(0, 60) +
                                 "...' named by the model is too long to be read whole (1023 bytes or more) and is "
                                 "not used.";
    const std::string missing = "' named by the model is missing or not a file and is not used.";
    struct Case {
        const char* name;
        const char* format;
        std::string reference;
        std::string texture;  // below the model's folder; empty when refused
        std::string warning;  // empty when there is none
    };
    const Case cases[] = {
        {"sound uri", "obj", "file:wood%20grain.png", "wood grain.png", ""},
        {"sound uri in collada", "dae", "file:wood%20grain.png", "wood grain.png", ""},
        // The escape would end the path early: "x.png" exists, but the model names "x.png<NUL>.jpg".
        {"nul escape", "obj", "file:x.png%00.jpg", "", "Texture file 'file:x.png%00.jpg" + missing},
        {"escaped nul in a plain path", "obj", "x.png%00.jpg", "", "Texture file 'x.png%00.jpg" + missing},
        {"overlong path", "obj", overlong, "", too_long},
        {"overlong path after options", "obj", "-bm 0.5 -o 1 -1 0 -clamp on " + overlong, "", too_long},
        {"overlong path in collada", "dae", overlong, "", too_long},
        // A path of exactly the kept length cannot be told from a cut one; one byte less is used.
        {"path as long as Assimp keeps", "obj", cut, "", too_long},
        {"longest path used", "obj", longest, longest, ""},
    };
    // The textures are decoded at the import: a sound reference names a picture.
    const auto write_picture = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(zolt::Image(1, 1).SaveToFile(path.string()));
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = root / test.name;
        for (const std::string& name : {std::string("wood grain.png"), std::string("x.png"), cut, longest}) {
            write_picture(folder / name);
        }
        const std::string model = WriteTexturedModel(folder, test.format, test.reference);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile(model));
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        const std::string expected = test.texture.empty() ? "" : folder.string() + "/" + test.texture;
        EXPECT_EQ(mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse), expected);
        std::vector<std::string> warnings;
        for (const auto& line : capture.Messages()) {
            EXPECT_EQ(line.message.find('\0'), std::string::npos);
            if (line.caller == "ai_utils::ImportMaterial") {
                EXPECT_EQ(line.type, ulog::Type::Warning);
                warnings.push_back(line.message);
            }
        }
        EXPECT_EQ(warnings, test.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{test.warning});
    }
}

// A material library's text as Assimp read it is walked for paths too long to keep: a texture statement
// in any letter case, after its options, to the end of its line however it ends; nothing else.
TEST(AssimpImporterTest, OverlongTexturePathsAreFoundInTheLibrarysText)
{
    // One byte past what Assimp keeps of a path, and the longest it keeps.
    const std::string overlong = "wood" + std::string(MAXLEN - 8, 'x') + ".png";
    const std::string kept = "wood" + std::string(MAXLEN - 9, 'x') + ".png";
    const std::string warning = "Texture path '" + overlong.substr(0, 60) +
                                "...' named by the model is too long to be read whole (1023 bytes or more) and is "
                                "not used.";
    struct Case {
        const char* name;
        std::string text;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"diffuse", "newmtl a\nmap_Kd " + overlong + "\n", 1},
        {"every texture statement in any case", "MAP_KD " + overlong + "\nnorm " + overlong + "\nDisp " + overlong +
                                                    "\nmap_disp " + overlong + "\nmap_Kn " + overlong + "\n", 5},
        {"after options", "map_Kd -bm 0.5 -o 1 -1 0 -clamp on " + overlong + "\n", 1},
        {"windows line ends and blanks", "\t map_Kd  " + overlong + " \t\r\n", 1},
        {"last line without its end", "newmtl a\nmap_Kd " + overlong, 1},
        {"longest path kept", "map_Kd " + kept + "\n", 0},
        {"no texture statement", "map_Ks " + overlong + "\n# map_Kd " + overlong + "\n", 0},
        {"empty", "", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedLogCapture capture;
        ai_utils::WarnOfOverlongTexturePaths(test.text);
        EXPECT_EQ(CountLogged(capture, warning), test.warnings);
        EXPECT_EQ(capture.Messages().size(), test.warnings);
    }
}

aiTexture* CompressedTexture(const std::string& bytes, const std::string& file_name)
{
    auto* texture = new aiTexture();
    texture->mWidth = static_cast<unsigned int>(bytes.size());
    texture->mHeight = 0;
    texture->pcData = new aiTexel[(bytes.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
    std::memcpy(texture->pcData, bytes.data(), bytes.size());
    texture->mFilename = file_name;
    return texture;
}

// The material a model's material naming `reference` as its diffuse texture becomes, as handed out with
// the pictures `textures` put into `pictures`.
zolt::MaterialModel ConvertDiffuseTexture(ai_utils::TextureSources& textures, const ai_utils::HeldPictures& pictures,
                                          const std::string& reference)
{
    aiMaterial material;
    aiString name(reference);
    material.AddProperty(&name, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
    zolt::MaterialModel converted;
    ai_utils::MaterialPictures shown;
    ai_utils::ImportMaterial(material, textures, converted, shown);
    pictures.Dress(converted, shown);
    return converted;
}

// Nothing logged for an empty message, else that one message alone.
void ExpectOnlyMessage(const ScopedLogCapture& capture, const std::string& message)
{
    if (message.empty()) {
        EXPECT_TRUE(capture.Messages().empty());
        return;
    }
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, message);
}

// A texture reference leads to a picture embedded in the file ("*n" or the embedded picture's file name),
// to a file beside the model, or nowhere; each reference that leads nowhere is named in one warning
// however many materials use it, and each embedded picture is decoded once for all of them.
TEST(AssimpImporterTest, TextureReferencesReachEmbeddedPicturesOrFilesOrAreNamedOnce)
{
    const fs::path dir = TempDir("embedded");
    WriteText(dir / "wood.png", "png");
    fs::create_directories(dir / "maps");
    zolt::Image picture(2, 1);
    picture.SetPixel(0, 0, zolt::Color3b(200, 10, 20));
    picture.SetPixel(1, 0, zolt::Color3b(5, 150, 250));
    const std::string png = PngBytes(picture, dir / "picture.png");

    aiScene scene;
    scene.mNumTextures = 3;
    scene.mTextures = new aiTexture*[3]{CompressedTexture(png, "C:\\art\\paper.png"),
                                        CompressedTexture("not a picture at all", "broken.png"),
                                        new aiTexture()};
    scene.mTextures[2]->mWidth = 1;
    scene.mTextures[2]->mHeight = 1;
    scene.mTextures[2]->pcData = new aiTexel[1];
    scene.mTextures[2]->mFilename = "raw.bmp";

    const std::string missing =
        "Texture file 'missing.png' named by the model is missing or not a file and is not used.";
    struct Case {
        std::string reference;
        bool embedded;  // expected to carry the decoded picture
        std::string file;
        std::string warning;  // empty: nothing logged
    };
    const Case cases[] = {
        {"*0", true, "", ""},
        {"..\\..\\Desktop\\paper.png", true, "", ""},
        {"wood.png", false, "wood.png", ""},  // named from the model's folder
        {"*7", false, "", "Texture '*7' names a picture that the file does not hold and is not used."},
        {"*1", false, "", "Texture \"*1\" can not be loaded. It is not a PNG, JPEG, GIF or BMP picture."},
        {"*2", false, "", "Embedded texture '*2' is stored as raw texels, which are not read; it is not used."},
        // Digits only: with a sign, a space or past the index type, "*n" is no reference to a picture,
        // rather than picture 0 that a wrapped number would give.
        {"*00", true, "", ""},
        {"*+0", false, "", ""},
        {"*-0", false, "", ""},
        {"* 0", false, "", ""},
        {"*0 ", false, "", ""},
        {"*", false, "", ""},
        {"*4294967296", false, "", ""},
        {"*18446744073709551616", false, "", ""},
        {"missing.png", false, "", missing},
        {"missing.png", false, "", ""},  // already named once
        {"maps", false, "", "Texture file 'maps' named by the model is missing or not a file and is not used."},
        {"/no/such/folder/abs.png", false, "",
         "Texture file '/no/such/folder/abs.png' named by the model is missing or not a file and is not used."},
        // A NUL inside Assimp's string would otherwise end the path at "wood.png".
        {std::string("wood.png\0.jpg", 13), false, "",
         "Texture file 'wood.png\\x00.jpg' named by the model is missing or not a file and is not used."},
    };
    ai_utils::HeldPictures pictures;
    ai_utils::TextureSources textures(dir.string(), &scene, pictures);
    std::shared_ptr<const zolt::Image> first_embedded;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reference);
        ScopedLogCapture capture;
        const zolt::MaterialModel converted = ConvertDiffuseTexture(textures, pictures, test.reference);
        EXPECT_EQ(converted.GetTextureFile(zolt::MaterialTextures::Diffuse), test.file);
        const auto embedded = converted.GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
        ASSERT_EQ(embedded != nullptr, test.embedded);
        if (embedded) {
            ASSERT_EQ(embedded->GetWidth(), 2);
            EXPECT_EQ(embedded->GetPixel(0, 0), zolt::Color4b(200, 10, 20, 255));
            EXPECT_EQ(embedded->GetPixel(1, 0), zolt::Color4b(5, 150, 250, 255));
            if (first_embedded) {
                EXPECT_EQ(embedded, first_embedded);
            }
            first_embedded = embedded;
        }
        ExpectOnlyMessage(capture, test.warning);
    }

    // Through the importer: two parts whose materials name one missing file and one embedded picture get
    // one warning and share the picture.
    aiMesh* left = MakeMesh("left", kSquare, {{0, 1, 2}}, aiPrimitiveType_TRIANGLE);
    aiMesh* right = MakeMesh("right", kSquare, {{0, 2, 3}}, aiPrimitiveType_TRIANGLE);
    right->mMaterialIndex = 1;
    SceneBuilder built({left, right});
    AddNode(built.scene.mRootNode, "left", aiMatrix4x4(), {0});
    AddNode(built.scene.mRootNode, "right", aiMatrix4x4(), {1});
    delete built.scene.mMaterials[0];
    delete[] built.scene.mMaterials;
    built.scene.mNumMaterials = 2;
    built.scene.mMaterials = new aiMaterial*[2]{new aiMaterial(), new aiMaterial()};
    aiString embedded_reference("*0");
    aiString missing_reference("missing.png");
    for (aiMaterial* material : {built.scene.mMaterials[0], built.scene.mMaterials[1]}) {
        material->AddProperty(&embedded_reference, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
        material->AddProperty(&missing_reference, AI_MATKEY_TEXTURE(aiTextureType_NORMALS, 0));
    }
    built.scene.mNumTextures = 1;
    built.scene.mTextures = new aiTexture*[1]{CompressedTexture(png, "paper.png")};
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadScene(built.scene, (dir / "model.fbx").string()));
    EXPECT_EQ(CountLogged(capture, missing), 1u);
    zolt::Mesh first;
    zolt::Mesh second;
    ASSERT_TRUE(importer.GetMesh(first, 0));
    ASSERT_TRUE(importer.GetMesh(second, 1));
    const auto first_picture = first.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
    ASSERT_NE(first_picture, nullptr);
    EXPECT_EQ(first_picture, second.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse));
    EXPECT_EQ(first.material->GetTextureFile(zolt::MaterialTextures::Diffuse), "");
    EXPECT_EQ(first.material->GetEmbeddedTexture(zolt::MaterialTextures::NormalMap), nullptr);
}

// A PNG whose header claims the sides, with enough (undecodable) pixel bytes that its checks pass: what a
// model's texture weighs is read from its header, and nothing is decoded to weigh it.
std::string ClaimedPng(std::uint32_t width, std::uint32_t height)
{
    zolt::testing::Bytes png = zolt::testing::PngHeader(width, height, 8, 6);
    zolt::testing::AppendChunk(png, "IDAT", zolt::testing::Bytes(16 * 1024, 0));
    zolt::testing::AppendChunk(png, "IEND", {});
    return std::string(png.begin(), png.end());
}

// The embedded pictures of one model are weighed before any is decoded, in the order the materials name
// them; those that would take the model's textures past the budget are not used, each named in a warning,
// and take nothing of it. Texture files are not weighed here: the host decodes them.
TEST(AssimpImporterTest, EmbeddedTexturesPastTheModelsBudgetAreNotUsed)
{
    const fs::path dir = TempDir("texture_budget");
    std::ofstream(dir / "huge.png", std::ios::binary) << ClaimedPng(16384, 16384);
    aiScene scene;
    scene.mNumTextures = 4;
    scene.mTextures = new aiTexture*[4]{CompressedTexture(ClaimedPng(8192, 8192), "a.png"),   // 256 MB decoded
                                        CompressedTexture(ClaimedPng(8192, 4096), "b.png"),   // 128 MB
                                        CompressedTexture(ClaimedPng(8192, 8192), "c.png"),
                                        CompressedTexture(ClaimedPng(4096, 8192), "d.png")};
    static_assert(ai_utils::TextureSources::TEXTURE_BUDGET == std::uint64_t(512) << 20);
    const std::string past = "Embedded texture '*2' is not used: with its 8192 x 8192 pixels the model's textures "
                             "would take more than 512 MB.";
    struct Case {
        std::string reference;
        std::string warning;  // empty: no warning
    };
    const Case cases[] = {{"*0", ""}, {"*1", ""}, {"huge.png", ""}, {"*2", past}, {"*3", ""}};
    ai_utils::HeldPictures pictures;
    ai_utils::TextureSources textures(dir.string(), &scene, pictures);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reference);
        ScopedLogCapture capture;
        ConvertDiffuseTexture(textures, pictures, test.reference);
        std::vector<std::string> warnings;
        for (const auto& line : capture.Messages()) {
            if (line.type == utils::LogEntry::Warning) warnings.push_back(line.message);
        }
        EXPECT_EQ(warnings, test.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{test.warning});
    }
}

// The texture files of one model are decoded together, after its embedded pictures took their part of the
// budget, each weighed from its header in the order the materials name them: those past the budget are not
// used, with a warning naming them; one that does not decode is not used, with one error naming it. The
// others are the materials' pictures, beside their files' names.
TEST(AssimpImporterTest, TextureFilesAreDecodedTogetherWithinTheBudget)
{
    const fs::path dir = TempDir("texture_file_budget");
    const auto picture = [&dir](const std::string& name, std::uint16_t width, std::uint16_t height) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(zolt::Image(width, height).SaveToFile(path));
        return path;
    };
    const std::string square = picture("square.png", 16, 16);  // 1 KiB decoded
    const std::string half = picture("half.png", 16, 8);
    const std::string second = picture("second.png", 16, 16);
    const std::string other_half = picture("other_half.png", 8, 16);
    const std::string tiny = picture("tiny.png", 1, 1);
    const std::string broken = (dir / "broken.png").string();
    std::ofstream(broken, std::ios::binary) << ClaimedPng(4, 4);
    // Half of the budget goes to an embedded picture, shown in two slots; one that no material shows takes
    // none of it.
    const auto embedded = std::make_shared<zolt::Image>(16, 32);
    const std::uint64_t budget = 4 * 1024;
    // The last names the first file from the model's folder, as the model reader gives names: one file.
    const std::vector<std::string> named = {square, half, square, broken, second, other_half, tiny, "square.png"};
    ai_utils::ImportedParts parts;
    parts.materials.resize(named.size() + 1);
    parts.pictures.AddApart(std::make_shared<zolt::Image>(32, 32));
    parts.material_pictures.resize(1);
    const std::uint32_t shown = parts.pictures.AddApart(embedded);
    parts.material_pictures[0][zolt::MaterialTextures::Diffuse] = shown;
    parts.material_pictures[0][zolt::MaterialTextures::DisplacementMap] = shown;
    for (std::size_t i = 0; i < named.size(); ++i) {
        parts.materials[i + 1].SetTextureFile(zolt::MaterialTextures::NormalMap, named[i]);
    }
    WriteText(dir / "m.obj", "v 0 0 0\n");
    const zolt::worker::ModelFile model((dir / "m.obj").string());
    ScopedLogCapture capture;
    zolt::worker::DecodeTextureFiles(parts, model, budget);
    std::vector<zolt::MaterialModel> materials;
    for (std::size_t i = 0; i < parts.materials.size(); ++i) materials.push_back(parts.MaterialOf(i));

    const auto past = [](const std::string& path, const std::string& sides) {
        return "Texture file '" + path + "' named by the model is not used: with its " + sides +
               " pixels the model's textures would take more than 4 KB.";
    };
    struct Expected {
        const std::string& file;
        int width;  // 0: not used
    };
    const Expected expected[] = {{square, 16}, {half, 16},      {square, 16}, {broken, 0},
                                 {second, 0},  {other_half, 8}, {tiny, 0},    {square, 16}};
    for (std::size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(named[i]);
        const zolt::MaterialModel& material = materials[i + 1];
        const auto decoded = material.GetEmbeddedTexture(zolt::MaterialTextures::NormalMap);
        if (expected[i].width == 0) {
            EXPECT_EQ(decoded, nullptr);
            EXPECT_EQ(material.GetTextureFile(zolt::MaterialTextures::NormalMap), "");
        } else {
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(decoded->GetWidth(), expected[i].width);
            EXPECT_EQ(material.GetTextureFile(zolt::MaterialTextures::NormalMap), expected[i].file);
        }
    }
    // The same file is one picture for every material that names it.
    EXPECT_EQ(materials[1].GetEmbeddedTexture(zolt::MaterialTextures::NormalMap),
              materials[3].GetEmbeddedTexture(zolt::MaterialTextures::NormalMap));
    EXPECT_EQ(materials[1].GetEmbeddedTexture(zolt::MaterialTextures::NormalMap),
              materials[8].GetEmbeddedTexture(zolt::MaterialTextures::NormalMap));
    EXPECT_EQ(materials[0].GetEmbeddedTexture(zolt::MaterialTextures::Diffuse), embedded);
    std::vector<std::pair<utils::LogEntry::Type, std::string>> logged;
    for (const auto& line : capture.Messages()) logged.emplace_back(line.type, line.message);
    EXPECT_EQ(logged, (std::vector<std::pair<utils::LogEntry::Type, std::string>>{
                          {utils::LogEntry::Error, "Texture file '" + broken +
                                                       "' named by the model can not be loaded. It can not be "
                                                       "decoded: bad compression."},
                          {utils::LogEntry::Warning, past(second, "16 x 16")},
                          {utils::LogEntry::Warning, past(tiny, "1 x 1")}}));
}

// A hip with a spine and a head above it; the spine's end site lies on its x axis.
const char* const kBvh = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Spine
  {
    OFFSET 2 0 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Head
    {
      OFFSET 3 0 0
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
Frame Time: FRAME_TIME
0 0 0 0 0 0 0 0 0 0 0 0
1 0 0 0 0 0 0 0 0 0 0 0
2 0 0 0 0 0 0 0 0 0 0 0
)";

std::string BvhWithFrameTime(const std::string& frame_time)
{
    std::string text = kBvh;
    text.replace(text.find("FRAME_TIME"), 10, frame_time);
    return text;
}

TEST(AssimpImporterTest, BvhGivesSkeletonBoneLengthsAndAction)
{
    const fs::path path = TempDir("bvh") / "walk.bvh";
    WriteText(path, BvhWithFrameTime("0.5"));
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path.string()));
    ASSERT_EQ(importer.GetSkeletonCount(), 1u);
    zolt::Skeleton skeleton;
    ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
    EXPECT_EQ(skeleton.GetName(), "Hips");
    EXPECT_EQ(skeleton.GetAllBoneCaptions(), (std::vector<std::string>{"Spine", "Head"}));
    const zolt::Bone* spine = skeleton.GetBone(std::string("Spine"));
    const zolt::Bone* head = skeleton.GetBone(std::string("Head"));
    ASSERT_NE(head, nullptr);
    // The spine reaches its child on its x axis; the head's end site is off its axis.
    EXPECT_FLOAT_EQ(spine->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(head->GetLength(), 1.0f);
    EXPECT_EQ(head->GetParent(), spine);

    std::vector<zolt::SkeletonAction> actions;
    ASSERT_TRUE(importer.GetAllSkeletonActions("Hips", actions));
    ASSERT_EQ(actions.size(), 1u);
    const zolt::SkeletonAction& action = actions[0];
    EXPECT_FLOAT_EQ(action.frame_rate, 2.0f);
    EXPECT_EQ(action.skeleton_name, "Hips");
    ASSERT_EQ(action.root_position.keyframes.size(), 3u);
    EXPECT_FLOAT_EQ(action.root_position.keyframes[2].time, 1.0f);
    EXPECT_FLOAT_EQ(action.root_position.keyframes[2].value.x, 2.0f);
    ASSERT_EQ(action.bone_channels.count("Head"), 1u);
    // Bone positions are relative to the parent's tail.
    EXPECT_EQ(action.bone_channels.at("Head").position.keyframes[0].value, glm::vec3(0, 0, 0));
}

TEST(AssimpImporterTest, UnusableTicksPerSecondFallBackToTheDefault)
{
    // A frame time of 0 in a BVH file gives an infinite rate.
    const fs::path path = TempDir("bvh") / "still.bvh";
    WriteText(path, BvhWithFrameTime("0"));
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path.string()));
    std::vector<zolt::SkeletonAction> actions;
    ASSERT_TRUE(importer.GetAllSkeletonActions(actions));
    EXPECT_FLOAT_EQ(actions[0].frame_rate, 25.0f);
    EXPECT_FLOAT_EQ(actions[0].root_position.keyframes[2].time, 2.0f / 25.0f);

    // Assimp leaves 0 when a file does not say.
    aiAnimation animation;
    animation.mName = "Armature|Walk|Extra";
    animation.mTicksPerSecond = 0.0;
    animation.mNumChannels = 1;
    animation.mChannels = new aiNodeAnim*[1]{new aiNodeAnim()};
    animation.mChannels[0]->mNodeName = "Armature";
    animation.mChannels[0]->mNumPositionKeys = 1;
    animation.mChannels[0]->mPositionKeys = new aiVectorKey[1]{aiVectorKey(50.0, aiVector3D(100, 0, 0))};
    const ai_utils::AiAction ai_action(animation);
    EXPECT_EQ(ai_action.GetName(), "Walk");
    EXPECT_TRUE(ai_action.AppliesTo("Armature"));
    EXPECT_FALSE(ai_action.AppliesTo("Other"));
    zolt::Skeleton skeleton;
    skeleton.SetName("Armature");
    zolt::SkeletonAction action;
    ai_action.FillSkeletonAction(skeleton, 0.01f, action, ai_utils::BoneTurns{});
    EXPECT_FLOAT_EQ(action.frame_rate, 25.0f);
    ASSERT_EQ(action.root_position.keyframes.size(), 1u);
    EXPECT_FLOAT_EQ(action.root_position.keyframes[0].time, 2.0f);
    EXPECT_FLOAT_EQ(action.root_position.keyframes[0].value.x, 1.0f);
    EXPECT_TRUE(Logged(capture,
                       "Animation \"Armature|Walk|Extra\" has no usable ticks per second (0.000000); 25.000000 are "
                       "assumed.",
                       "ai_utils::AiAction::AiAction"));
}

TEST(AssimpSkeletonsTest, SkinWeightsFillFreeSlotsAndSkipMissingVertices)
{
    zolt::Skeleton skeleton;
    zolt::BoneTransform transform;
    skeleton.AddBoneToRoot("a", transform);
    skeleton.AddBone("b", "a", transform);
    aiMesh mesh;
    mesh.mName = "skin";
    mesh.mNumBones = 2;
    mesh.mBones = new aiBone*[2]{new aiBone(), new aiBone()};
    mesh.mBones[0]->mName = "b";
    mesh.mBones[0]->mNumWeights = 2;
    mesh.mBones[0]->mWeights = new aiVertexWeight[2]{{0, 0.75f}, {5, 0.5f}};
    mesh.mBones[1]->mName = "unknown";
    mesh.mBones[1]->mNumWeights = 1;
    mesh.mBones[1]->mWeights = new aiVertexWeight[1]{{1, 1.0f}};
    std::vector<zolt::VertexSkinData> skin(2);
    skin[0].bone_ids = glm::ivec4(0, -1, -1, -1);
    skin[0].weights = glm::vec4(0.25f, 0, 0, 0);
    ScopedLogCapture capture;
    ai_utils::ImportSkinWeights(mesh, skeleton, skin);
    EXPECT_EQ(skin[0].bone_ids, glm::ivec4(0, 1, -1, -1));
    EXPECT_EQ(skin[0].weights, glm::vec4(0.25f, 0.75f, 0, 0));
    EXPECT_EQ(skin[1].bone_ids, glm::ivec4(-1, -1, -1, -1));
    EXPECT_TRUE(Logged(capture,
                       "Object \"skin\" has 1 bone weights for vertices it does not hold. These weights have been "
                       "ignored.",
                       "ai_utils::ImportSkinWeights"));
}

// A scan's commonest form: vertices and no faces. Both readers must give a point cloud.
TEST(AssimpImporterTest, FacelessFilesLoadAsPointClouds)
{
    const fs::path dir = TempDir("point_clouds");
    WriteText(dir / "scan.ply",
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
              "end_header\n0 0 0\n1 0 0\n0 2 0\n");
    WriteText(dir / "scan.obj", "v 0 0 0\nv 1 0 0\nv 0 2 0\nv 0 0 3\n");
    const std::pair<const char*, std::size_t> files[] = {{"scan.ply", 3}, {"scan.obj", 4}};
    for (const auto& [name, points] : files) {
        SCOPED_TRACE(name);
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile((dir / name).string()));
        EXPECT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetPointCloudCount(), 1u);
        zolt::PointCloud cloud;
        ASSERT_TRUE(importer.GetPointCloud(cloud, 0));
        EXPECT_EQ(cloud.GetSize(), points);
        EXPECT_EQ(cloud.GetPositions()[1], glm::vec3(1, 0, 0));
    }
}

// What the import says about a part it leaves out is a warning when the rest of the file loads; a file
// that does not load still gets errors.
TEST(AssimpImporterTest, ComplaintsAboutPartsOfAFileThatLoadsAreWarnings)
{
    const fs::path dir = TempDir("complaints");
    const std::string triangle = "solid triangle\n  facet normal 0 0 1\n    outer loop\n      vertex 1 1 0\n"
                                 "      vertex -1 1 0\n      vertex 0 -1 0\n    endloop\n  endfacet\nendsolid\n";
    struct Case {
        const char* name;
        std::string text;
        bool loads;
        utils::testing::LoggedMessage complaint;
    };
    // A binary file (80 bytes of header, the facet count, 50 bytes per facet) one facet short.
    const std::string short_binary = std::string(80, ' ') + std::string("\x02\x00\x00\x00", 4) + std::string(50, '\0');
    const std::string refused = (dir / "short_binary.stl").string();
    const Case cases[] = {
        // Assimp reads the empty solid as an object without vertices.
        {"triangle_with_empty_solid.stl", triangle + "solid emptySolid\nendsolid\n", true,
         {ulog::Type::Warning, "Object \"emptySolid\" has no vertex position data.", "ai_utils::ImportPoints"}},
        {"short_binary.stl", short_binary, false,
         {ulog::Type::Error, "File \"" + refused + "\" cannot be loaded.", "AssimpImporter::AiImport"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (dir / test.name).string();
        WriteText(path, test.text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_EQ(importer.LoadFile(path), test.loads);
        EXPECT_NE(std::find(capture.Messages().begin(), capture.Messages().end(), test.complaint),
                  capture.Messages().end());
        const bool errors = std::any_of(capture.Messages().begin(), capture.Messages().end(),
                                        [](const auto& line) { return line.type >= ulog::Type::Error; });
        EXPECT_EQ(errors, !test.loads);
    }
}

// Our own scene check stands in for Assimp's validation, which refuses faceless meshes.
TEST(AssimpImporterTest, SceneCheckRefusesDanglingIndicesOnly)
{
    struct Case {
        const char* name;
        std::vector<aiMesh*> meshes;
        std::vector<unsigned int> node_meshes;
        const char* problem;
    };
    Case cases[] = {
        {"point cloud beside an empty mesh and a surface",
         {MakeMesh("cloud", kSquare, {}), MakeMesh("empty", {}, {}), MakeMesh("quad", kSquare, {{0, 1, 2, 3}})},
         {0, 1, 2},
         ""},
        {"face past the vertices", {MakeMesh("quad", kSquare, {{0, 1, 4}})}, {0}, "mesh 0 has a face naming a missing vertex"},
        {"empty face", {MakeMesh("quad", kSquare, {{}})}, {0}, "mesh 0 has an empty face"},
        {"node names a missing mesh", {MakeMesh("cloud", kSquare, {})}, {1}, "node \"holder\" names a missing mesh"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder built(c.meshes);
        AddNode(built.scene.mRootNode, "holder", aiMatrix4x4(), c.node_meshes);
        EXPECT_EQ(ai_utils::CheckSceneBeforeProcessing(built.scene), c.problem);
    }
    SceneBuilder weights({MakeMesh("quad", kSquare, {{0, 1, 2}})});
    aiMesh& mesh = *weights.scene.mMeshes[0];
    mesh.mNumBones = 1;
    mesh.mBones = new aiBone*[1]{new aiBone()};
    mesh.mBones[0]->mNumWeights = 1;
    mesh.mBones[0]->mWeights = new aiVertexWeight[1]{aiVertexWeight(9, 1.0f)};
    EXPECT_EQ(ai_utils::CheckSceneBeforeProcessing(weights.scene), "mesh 0 has a bone weight naming a missing vertex");
}

std::string PlyHeader(const std::string& format, std::uint64_t vertices, std::uint64_t faces)
{
    return "ply\nformat " + format + " 1.0\ncomment hostile\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(faces) +
           "\nproperty list uchar int vertex_indices\nend_header\n";
}

std::string BinaryTriangle()
{
    std::string body;
    const float coordinates[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    body.append(reinterpret_cast<const char*>(coordinates), sizeof coordinates);
    body.push_back(3);
    const std::int32_t indices[3] = {0, 1, 2};
    body.append(reinterpret_cast<const char*>(indices), sizeof indices);
    return body;
}

// An OBJ text of `faces` faces, each through all of `corners` vertices on a circle.
std::string ObjPolygons(int faces, int corners)
{
    std::string text;
    for (int i = 0; i < corners; ++i) {
        const double angle = 6.283185307179586 * i / corners;
        text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    }
    std::string face = "f";
    for (int i = 1; i <= corners; ++i) face += " " + std::to_string(i);
    for (int f = 0; f < faces; ++f) text += face + "\n";
    return text;
}

// Files that would make Assimp allocate without bound, read a cut-off body as a smaller object, recurse
// without bound, block or take minutes to triangulate are refused before Assimp processes them.
TEST(AssimpImporterTest, HostileFilesAreRefusedBeforeAssimpReadsThem)
{
    const fs::path dir = TempDir("hostile");
    std::string deep_bvh = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n";
    for (int i = 0; i < 300; ++i) deep_bvh += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    deep_bvh += std::string(301, '}') + "\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
    const std::string triangle = BinaryTriangle();
    // Assimp reserves room for every value the motion declares before reading one; each takes at least
    // two bytes of text.
    const auto bvh_frames = [](const std::string& frames) {
        std::string text = BvhWithFrameTime("0.1");
        text.replace(text.find("Frames: 3"), 9, "Frames: " + frames);
        return text;
    };
    const std::string many_frames = bvh_frames("2000000000");
    const std::string overflowing_frames = bvh_frames("18446744073709551615");
    // A joint may be named "Frames:"; it must not hide the motion's own count.
    std::string named_frames = many_frames;
    named_frames.replace(named_frames.find("ROOT Hips"), 9, "ROOT Frames:");
    const std::string still_bvh =
        "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n"
        "MOTION\nFrames: 1000000000\nFrame Time: 0.1\n";
    const auto too_many = [](const std::string& frames, int channels, const std::string& text) {
        return "it declares " + frames + " frames of " + std::to_string(channels) + " channel values, more than its " +
               std::to_string(text.size()) + " bytes can hold";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string problem;  // empty: the file loads
    };
    const Case cases[] = {
        {"sound.ply", PlyHeader("binary_little_endian", 3, 1) + triangle, ""},
        {"huge_binary.ply", PlyHeader("binary_little_endian", 4000000000ull, 1) + triangle,
         "element \"vertex\" declares 4000000000 entries, more than the file holds"},
        {"huge_text.ply", PlyHeader("ascii", 900000000, 0) + "0 0 0\n",
         "element \"vertex\" declares 900000000 entries, more than the file holds"},
        {"cut_binary.ply", PlyHeader("binary_little_endian", 3, 1) + triangle.substr(0, triangle.size() - 2),
         "it ends inside element \"face\""},
        {"cut_list.ply", PlyHeader("binary_little_endian", 3, 1) + triangle.substr(0, 36) + "\xff",
         "it ends inside element \"face\""},
        {"cut_text.ply", PlyHeader("ascii", 4, 0) + "0 0 0\n1 0 0\n0 1 0\n",
         "it ends inside element \"vertex\""},
        {"cut_text_face.ply", PlyHeader("ascii", 3, 1) + "0 0 0\n1 0 0\n0 1 0\n3 0 1\n",
         "it ends inside element \"face\""},
        {"deep.bvh", deep_bvh, "line 1027: its joints nest deeper than 256 levels"},
        {"frames.bvh", bvh_frames("3"), ""},
        {"many_frames.bvh", many_frames, "line 22: " + too_many("2000000000", 12, many_frames)},
        {"overflowing_frames.bvh", overflowing_frames, "line 22: " + too_many("18446744073709551615", 12, overflowing_frames)},
        {"named_frames.bvh", named_frames, "line 22: " + too_many("2000000000", 12, named_frames)},
        {"still.bvh", still_bvh, "line 12: " + too_many("1000000000", 0, still_bvh)},
        {"polygons.obj", ObjPolygons(3, 100), ""},
        {"long_face.obj", ObjPolygons(1, 4097),
         "face 0 of mesh 0 has 4097 corners, more than the 4096 a polygon may have"},
        {"many_long_faces.obj", ObjPolygons(140, 4000),
         "its polygons have too many corners to be triangulated in reasonable time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        std::ofstream(path, std::ios::binary) << c.text;
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        const bool sound = c.problem.empty();
        EXPECT_EQ(importer.LoadFile(path), sound);
        if (!sound) {
            EXPECT_TRUE(Logged(capture, "File \"" + path + "\" is refused: " + c.problem + ".",
                               "AssimpImporter::AiImport"));
            EXPECT_EQ(importer.GetMeshCount() + importer.GetPointCloudCount() + importer.GetSkeletonCount(), 0u);
        }
    }

    // Neither a FIFO (which would block the open) nor a directory is read.
    const fs::path fifo = dir / "pipe.ply";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.obj");
    zolt::AssimpImporter importer;
    EXPECT_FALSE(importer.LoadFile(fifo.string()));
    EXPECT_FALSE(importer.LoadFile((dir / "folder.obj").string()));
}

}  // namespace
