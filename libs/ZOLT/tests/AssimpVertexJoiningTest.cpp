#include "ZOLT/src/io/assimp/internal/AssimpVertexJoining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <unistd.h>
#include "ScratchFolderTestSupport.h"

// Our smooth normals and vertex joining against Assimp's own steps on the same files: the same vertices
// in the same order, the same faces and normals within a small tolerance.
namespace {

namespace fs = std::filesystem;

constexpr unsigned int READ_STEPS = aiProcess_Triangulate | aiProcess_OptimizeMeshes;
constexpr unsigned int ASSIMP_STEPS =
    READ_STEPS | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals;

fs::path WriteFile(const std::string& name, const std::string& text)
{
    static const zolt_test::ScratchFolder scratch("zolt_vertex_joining");
    const fs::path path = scratch.Folder() / name;
    std::ofstream(path) << text;
    return path;
}

// The file as the importer sees it: read and triangulated by Assimp, then joined by us.
const aiScene* ReadAndJoin(Assimp::Importer& importer, const std::string& path)
{
    if (importer.ReadFile(path, 0) == nullptr) return nullptr;
    const aiScene* scene = importer.ApplyPostProcessing(READ_STEPS);
    if (scene == nullptr) return nullptr;
    for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
        ai_utils::GenerateSmoothNormals(*scene->mMeshes[i]);
        ai_utils::JoinIdenticalVertices(*scene->mMeshes[i]);
    }
    return scene;
}

void ExpectSameMesh(const aiMesh& ours, const aiMesh& reference)
{
    ASSERT_EQ(ours.mNumVertices, reference.mNumVertices);
    ASSERT_EQ(ours.mNumFaces, reference.mNumFaces);
    ASSERT_EQ(ours.mNormals != nullptr, reference.mNormals != nullptr);
    ASSERT_EQ(ours.mTextureCoords[0] != nullptr, reference.mTextureCoords[0] != nullptr);
    for (unsigned int v = 0; v < ours.mNumVertices; ++v) {
        ASSERT_EQ(ours.mVertices[v], reference.mVertices[v]) << "vertex " << v;
        if (ours.mNormals != nullptr) {
            EXPECT_LT((ours.mNormals[v] - reference.mNormals[v]).Length(), 1e-4f) << "normal " << v;
        }
        if (ours.mTextureCoords[0] != nullptr) {
            EXPECT_EQ(ours.mTextureCoords[0][v], reference.mTextureCoords[0][v]) << "uv " << v;
        }
    }
    // A vertex within the tolerance of two kept ones may join either, so corners are compared by what
    // they name.
    for (unsigned int f = 0; f < ours.mNumFaces; ++f) {
        ASSERT_EQ(ours.mFaces[f].mNumIndices, reference.mFaces[f].mNumIndices);
        for (unsigned int k = 0; k < ours.mFaces[f].mNumIndices; ++k) {
            const unsigned int our_vertex = ours.mFaces[f].mIndices[k];
            const unsigned int reference_vertex = reference.mFaces[f].mIndices[k];
            if (our_vertex == reference_vertex) continue;
            EXPECT_EQ(ours.mVertices[our_vertex], reference.mVertices[reference_vertex]) << "face " << f;
            if (ours.mNormals == nullptr) continue;
            EXPECT_LT((ours.mNormals[our_vertex] - reference.mNormals[reference_vertex]).Length(), 1e-4f)
                << "face " << f;
        }
    }
}

void ExpectSameAsAssimp(const std::string& path)
{
    Assimp::Importer ours_importer;
    Assimp::Importer reference_importer;
    const aiScene* ours = ReadAndJoin(ours_importer, path);
    const aiScene* reference = reference_importer.ReadFile(path, ASSIMP_STEPS);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(ours->mNumMeshes, reference->mNumMeshes);
    for (unsigned int i = 0; i < ours->mNumMeshes; ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        ExpectSameMesh(*ours->mMeshes[i], *reference->mMeshes[i]);
    }
}

// A unit cube, one uv square per side: every corner is a seam of three sides with different uvs, so it
// stays three vertices, each with the corner's smooth normal.
const char* const CUBE_WITH_UV_SEAMS = R"(v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 4/2 3/3 2/4
f 5/1 6/2 7/3 8/4
f 1/1 2/2 6/3 5/4
f 2/1 3/2 7/3 6/4
f 3/1 4/2 8/3 7/4
f 4/1 1/2 5/3 8/4
)";

// Hard edges given by the file: the crease vertices have one normal per side and are not joined, the
// flat ones share theirs. Normals differing by file rounding below the tolerance still join.
const char* const CREASE_WITH_FILE_NORMALS = R"(v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 2 0 1
v 2 1 1
vn 0 0 1
vn 0.000001 0 1
vn -0.7071068 0 0.7071068
f 1//1 2//1 3//2
f 1//1 3//2 4//1
f 2//3 5//3 6//3
f 2//3 6//3 3//3
)";

// A fan around a shared apex with a zero-area sliver (two corners at one place) and a triangle that
// names one vertex twice: neither bends the apex normal, and the unused vertex is dropped.
const char* const FAN_WITH_DEGENERATE_TRIANGLES = R"(v 0 0 1
v 1 0 0
v 0 1 0
v -1 0 0
v 0 -1 0
v 1 0 0
v 9 9 9
f 1 2 3
f 1 3 4
f 1 4 5
f 1 5 6
f 1 2 6
f 1 3 3
)";

TEST(AssimpVertexJoiningTest, MatchesAssimpOnSeamsCreasesAndDegenerateTriangles)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"cube.obj", CUBE_WITH_UV_SEAMS},
        {"crease.obj", CREASE_WITH_FILE_NORMALS},
        {"fan.obj", FAN_WITH_DEGENERATE_TRIANGLES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsAssimp(WriteFile(c.name, c.text).string());
    }
}

TEST(AssimpVertexJoiningTest, SeamsAndCreasesKeepTheirVertices)
{
    Assimp::Importer importer;
    const aiScene* cube = ReadAndJoin(importer, WriteFile("cube.obj", CUBE_WITH_UV_SEAMS).string());
    ASSERT_NE(cube, nullptr);
    const aiMesh& mesh = *cube->mMeshes[0];
    // More vertices than the 8 corners: sides whose uvs differ at a corner keep theirs apart.
    EXPECT_GT(mesh.mNumVertices, 8u);
    for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& p = mesh.mVertices[v];
        const aiVector3D outwards = aiVector3D(p.x - 0.5f, p.y - 0.5f, p.z - 0.5f).Normalize();
        EXPECT_LT((mesh.mNormals[v] - outwards).Length(), 1e-5f) << "corner " << v;
    }

    Assimp::Importer crease_importer;
    const aiScene* crease = ReadAndJoin(crease_importer, WriteFile("crease.obj", CREASE_WITH_FILE_NORMALS).string());
    ASSERT_NE(crease, nullptr);
    // 4 flat corners (the near-equal normals joined) and 4 corners of the slope, two of them on the crease.
    EXPECT_EQ(crease->mMeshes[0]->mNumVertices, 8u);
}

TEST(AssimpVertexJoiningTest, MatchesAssimpOnSampleModels)
{
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::is_directory(models)) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    for (const char* file : {"STL/Spider_ascii.stl", "STL/3DSMaxExport.STL", "PLY/Wuson.ply", "OBJ/spider.obj",
                             "FBX/cubes_with_names.fbx"}) {
        SCOPED_TRACE(file);
        if (fs::exists(models / file)) ExpectSameAsAssimp((models / file).string());
    }
}

// Shared vertices of an indexed file: every triangle around a vertex adds its normal, where Assimp's
// own step keeps only the normal of the last triangle that names the vertex. The reference is Assimp on
// the same triangles written with a vertex per corner.
TEST(AssimpVertexJoiningTest, IndexedFilesGetTheNormalsOfTheirUnsharedForm)
{
    const std::string indexed = R"(ply
format ascii 1.0
element vertex 5
property float x
property float y
property float z
element face 4
property list uchar int vertex_indices
end_header
0 0 1
1 0 0
0 1 0
-1 0 0
0 -1 0
3 0 1 2
3 0 2 3
3 0 3 4
3 0 4 1
)";
    const std::string unshared = "v 0 0 1\nv 1 0 0\nv 0 1 0\nv -1 0 0\nv 0 -1 0\n"
                                 "f 1 2 3\nf 1 3 4\nf 1 4 5\nf 1 5 2\n";
    Assimp::Importer ours_importer;
    Assimp::Importer reference_importer;
    const aiScene* ours = ReadAndJoin(ours_importer, WriteFile("pyramid.ply", indexed).string());
    const aiScene* reference = reference_importer.ReadFile(WriteFile("pyramid.obj", unshared).string(), ASSIMP_STEPS);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(reference, nullptr);
    ExpectSameMesh(*ours->mMeshes[0], *reference->mMeshes[0]);
    // The apex of the pyramid points straight up.
    EXPECT_LT((ours->mMeshes[0]->mNormals[0] - aiVector3D(0.0f, 0.0f, 1.0f)).Length(), 1e-6f);
}

// A hand-made mesh: positions, optional normals and uvs (one per position), faces of any size.
struct SmallMesh {
    const char* name;
    std::vector<aiVector3D> positions;
    std::vector<aiVector3D> normals;
    std::vector<aiVector3D> uvs;
    std::vector<std::vector<unsigned int>> faces;
};

std::unique_ptr<aiMesh> Build(const SmallMesh& source)
{
    auto mesh = std::make_unique<aiMesh>();
    const auto copy = [](const std::vector<aiVector3D>& values) {
        if (values.empty()) return static_cast<aiVector3D*>(nullptr);
        auto* array = new aiVector3D[values.size()];
        std::copy(values.begin(), values.end(), array);
        return array;
    };
    mesh->mNumVertices = static_cast<unsigned int>(source.positions.size());
    mesh->mVertices = copy(source.positions);
    mesh->mNormals = copy(source.normals);
    mesh->mTextureCoords[0] = copy(source.uvs);
    if (!source.uvs.empty()) mesh->mNumUVComponents[0] = 2;
    mesh->mNumFaces = static_cast<unsigned int>(source.faces.size());
    mesh->mFaces = new aiFace[source.faces.size()];
    for (std::size_t f = 0; f < source.faces.size(); ++f) {
        const auto& corners = source.faces[f];
        mesh->mFaces[f].mNumIndices = static_cast<unsigned int>(corners.size());
        mesh->mFaces[f].mIndices = new unsigned int[corners.size()];
        std::copy(corners.begin(), corners.end(), mesh->mFaces[f].mIndices);
        mesh->mPrimitiveTypes |= corners.size() == 1   ? aiPrimitiveType_POINT
                                 : corners.size() == 2 ? aiPrimitiveType_LINE
                                 : corners.size() == 3 ? aiPrimitiveType_TRIANGLE
                                                       : aiPrimitiveType_POLYGON;
    }
    return mesh;
}

// Points are clouds: a point that repeats another, attributes and all, is kept, and so is a vertex no
// face names. Lines, or a triangle among the points, join their vertices as surfaces do.
TEST(AssimpVertexJoiningTest, PointsKeepEveryVertex)
{
    struct Case {
        SmallMesh mesh;
        unsigned int kept;
    };
    const std::vector<aiVector3D> twice = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
    const Case cases[] = {
        {{"points", twice, {}, {}, {{0}, {1}, {2}, {3}}}, 4},
        {{"points naming one vertex twice", twice, {}, {}, {{0}, {1}, {0}}}, 4},
        {{"lines", twice, {}, {}, {{0, 1}, {2, 3}}}, 3},
        {{"points beside a line", twice, {}, {}, {{0, 1}, {2}, {3}}}, 3},
        {{"points beside a triangle", twice, {}, {}, {{0, 1, 3}, {2}}}, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mesh.name);
        for (const bool smoothed : {false, true}) {
            const std::unique_ptr<aiMesh> mesh = Build(test.mesh);
            ai_utils::VertexJoiner joiner;
            if (smoothed) {
                joiner.SmoothAndJoin(*mesh);
            } else {
                joiner.JoinIdenticalVertices(*mesh);
            }
            EXPECT_EQ(mesh->mNumVertices, test.kept);
            for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
                for (unsigned int k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
                    EXPECT_LT(mesh->mFaces[f].mIndices[k], mesh->mNumVertices);
                }
            }
        }
    }
}

// Vertex 2 repeats vertex 0 and joins it; vertex 4 is named by no face. Their weights go, vertex 0's
// stays, the others are renumbered, and a bone left without weights has none.
TEST(AssimpVertexJoiningTest, BoneWeightsFollowTheKeptVertices)
{
    const std::unique_ptr<aiMesh> built =
        Build({"weights", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {}, {}, {{0, 1, 3}, {2, 3, 1}}});
    aiMesh& mesh = *built;
    mesh.mNumBones = 2;
    mesh.mBones = new aiBone*[2]{new aiBone(), new aiBone()};
    mesh.mBones[0]->mNumWeights = 4;
    mesh.mBones[0]->mWeights = new aiVertexWeight[4]{{0, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.4f}};
    mesh.mBones[1]->mNumWeights = 2;
    mesh.mBones[1]->mWeights = new aiVertexWeight[2]{{2, 0.5f}, {4, 0.6f}};

    ai_utils::JoinIdenticalVertices(mesh);

    ASSERT_EQ(mesh.mNumVertices, 3u);
    EXPECT_EQ(mesh.mVertices[2], aiVector3D(0, 1, 0));
    const unsigned int expected[2][3] = {{0, 1, 2}, {0, 2, 1}};
    for (unsigned int f = 0; f < 2; ++f) {
        for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(mesh.mFaces[f].mIndices[k], expected[f][k]);
    }
    ASSERT_EQ(mesh.mBones[0]->mNumWeights, 2u);
    EXPECT_EQ(mesh.mBones[0]->mWeights[0].mVertexId, 0u);
    EXPECT_EQ(mesh.mBones[0]->mWeights[0].mWeight, 0.1f);
    EXPECT_EQ(mesh.mBones[0]->mWeights[1].mVertexId, 2u);
    EXPECT_EQ(mesh.mBones[0]->mWeights[1].mWeight, 0.3f);
    EXPECT_EQ(mesh.mBones[1]->mNumWeights, 0u);
    EXPECT_EQ(mesh.mBones[1]->mWeights, nullptr);
}

// Vertices 3 and 4 repeat the positions of vertices 0 and 1. A morph target moves vertex 3 away from
// where it moves vertex 0, so the two stay apart; vertex 4 it moves within the tolerance of vertex 1, so
// 4 joins 1, in the mesh and in the target alike.
TEST(AssimpVertexJoiningTest, MorphTargetsKeepApartTheVerticesTheyMoveApart)
{
    const std::unique_ptr<aiMesh> built = Build(
        {"morphed", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}, {}, {{0, 1, 2}, {3, 5, 4}}});
    aiMesh& mesh = *built;
    mesh.mNumAnimMeshes = 1;
    mesh.mAnimMeshes = new aiAnimMesh*[1]{new aiAnimMesh()};
    aiAnimMesh& target = *mesh.mAnimMeshes[0];
    target.mNumVertices = 6;
    target.mVertices =
        new aiVector3D[6]{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 3}, {1, 0, 2.000001f}, {1, 1, 2}};

    ai_utils::JoinIdenticalVertices(mesh);

    ASSERT_EQ(mesh.mNumVertices, 5u);
    ASSERT_EQ(target.mNumVertices, 5u);
    const unsigned int expected[2][3] = {{0, 1, 2}, {3, 4, 1}};
    for (unsigned int f = 0; f < 2; ++f) {
        for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(mesh.mFaces[f].mIndices[k], expected[f][k]);
    }
    const aiVector3D kept[5] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 3}, {1, 1, 2}};
    for (unsigned int v = 0; v < 5; ++v) EXPECT_EQ(target.mVertices[v], kept[v]) << "target vertex " << v;
    EXPECT_EQ(mesh.mVertices[3], aiVector3D(0, 0, 0));
}

}  // namespace

namespace {


template <typename Element>
void ExpectSameBytes(const Element* ours, const Element* reference, unsigned int count, const char* what)
{
    ASSERT_EQ(ours != nullptr, reference != nullptr) << what;
    if (ours == nullptr) return;
    EXPECT_EQ(std::memcmp(ours, reference, count * sizeof(Element)), 0) << what;
}

// Bit for bit: vertices in the same order with the same attributes, and the same faces.
void ExpectIdentical(const aiMesh& ours, const aiMesh& reference)
{
    ASSERT_EQ(ours.mNumVertices, reference.mNumVertices);
    ExpectSameBytes(ours.mVertices, reference.mVertices, ours.mNumVertices, "positions");
    ExpectSameBytes(ours.mNormals, reference.mNormals, ours.mNumVertices, "normals");
    ExpectSameBytes(ours.mTextureCoords[0], reference.mTextureCoords[0], ours.mNumVertices, "uvs");
    ASSERT_EQ(ours.mNumFaces, reference.mNumFaces);
    for (unsigned int f = 0; f < ours.mNumFaces; ++f) {
        ASSERT_EQ(ours.mFaces[f].mNumIndices, reference.mFaces[f].mNumIndices) << "face " << f;
        for (unsigned int k = 0; k < ours.mFaces[f].mNumIndices; ++k) {
            EXPECT_EQ(ours.mFaces[f].mIndices[k], reference.mFaces[f].mIndices[k]) << "face " << f;
        }
    }
}

// A fan of `corners` triangles around an apex, every triangle with vertices of its own: 3 * corners
// vertices, most of them repeating a position.
SmallMesh Fan(const char* name, unsigned int corners)
{
    SmallMesh fan{name, {}, {}, {}, {}};
    for (unsigned int i = 0; i < corners; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
        const float b = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(corners);
        const unsigned int first = static_cast<unsigned int>(fan.positions.size());
        fan.positions.insert(fan.positions.end(),
                             {{0, 0, 1}, {std::cos(a), std::sin(a), 0}, {std::cos(b), std::sin(b), 0}});
        fan.faces.push_back({first, first + 1, first + 2});
    }
    return fan;
}

const std::vector<SmallMesh>& SmallMeshes()
{
    static const std::vector<SmallMesh> meshes = {
        {"one triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}}},
        {"quad with a vertex per corner",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}, {3, 4, 5}}},
        {"negative and positive zero", {{-0.0f, 0, 0}, {1, 0, -0.0f}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
         {}, {}, {{0, 1, 2}, {3, 5, 4}}},
        {"corner named twice and a zero-area sliver",
         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2, 2}}, {}, {}, {{0, 1, 2}, {0, 0, 1}, {0, 1, 3}}},
        {"unused vertices", {{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {}, {}, {{1, 2, 3}}},
        {"uv seam", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {3, 4, 5}}},
        {"file normals, near-equal and creased", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0.000001f, 0, 1}, {0, 0, 1}, {0, 1, 0}}, {}, {{0, 1, 2}, {3, 4, 5}}},
        {"polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {}, {}, {{0, 1, 2, 3}, {4, 1, 2}}},
        {"points and lines beside a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {3, 3, 3}}, {}, {},
         {{4}, {3, 4}, {0, 1, 2}}},
        {"face naming a missing vertex", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {}, {}, {{0, 1, 7}}},
        {"all at one place", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}, {}, {{0, 1, 2}}},
        {"corners so far apart that the normal overflows", {{-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 3e38f, 0}, {0, 0, 1}},
         {}, {}, {{0, 1, 2}, {0, 1, 3}}},
        Fan("fan of 15 vertices", 5),
        Fan("fan of 18 vertices", 6),
    };
    return meshes;
}

// Both orders of work a mesh may meet: the two steps on their own, and both at once.
enum class Steps { Apart, Together };

void RunSteps(ai_utils::VertexJoiner& joiner, Steps steps, aiMesh& mesh)
{
    if (steps == Steps::Together) {
        joiner.SmoothAndJoin(mesh);
    } else {
        joiner.GenerateSmoothNormals(mesh);
        joiner.JoinIdenticalVertices(mesh);
    }
}

TEST(AssimpVertexJoiningTest, SmallMeshesJoinAsThroughTheHashTable)
{
    for (const SmallMesh& source : SmallMeshes()) {
        SCOPED_TRACE(source.name);
        const auto reference = Build(source);
        ai_utils::VertexJoiner by_table(0);
        RunSteps(by_table, Steps::Apart, *reference);
        for (const Steps steps : {Steps::Apart, Steps::Together}) {
            const auto ours = Build(source);
            ai_utils::VertexJoiner joiner;
            RunSteps(joiner, steps, *ours);
            ExpectIdentical(*ours, *reference);
        }
    }
}

// An indexed grid of side x side positions whose vertices and faces are all listed twice: the second
// listing finds every position again once the table has grown.
SmallMesh GridListedTwice(const char* name, unsigned int side)
{
    SmallMesh grid{name, {}, {}, {}, {}};
    const unsigned int count = side * side;
    for (unsigned int copy = 0; copy < 2; ++copy) {
        for (unsigned int v = 0; v < count; ++v) {
            grid.positions.push_back({float(v % side), float(v / side), 0.1f * float(v % 3)});
        }
        for (unsigned int y = 0; y + 1 < side; ++y) {
            for (unsigned int x = 0; x + 1 < side; ++x) {
                const unsigned int corner = copy * count + y * side + x;
                grid.faces.push_back({corner, corner + 1, corner + side + 1});
                grid.faces.push_back({corner, corner + side + 1, corner + side});
            }
        }
    }
    return grid;
}

// The hash table grows while it numbers the positions of large meshes, or is sized for all vertices at once
// where the first ones repeat few positions; it numbers them as a scan of the positions found before does,
// whether a mesh repeats its positions early or late.
TEST(AssimpVertexJoiningTest, LargeMeshesJoinAsByScanning)
{
    const SmallMesh meshes[] = {GridListedTwice("grid of 3,600 positions listed twice", 60),
                                GridListedTwice("grid of 10,000 positions listed twice", 100),
                                Fan("fan of 12,000 vertices", 4000)};
    for (const SmallMesh& source : meshes) {
        SCOPED_TRACE(source.name);
        for (const Steps steps : {Steps::Apart, Steps::Together}) {
            const auto reference = Build(source);
            ai_utils::VertexJoiner by_scan(std::numeric_limits<unsigned int>::max());
            RunSteps(by_scan, steps, *reference);
            const auto ours = Build(source);
            ai_utils::VertexJoiner joiner;
            RunSteps(joiner, steps, *ours);
            ExpectIdentical(*ours, *reference);
        }
    }
}

// Marking the used vertices on a thread beside the numbering gives what one walk after the other gives,
// for meshes it refuses too; a joiner marks beside for meshes of many faces by itself.
TEST(AssimpVertexJoiningTest, MarkingBesideTheNumberingJoinsAsOneAfterTheOther)
{
    constexpr unsigned int NEVER = std::numeric_limits<unsigned int>::max();
    struct Case {
        SmallMesh mesh;
        unsigned int marked_beside_faces;
    };
    std::vector<Case> cases;
    for (const SmallMesh& mesh : SmallMeshes()) cases.push_back({mesh, 0});
    cases.push_back({Fan("fan of 12,000 vertices", 4000), 0});
    cases.push_back({GridListedTwice("grid of 40,000 positions listed twice", 200),
                     ai_utils::VertexJoiner::MARKED_BESIDE_FACES});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mesh.name);
        for (const Steps steps : {Steps::Apart, Steps::Together}) {
            const auto reference = Build(test.mesh);
            ai_utils::VertexJoiner one_after_the_other(ai_utils::VertexJoiner::SMALL_MESH_VERTICES, NEVER);
            RunSteps(one_after_the_other, steps, *reference);
            const auto ours = Build(test.mesh);
            ai_utils::VertexJoiner beside(ai_utils::VertexJoiner::SMALL_MESH_VERTICES, test.marked_beside_faces);
            RunSteps(beside, steps, *ours);
            ExpectIdentical(*ours, *reference);
        }
    }
}

// One joiner through a file's meshes, small and large in turn, meshes that it refuses among them: each
// comes out as it does from a joiner of its own.
TEST(AssimpVertexJoiningTest, JoinerKeepsNothingFromTheMeshBefore)
{
    const std::vector<SmallMesh>& meshes = SmallMeshes();
    for (const Steps steps : {Steps::Apart, Steps::Together}) {
        ai_utils::VertexJoiner shared;
        for (std::size_t round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < meshes.size(); ++i) {
                // Forwards, then backwards, so that every mesh follows a larger and a smaller one.
                const SmallMesh& source = meshes[round == 0 ? i : meshes.size() - 1 - i];
                SCOPED_TRACE(source.name);
                const auto ours = Build(source);
                const auto reference = Build(source);
                RunSteps(shared, steps, *ours);
                ai_utils::VertexJoiner fresh;
                RunSteps(fresh, steps, *reference);
                ExpectIdentical(*ours, *reference);
            }
        }
    }
}

// The joining spelled out: each vertex that a face names, in order, joins the first kept vertex at its
// position (-0 taken as +0) whose normal and uv lie within the tolerance, or is kept itself.
SmallMesh JoinedBySearch(const SmallMesh& source)
{
    const auto cleared = [](aiVector3D position) {
        for (float* coordinate : {&position.x, &position.y, &position.z}) {
            if (*coordinate == 0.0f) *coordinate = 0.0f;
        }
        return position;
    };
    const auto close = [](const std::vector<aiVector3D>& values, unsigned int a, unsigned int b) {
        if (values.empty()) return true;
        const aiVector3D difference = values[a] - values[b];
        float square_distance = 0.0f;
        for (const float coordinate : {difference.x, difference.y, difference.z}) {
            square_distance += coordinate * coordinate;
        }
        return !(square_distance > 1e-5f * 1e-5f);
    };
    std::vector<bool> used(source.positions.size(), false);
    for (const auto& face : source.faces) {
        for (const unsigned int corner : face) used[corner] = true;
    }
    SmallMesh joined{source.name, {}, {}, {}, {}};
    std::vector<unsigned int> kept;
    std::vector<unsigned int> new_index(source.positions.size(), 0);
    for (unsigned int v = 0; v < source.positions.size(); ++v) {
        if (!used[v]) continue;
        const aiVector3D position = cleared(source.positions[v]);
        unsigned int match = 0;
        while (match < kept.size() &&
               !(std::memcmp(&joined.positions[match], &position, sizeof position) == 0 &&
                 close(source.normals, kept[match], v) && close(source.uvs, kept[match], v))) {
            ++match;
        }
        if (match == kept.size()) {
            kept.push_back(v);
            joined.positions.push_back(position);
            if (!source.normals.empty()) joined.normals.push_back(source.normals[v]);
            if (!source.uvs.empty()) joined.uvs.push_back(source.uvs[v]);
        }
        new_index[v] = match;
    }
    for (const auto& face : source.faces) {
        joined.faces.push_back({});
        for (const unsigned int corner : face) joined.faces.back().push_back(new_index[corner]);
    }
    return joined;
}

// Vertices drawn from half as many places, some with -0 or NaN coordinates, with a few normals (two
// of them within the tolerance) and uvs, so that places keep several vertices; faces name about half
// of the vertices.
SmallMesh RandomMesh(const char* name, unsigned int vertex_count, bool with_attributes, unsigned int seed)
{
    std::mt19937 random(seed);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<aiVector3D> places = {{-0.0f, 1, 2}, {0, 1, 2}, {nan, 0, 0}, {0, -0.0f, -0.0f}};
    while (places.size() < vertex_count / 2) {
        places.push_back({float(random() % 64), float(random() % 64), float(random() % 4) - 2.0f});
    }
    const aiVector3D normals[] = {{0, 0, 1}, {0.000001f, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const aiVector3D uvs[] = {{0, 0, 0}, {1, 0, 0}, {0, 0.000003f, 0}};
    SmallMesh mesh{name, {}, {}, {}, {}};
    for (unsigned int v = 0; v < vertex_count; ++v) {
        mesh.positions.push_back(places[random() % places.size()]);
        if (!with_attributes) continue;
        mesh.normals.push_back(normals[random() % 4]);
        mesh.uvs.push_back(uvs[random() % 3]);
    }
    for (unsigned int f = 0; f < vertex_count / 4; ++f) {
        mesh.faces.push_back({unsigned(random() % vertex_count), unsigned(random() % vertex_count),
                              unsigned(random() % vertex_count)});
    }
    return mesh;
}

// Every vertex at a place of its own, as an indexed file has them; faces name each vertex, or every vertex
// but each third.
SmallMesh DistinctMesh(const char* name, unsigned int vertex_count, bool every_vertex_used)
{
    SmallMesh mesh{name, {}, {}, {}, {}};
    for (unsigned int v = 0; v < vertex_count; ++v) mesh.positions.push_back({float(v % 71), float(v / 71), 0.5f});
    for (unsigned int v = 0; v + 2 < vertex_count; v += 3) {
        if (every_vertex_used) mesh.faces.push_back({v, v + 1, v + 2});
        else mesh.faces.push_back({v, v + 1, v + 1});
    }
    return mesh;
}

// Small meshes through the scan and large ones through the table, growing as it fills, with positions
// that keep chains of vertices or none.
TEST(AssimpVertexJoiningTest, JoinsAsASearchOfTheKeptVertices)
{
    const SmallMesh meshes[] = {RandomMesh("12 vertices", 12, true, 1), RandomMesh("40 vertices", 40, true, 2),
                                RandomMesh("5,000 vertices", 5000, true, 3),
                                RandomMesh("5,000 vertices, positions only", 5000, false, 4),
                                DistinctMesh("6,000 places, every vertex used", 6000, true),
                                DistinctMesh("6,000 places, a third of them unused", 6000, false)};
    for (const SmallMesh& source : meshes) {
        SCOPED_TRACE(source.name);
        const auto ours = Build(source);
        ai_utils::JoinIdenticalVertices(*ours);
        ExpectIdentical(*ours, *Build(JoinedBySearch(source)));
        // Without normals: smoothed and joined at once as step by step, the uvs still compared.
        SmallMesh unsmoothed = source;
        unsmoothed.normals.clear();
        const auto together = Build(unsmoothed);
        const auto apart = Build(unsmoothed);
        ai_utils::VertexJoiner joiner;
        RunSteps(joiner, Steps::Together, *together);
        RunSteps(joiner, Steps::Apart, *apart);
        ExpectIdentical(*together, *apart);
    }
}

}  // namespace
