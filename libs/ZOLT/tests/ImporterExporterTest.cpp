#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/assimp/AssimpExporter.h"

#include <gtest/gtest.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include "Utils/SpaceDefinition.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"
#include "ScratchFolderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;

const zolt_test::ScratchFolder scratch("zolt_import_export");

std::string TempPath(const std::string& name)
{
    return (scratch.Folder() / name).string();
}

bool Logged(const ScopedLogCapture& capture, const std::string& message, const std::string& caller)
{
    for (const auto& line : capture.Messages()) {
        if (line.message == message && line.caller == caller) return true;
    }
    return false;
}

// A flat 4 x 4 grid at z = 0, facing +z, with distinct positions, colours and uvs per vertex.
zolt::PointCloud MakeGrid()
{
    zolt::PointCloud cloud;
    cloud.Resize(16);
    cloud.AddNormals();
    cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
    cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    for (std::uint32_t i = 0; i < 16; ++i) {
        const float x = static_cast<float>(i % 4);
        const float y = static_cast<float>(i / 4);
        cloud.GetPositions()[i] = glm::vec3(x, y, 0.0f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
        cloud.GetColors()[i] = zolt::Color3f(x / 4.0f, y / 4.0f, 0.5f);
        cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i] = glm::vec2(x / 3.0f, y / 3.0f);
    }
    return cloud;
}

// Two triangles per cell of a side x side grid of points numbered row by row.
std::vector<glm::uvec3> GridFaces(std::uint32_t side)
{
    std::vector<glm::uvec3> faces;
    for (std::uint32_t y = 0; y + 1 < side; ++y) {
        for (std::uint32_t x = 0; x + 1 < side; ++x) {
            const std::uint32_t i = y * side + x;
            faces.emplace_back(i, i + 1, i + side + 1);
            faces.emplace_back(i, i + side + 1, i + side);
        }
    }
    return faces;
}

zolt::Mesh MakeGridMesh()
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>(MakeGrid());
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(GridFaces(4));
    mesh.material = std::make_shared<zolt::MaterialModel>();
    return mesh;
}

struct Carried {
    bool normals;
    bool colors;
    bool uvs;
};

// Every vertex read back sits on a vertex of the source (formats may reorder them) with the attributes
// the format carries.
void ExpectSameVertices(const zolt::PointCloud& source, const zolt::PointCloud& read, const Carried& carried)
{
    ASSERT_EQ(read.GetSize(), source.GetSize());
    ASSERT_EQ(read.HasNormals(), carried.normals);
    ASSERT_EQ(read.HasProperty(zolt::PointCloud::COLORS), carried.colors);
    ASSERT_EQ(read.HasProperty(zolt::PointCloud::UVS), carried.uvs);
    for (std::uint32_t i = 0; i < read.GetSize(); ++i) {
        std::uint32_t match = source.GetSize();
        for (std::uint32_t j = 0; j < source.GetSize(); ++j) {
            if (glm::length(read.GetPositions()[i] - source.GetPositions()[j]) < 1e-4f) match = j;
        }
        ASSERT_LT(match, source.GetSize()) << "vertex " << i << " was not written";
        if (carried.normals) {
            EXPECT_LT(glm::length(read.GetNormals()[i] - source.GetNormals()[match]), 1e-4f);
        }
        if (carried.colors) {
            const zolt::Color3f a = read.GetColors()[i];
            const zolt::Color3f b = source.GetColors()[match];
            EXPECT_LT(glm::length(glm::vec3(a.r - b.r, a.g - b.g, a.b - b.b)), 0.01f) << "vertex " << i;
        }
        if (carried.uvs) {
            const glm::vec2 a = read.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i];
            const glm::vec2 b = source.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[match];
            EXPECT_LT(glm::length(a - b), 1e-4f) << "vertex " << i;
        }
    }
}

struct RoundTrip {
    const char* extension;
    Carried carried;
};

class MeshRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(MeshRoundTripTest, GivesBackCountsAndWhatTheFormatCarries)
{
    const RoundTrip& format = GetParam();
    const std::string path = TempPath(std::string("grid.") + format.extension);
    const zolt::Mesh source = MakeGridMesh();
    zolt::Exporter exporter;
    exporter.AddMesh(source);
    ASSERT_TRUE(exporter.SaveToFile(path));

    zolt::Importer importer(path);
    ASSERT_EQ(importer.GetMeshCount(), 1u);
    EXPECT_EQ(importer.GetPointCloudCount(), 0u);
    zolt::Mesh read;
    ASSERT_TRUE(importer.GetMesh(read, 0));
    ASSERT_NE(read.triangulation, nullptr);
    EXPECT_EQ(read.triangulation->GetFaceCount(), source.triangulation->GetFaceCount());
    ASSERT_NE(read.points, nullptr);
    ExpectSameVertices(*source.points, *read.points, format.carried);
    for (const glm::uvec3& face : read.triangulation->GetFaces()) {
        EXPECT_LT(glm::max(face.x, glm::max(face.y, face.z)), read.points->GetSize());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MeshRoundTripTest,
                         ::testing::Values(RoundTrip{"zolt", {true, true, true}}, RoundTrip{"ply", {true, true, true}},
                                           RoundTrip{"obj", {true, true, true}}, RoundTrip{"dae", {true, true, true}},
                                           RoundTrip{"stl", {true, false, false}}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.extension); });

class CloudRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CloudRoundTripTest, PointCloudComesBackAsPointCloud)
{
    const RoundTrip& format = GetParam();
    const std::string path = TempPath(std::string("cloud.") + format.extension);
    const zolt::PointCloud source = MakeGrid();
    ASSERT_TRUE(source.Export(path));

    zolt::Importer importer(path);
    EXPECT_EQ(importer.GetMeshCount(), 0u);
    ASSERT_EQ(importer.GetPointCloudCount(), 1u);
    zolt::PointCloud read;
    ASSERT_TRUE(read.Import(path));
    ExpectSameVertices(source, read, format.carried);
}

INSTANTIATE_TEST_SUITE_P(Formats, CloudRoundTripTest,
                         ::testing::Values(RoundTrip{"zolt", {true, true, true}}, RoundTrip{"ply", {true, true, true}},
                                           // OBJ points name only their vertex: normals and uvs stay behind.
                                           RoundTrip{"obj", {false, true, false}}, RoundTrip{"fbx", {true, true, true}}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.extension); });

// What a scene's objects carry, so that a read-back can be held against the source.
struct SceneObject {
    zolt::PointCloud points;
    // Empty for a point cloud.
    std::vector<glm::uvec3> faces;
};

// A 3 x 3 grid at height z, with normals, colours and uvs where asked.
zolt::PointCloud MakeSmallGrid(float z, bool normals, bool colors, bool uvs)
{
    zolt::PointCloud cloud;
    cloud.Resize(9);
    if (normals) cloud.AddNormals();
    if (colors) cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
    if (uvs) cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    for (std::uint32_t i = 0; i < 9; ++i) {
        const float x = static_cast<float>(i % 3);
        const float y = static_cast<float>(i / 3);
        cloud.GetPositions()[i] = glm::vec3(x, y, z);
        if (normals) cloud.GetNormals()[i] = glm::normalize(glm::vec3(0.1f * (x + 1.0f), 0.0f, 1.0f));
        if (colors) cloud.GetColors()[i] = zolt::Color3f(x / 2.0f, y / 2.0f, 0.25f);
        if (uvs) cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i] = glm::vec2(x / 2.0f, 1.0f - y / 4.0f);
    }
    return cloud;
}

// A 3 x 3 grid with nothing but positions, folded along its middle column into a roof over height z: the
// smooth normals of its faces lean out on the eaves and stand up on the ridge, whatever weights the faces.
zolt::PointCloud MakeRoof(float z)
{
    zolt::PointCloud roof = MakeSmallGrid(z, false, false, false);
    for (std::uint32_t i = 0; i < roof.GetSize(); ++i) {
        glm::vec3& position = roof.GetPositions()[i];
        position.z += 0.5f * std::abs(position.x - 1.0f);
    }
    return roof;
}

// The roof's triangles, mirrored about its ridge.
std::vector<glm::uvec3> RoofFaces()
{
    std::vector<glm::uvec3> faces;
    for (std::uint32_t i : {0u, 3u}) {
        faces.insert(faces.end(), {{i, i + 1, i + 4}, {i, i + 4, i + 3}, {i + 1, i + 2, i + 4}, {i + 2, i + 5, i + 4}});
    }
    return faces;
}

glm::vec3 RoofNormal(const glm::vec3& position)
{
    return glm::normalize(glm::vec3(position.x < 0.5f ? 0.5f : position.x > 1.5f ? -0.5f : 0.0f, 0.0f, 1.0f));
}

// Four meshes that differ in what they carry (nothing but positions on the first and the last, colours on
// the second, uvs on the third) and, where the format takes them, a point cloud with normals and colours
// whose last point repeats its first.
std::vector<SceneObject> MixedScene(bool with_cloud)
{
    std::vector<SceneObject> scene = {{MakeRoof(-2.0f), RoofFaces()},
                                      {MakeSmallGrid(0.0f, true, true, false), GridFaces(3)},
                                      {MakeSmallGrid(1.0f, true, false, true), GridFaces(3)},
                                      {MakeRoof(2.0f), RoofFaces()}};
    if (with_cloud) {
        zolt::PointCloud cloud = MakeSmallGrid(3.0f, true, true, false);
        const zolt::PointCloud grid = cloud;
        cloud.Resize(grid.GetSize() + 1);
        for (std::uint32_t i = 0; i <= grid.GetSize(); ++i) {
            const std::uint32_t from = i % grid.GetSize();
            cloud.GetPositions()[i] = grid.GetPositions()[from];
            cloud.GetNormals()[i] = grid.GetNormals()[from];
            cloud.GetColors()[i] = grid.GetColors()[from];
        }
        scene.push_back({cloud, {}});
    }
    return scene;
}

// Where the read-back vertex with this position lies among all objects read, or false.
struct ReadVertex {
    const zolt::PointCloud* cloud = nullptr;
    std::uint32_t index = 0;
};

bool FindVertex(const std::vector<const zolt::PointCloud*>& read, const glm::vec3& position, ReadVertex& found)
{
    for (const zolt::PointCloud* cloud : read) {
        for (std::uint32_t i = 0; i < cloud->GetSize(); ++i) {
            if (glm::length(cloud->GetPositions()[i] - position) < 1e-4f) {
                found = {cloud, i};
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> PropertyKeys(const zolt::PointCloud& cloud)
{
    std::vector<std::string> keys;
    for (const zolt::PointCloudProperty& property : cloud.GetProperties()) keys.push_back(property.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A vertex as Assimp reads the file, placed by its nodes (in metres, as the import scales FBX).
struct AssimpVertex {
    glm::vec3 position;
    bool has_color;
    glm::vec4 color;
    bool has_normal;
    glm::vec3 normal;
};

std::vector<AssimpVertex> ReadWithAssimp(const std::string& path, float scale)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_PreTransformVertices);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    std::vector<AssimpVertex> vertices;
    for (unsigned int m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        for (unsigned int i = 0; i < mesh.mNumVertices; ++i) {
            AssimpVertex vertex{scale * glm::vec3(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z),
                                mesh.HasVertexColors(0), glm::vec4(0.0f), mesh.HasNormals(), glm::vec3(0.0f)};
            if (vertex.has_color) {
                const aiColor4D& c = mesh.mColors[0][i];
                vertex.color = glm::vec4(c.r, c.g, c.b, c.a);
            }
            if (vertex.has_normal) {
                vertex.normal = glm::vec3(mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z);
            }
            vertices.push_back(vertex);
        }
    }
    return vertices;
}

struct SceneRoundTrip {
    const char* extension;
    bool takes_clouds;
    // How many meshes and point clouds come back (PLY holds one vertex list and Assimp reads STL's solids as
    // one: everything is one mesh).
    std::size_t meshes;
    std::size_t clouds;
    // Whether a point cloud's normals come back (OBJ points name only their vertex).
    bool cloud_normals;
    // Whether vertices come back with their attributes: STL keeps positions only, a corner per triangle
    // with the triangle's normal.
    bool vertex_attributes = true;
};

class SceneRoundTripTest : public ::testing::TestWithParam<SceneRoundTrip> {};

// Every vertex comes back where it was with every attribute its object had, every triangle comes back
// between the same positions, and nothing else is read.
TEST_P(SceneRoundTripTest, EveryObjectReadsBackWithItsAttributes)
{
    const SceneRoundTrip& format = GetParam();
    const std::vector<SceneObject> scene = MixedScene(format.takes_clouds);
    zolt::Exporter exporter;
    std::size_t vertex_count = 0;
    std::size_t face_count = 0;
    for (const SceneObject& object : scene) {
        vertex_count += object.points.GetSize();
        face_count += object.faces.size();
        if (object.faces.empty()) {
            exporter.AddPointCloud(object.points);
            continue;
        }
        zolt::Mesh mesh;
        mesh.points = std::make_shared<zolt::PointCloud>(object.points);
        mesh.triangulation = std::make_shared<zolt::Triangulation>();
        mesh.triangulation->SetFaces(object.faces);
        exporter.AddMesh(mesh);
    }
    const std::string path = TempPath(std::string("scene.") + format.extension);
    ScopedLogCapture capture;
    ASSERT_TRUE(exporter.SaveToFile(path));

    zolt::Importer importer(path);
    ASSERT_EQ(importer.GetMeshCount(), format.meshes);
    ASSERT_EQ(importer.GetPointCloudCount(), format.clouds);
    std::vector<zolt::Mesh> meshes = importer.GetAllMeshes();
    std::vector<zolt::PointCloud> clouds(format.clouds);
    std::vector<const zolt::PointCloud*> read;
    std::size_t read_vertices = 0;
    std::size_t read_faces = 0;
    for (const zolt::Mesh& mesh : meshes) {
        read.push_back(mesh.points.get());
        read_vertices += mesh.points->GetSize();
        read_faces += mesh.triangulation->GetFaceCount();
    }
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        ASSERT_TRUE(importer.GetPointCloud(clouds[i], i));
        read.push_back(&clouds[i]);
        read_vertices += clouds[i].GetSize();
    }
    if (format.vertex_attributes) {
        EXPECT_EQ(read_vertices, vertex_count);
    }
    EXPECT_EQ(read_faces, face_count);

    for (std::size_t o = 0; o < scene.size(); ++o) {
        const zolt::PointCloud& source = scene[o].points;
        const bool cloud = scene[o].faces.empty();
        for (std::uint32_t i = 0; i < source.GetSize(); ++i) {
            SCOPED_TRACE("object " + std::to_string(o) + ", vertex " + std::to_string(i));
            ReadVertex found;
            ASSERT_TRUE(FindVertex(read, source.GetPositions()[i], found));
            if (!format.vertex_attributes) continue;
            if (source.HasNormals() && (!cloud || format.cloud_normals)) {
                ASSERT_TRUE(found.cloud->HasNormals());
                EXPECT_LT(glm::length(found.cloud->GetNormals()[found.index] - source.GetNormals()[i]), 1e-4f);
            }
            if (source.HasProperty(zolt::PointCloud::COLORS)) {
                ASSERT_TRUE(found.cloud->HasProperty(zolt::PointCloud::COLORS));
                const zolt::Color3f a = found.cloud->GetColors()[found.index];
                const zolt::Color3f b = source.GetColors()[i];
                EXPECT_LT(glm::length(glm::vec3(a.r - b.r, a.g - b.g, a.b - b.b)), 0.01f);
            }
            if (source.HasProperty(zolt::PointCloud::UVS)) {
                ASSERT_TRUE(found.cloud->HasProperty(zolt::PointCloud::UVS));
                const glm::vec2 a = found.cloud->GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[found.index];
                EXPECT_LT(glm::length(a - source.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i]), 1e-4f);
            }
        }
        for (const glm::uvec3& face : scene[o].faces) {
            ReadVertex corners[3];
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(FindVertex(read, source.GetPositions()[face[c]], corners[c]));
            EXPECT_EQ(corners[0].cloud, corners[1].cloud);
            EXPECT_EQ(corners[0].cloud, corners[2].cloud);
        }
    }
    // What a format writes for every vertex once one object has it (colours in PLY and OBJ, normals in PLY
    // and OBJ faces), the objects without it get as values that change nothing: white, and the smooth
    // normals of their own faces, which an import makes for a surface anyway. As zolt reads the file and
    // as Assimp reads it alone; an OBJ's objects without colours are written without any, and come back so
    // in zolt (Assimp alone hands colours of other objects to them).
    const std::string extension = format.extension;
    const bool assimp_reads = extension != "zolt" && extension != "stl";
    const std::vector<AssimpVertex> assimp_read =
        assimp_reads ? ReadWithAssimp(path, extension == "fbx" ? 0.01f : 1.0f) : std::vector<AssimpVertex>();
    for (std::size_t o = 0; o < scene.size() && format.vertex_attributes; ++o) {
        const zolt::PointCloud& source = scene[o].points;
        const bool surface = !scene[o].faces.empty();
        for (std::uint32_t i = 0; i < source.GetSize(); ++i) {
            SCOPED_TRACE("object " + std::to_string(o) + ", vertex " + std::to_string(i));
            const glm::vec3 position = source.GetPositions()[i];
            ReadVertex found;
            ASSERT_TRUE(FindVertex(read, position, found));
            if (!source.HasProperty(zolt::PointCloud::COLORS) && found.cloud->HasProperty(zolt::PointCloud::COLORS)) {
                EXPECT_NE(extension, "obj");
                const zolt::Color3f c = found.cloud->GetColors()[found.index];
                EXPECT_EQ(glm::vec3(c.r, c.g, c.b), glm::vec3(1.0f));
            }
            if (!source.HasNormals() && surface && found.cloud->HasNormals()) {
                EXPECT_LT(glm::length(glm::normalize(found.cloud->GetNormals()[found.index]) - RoofNormal(position)),
                          1e-4f);
            }
            std::size_t seen = 0;
            for (const AssimpVertex& vertex : assimp_read) {
                if (glm::length(vertex.position - position) >= 1e-4f) continue;
                ++seen;
                if (!source.HasProperty(zolt::PointCloud::COLORS) && vertex.has_color && extension != "obj") {
                    EXPECT_EQ(vertex.color, glm::vec4(1.0f));
                }
                if (!source.HasNormals() && surface && vertex.has_normal) {
                    EXPECT_LT(glm::length(glm::normalize(vertex.normal) - RoofNormal(position)), 1e-4f);
                }
            }
            if (assimp_reads) {
                EXPECT_GT(seen, 0u);
            }
        }
    }

    // The zolt file keeps exactly what each object had; the others may add normals a surface lacked.
    if (extension == "zolt") {
        for (std::size_t o = 0; o < scene.size(); ++o) {
            EXPECT_EQ(PropertyKeys(*read[o]), PropertyKeys(scene[o].points)) << "object " << o;
        }
    }
    for (const auto& line : capture.Messages()) EXPECT_NE(line.type, ulog::Type::Error) << line.message;
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneRoundTripTest,
                         ::testing::Values(SceneRoundTrip{"zolt", true, 4, 1, true},
                                           SceneRoundTrip{"ply", false, 1, 0, true},
                                           SceneRoundTrip{"obj", true, 4, 1, false},
                                           SceneRoundTrip{"dae", false, 4, 0, true},
                                           SceneRoundTrip{"stl", false, 1, 0, true, false},
                                           SceneRoundTrip{"fbx", true, 4, 1, true}),
                         [](const ::testing::TestParamInfo<SceneRoundTrip>& info) {
                             return std::string(info.param.extension);
                         });

// A cloud of `count` points in a unit cube, as a scanner or Open3D gives one, with normals and colours; the
// last point repeats the first with all its attributes, so that nothing tells the two apart.
zolt::PointCloud MakeScatteredCloud(std::uint32_t count)
{
    zolt::PointCloud cloud;
    cloud.Resize(count);
    cloud.AddNormals();
    cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t source = i + 1 == count ? 0 : i;
        if (source != i) {
            cloud.GetPositions()[i] = cloud.GetPositions()[source];
            cloud.GetNormals()[i] = cloud.GetNormals()[source];
            cloud.GetColors()[i] = cloud.GetColors()[source];
            continue;
        }
        cloud.GetPositions()[i] = glm::vec3(next(), next(), next());
        cloud.GetNormals()[i] = glm::normalize(glm::vec3(next() - 0.5f, next() - 0.5f, 1.0f));
        cloud.GetColors()[i] = zolt::Color3f(next(), next(), next());
    }
    return cloud;
}

struct WholeClouds {
    const char* extension;
    // Whether each cloud comes back as one of its own (PLY holds one list of vertices for all).
    bool apart;
};

class WholeCloudsTest : public ::testing::TestWithParam<WholeClouds> {};

// Reading a cloud joins none of its points: a point that repeats another is a point of the cloud all the
// same, and so is every point of several clouds.
TEST_P(WholeCloudsTest, EveryPointComesBack)
{
    const WholeClouds& format = GetParam();
    struct Case {
        const char* name;
        std::vector<std::uint32_t> sizes;
    };
    const Case cases[] = {{"a point twice", {1000}}, {"two clouds", {10, 30}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        zolt::Exporter exporter;
        std::uint64_t written = 0;
        for (const std::uint32_t size : test.sizes) {
            exporter.AddPointCloud(MakeScatteredCloud(size));
            written += size;
        }
        const std::string path = TempPath(std::string("whole.") + format.extension);
        ASSERT_TRUE(exporter.SaveToFile(path));

        zolt::Importer importer(path);
        EXPECT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetPointCloudCount(), format.apart ? test.sizes.size() : 1u);
        std::uint64_t read = 0;
        for (std::size_t c = 0; c < importer.GetPointCloudCount(); ++c) {
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, c));
            if (format.apart) {
                EXPECT_EQ(cloud.GetSize(), test.sizes[c]);
            }
            read += cloud.GetSize();
        }
        EXPECT_EQ(read, written);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeCloudsTest,
                         ::testing::Values(WholeClouds{"zolt", true}, WholeClouds{"ply", false},
                                           WholeClouds{"obj", true}, WholeClouds{"fbx", true}),
                         [](const ::testing::TestParamInfo<WholeClouds>& info) {
                             return std::string(info.param.extension);
                         });

// A cone of eight sides around z, from its base at -1 to its apex at 1: eight side triangles and a base of
// eight corners, a vertex per corner with its face's normal, every face turned out.
aiMesh* MakeCone()
{
    constexpr unsigned int SIDES = 8;
    auto* mesh = new aiMesh();
    mesh->mName = "cone";
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON;
    mesh->mNumVertices = 4 * SIDES;
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    mesh->mNumFaces = SIDES + 1;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    const auto ring = [](unsigned int i) {
        const float angle = 2.0f * glm::pi<float>() * static_cast<float>(i % SIDES) / SIDES;
        return aiVector3D(std::cos(angle), std::sin(angle), -1.0f);
    };
    const aiVector3D apex(0.0f, 0.0f, 1.0f);
    unsigned int v = 0;
    for (unsigned int i = 0; i < SIDES; ++i) {
        const aiVector3D corners[3] = {ring(i), ring(i + 1), apex};
        const aiVector3D normal = ((corners[1] - corners[0]) ^ (corners[2] - corners[0])).Normalize();
        mesh->mFaces[i].mNumIndices = 3;
        mesh->mFaces[i].mIndices = new unsigned int[3]{v, v + 1, v + 2};
        for (const aiVector3D& corner : corners) {
            mesh->mVertices[v] = corner;
            mesh->mNormals[v++] = normal;
        }
    }
    aiFace& base = mesh->mFaces[SIDES];
    base.mNumIndices = SIDES;
    base.mIndices = new unsigned int[SIDES];
    for (unsigned int i = 0; i < SIDES; ++i) {
        base.mIndices[i] = v;
        mesh->mVertices[v] = ring(SIDES - i);
        mesh->mNormals[v++] = aiVector3D(0.0f, 0.0f, -1.0f);
    }
    return mesh;
}

// Of a closed convex shape's triangles: how many there are, how many face away from the shape's centre
// (the mean of its vertices), and how many have the normals of all three corners on the side their winding
// faces.
struct Facing {
    std::size_t faces = 0;
    std::size_t outward = 0;
    std::size_t agreeing = 0;
};

Facing CountFacing(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                   const std::vector<glm::uvec3>& triangles)
{
    glm::vec3 centre(0.0f);
    for (const glm::vec3& position : positions) centre += position / static_cast<float>(positions.size());
    Facing facing;
    for (const glm::uvec3& triangle : triangles) {
        const glm::vec3 a = positions[triangle.x];
        const glm::vec3 b = positions[triangle.y];
        const glm::vec3 c = positions[triangle.z];
        const glm::vec3 winding = glm::cross(b - a, c - a);
        ++facing.faces;
        if (glm::dot(winding, (a + b + c) / 3.0f - centre) > 0.0f) ++facing.outward;
        if (normals.empty()) continue;
        bool agree = true;
        for (int k = 0; k < 3; ++k) agree = agree && glm::dot(normals[triangle[k]], winding) > 0.0f;
        if (agree) ++facing.agreeing;
    }
    return facing;
}

// The triangles of every mesh of the file as Assimp alone reads it, placed by their nodes.
Facing CountFacingAsAssimpReads(const std::string& path)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::uvec3> triangles;
    for (unsigned int m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        const auto first = static_cast<unsigned int>(positions.size());
        for (unsigned int i = 0; i < mesh.mNumVertices; ++i) {
            positions.emplace_back(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z);
            if (mesh.HasNormals()) normals.emplace_back(mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z);
        }
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices == 3) {
                triangles.emplace_back(first + face.mIndices[0], first + face.mIndices[1], first + face.mIndices[2]);
            }
        }
    }
    if (normals.size() != positions.size()) normals.clear();
    return CountFacing(positions, normals, triangles);
}

// A part placed by nodes that may mirror it keeps its faces turned out, its normals on the side its
// triangles face: the triangles of a part that a node turns inside out come in reverse order. The files
// are written by Assimp from a scene of nodes, as the tools that mirror parts write them; the part saved
// again by zolt faces out as Assimp alone reads it.
TEST(ImporterTest, MirroredPartsKeepTheirFacesOutward)
{
    struct Case {
        const char* name;
        // The scaling of each node from the root's child down to the part's node.
        std::vector<glm::vec3> scalings;
    };
    const Case cases[] = {
        {"plain", {{1, 1, 1}}},
        {"mirrored in x", {{-1, 1, 1}}},
        {"mirrored in all three", {{-1, -1, -1}}},
        {"mirrored in two, a half turn", {{-1, -1, 1}}},
        {"mirrored parent, mirrored child", {{1, -1, 1}, {1, 1, -1}}},
        {"mirrored parent, scaled child", {{1, 1, -1}, {2, 2, 2}}},
    };
    // ASCII FBX: Assimp's binary FBX writer leaves its node lists open (zolt mends them on its own saves).
    const std::pair<const char*, const char*> writers[] = {{"collada", "dae"}, {"fbxa", "fbx"}};
    const char* const saved_again[] = {"obj", "stl", "fbx", "dae", "ply"};
    constexpr std::size_t CONE_TRIANGLES = 8 + 6;
    for (const Case& test : cases) {
        aiScene scene;
        scene.mRootNode = new aiNode("root");
        scene.mNumMeshes = 1;
        scene.mMeshes = new aiMesh*[1]{MakeCone()};
        scene.mNumMaterials = 1;
        scene.mMaterials = new aiMaterial*[1]{new aiMaterial()};
        aiNode* parent = scene.mRootNode;
        for (std::size_t n = 0; n < test.scalings.size(); ++n) {
            auto* node = new aiNode("node" + std::to_string(n));
            node->mParent = parent;
            parent->mNumChildren = 1;
            parent->mChildren = new aiNode*[1]{node};
            // Moved and turned as well, so that the mirror is not all the node does.
            const glm::mat4 placement =
                glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.5f, -1.0f)), 0.3f,
                                       glm::vec3(0.0f, 1.0f, 0.0f)),
                           test.scalings[n]);
            const glm::mat4 rows = glm::transpose(placement);
            std::copy(&rows[0][0], &rows[0][0] + 16, &node->mTransformation.a1);
            parent = node;
        }
        parent->mNumMeshes = 1;
        parent->mMeshes = new unsigned int[1]{0};

        for (const auto& [writer, extension] : writers) {
            SCOPED_TRACE(std::string(test.name) + " as " + writer);
            const std::string path = TempPath(std::string("mirrored.") + extension);
            Assimp::Exporter assimp_exporter;
            ASSERT_EQ(assimp_exporter.Export(&scene, writer, path), AI_SUCCESS) << assimp_exporter.GetErrorString();

            zolt::Importer importer(path);
            ASSERT_EQ(importer.GetMeshCount(), 1u);
            zolt::Mesh mesh;
            ASSERT_TRUE(importer.GetMesh(mesh, 0));
            ASSERT_TRUE(mesh.points->HasNormals());
            const zolt::PointCloud& points = *mesh.points;
            const Facing facing =
                CountFacing(std::vector<glm::vec3>(points.GetPositions(), points.GetPositions() + points.GetSize()),
                            std::vector<glm::vec3>(points.GetNormals(), points.GetNormals() + points.GetSize()),
                            mesh.triangulation->GetFaces());
            EXPECT_EQ(facing.faces, CONE_TRIANGLES);
            EXPECT_EQ(facing.outward, CONE_TRIANGLES);
            EXPECT_EQ(facing.agreeing, CONE_TRIANGLES);

            for (const char* again : saved_again) {
                SCOPED_TRACE(std::string("saved again as ") + again);
                const std::string resaved = TempPath(std::string("mirrored_again.") + again);
                zolt::Exporter exporter;
                exporter.AddMesh(mesh);
                ASSERT_TRUE(exporter.SaveToFile(resaved));
                const Facing read = CountFacingAsAssimpReads(resaved);
                EXPECT_EQ(read.faces, CONE_TRIANGLES);
                EXPECT_EQ(read.outward, CONE_TRIANGLES);
                EXPECT_EQ(read.agreeing, CONE_TRIANGLES);
            }
        }
    }
}

TEST(ExporterTest, RefusalsNameTheReason)
{
    zolt::Scan scan;
    struct Case {
        const char* name;
        std::string path;
        bool cloud;
        bool mesh;
        bool with_scan;
        std::string message;
        std::string caller;
    };
    const std::string stl = TempPath("cloud.stl");
    const std::string dae = TempPath("cloud.old.dae");
    const std::string ply = TempPath("cloud_and_mesh.ply");
    const Case cases[] = {
        {"scan to ply", TempPath("scan.ply"), false, false, true, "Scans can not be exported to non-zolt file formats.",
         "zolt::Exporter::RunAssimpExporter"},
        {"cloud to stl", stl, true, false, false,
         "Can not export file '" + stl + "'. File format 'stl' does not support point clouds.",
         "zolt::AssimpExporter::SaveToFile"},
        {"cloud to dae", dae, true, true, false,
         "Can not export file '" + dae + "'. File format 'old.dae' does not support point clouds.",
         "zolt::AssimpExporter::SaveToFile"},
        // Written as faces of one corner, the points would be read as triangles by other readers.
        {"cloud beside mesh to ply", ply, true, true, false,
         "Can not export file '" + ply +
             "'. A PLY file holds one list of vertices: point clouds can not be saved beside meshes.",
         "zolt::AssimpExporter::SaveToFile"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedLogCapture capture;
        zolt::Exporter exporter;
        if (test.cloud) exporter.AddPointCloud(MakeGrid());
        if (test.mesh) exporter.AddMesh(MakeGridMesh());
        if (test.with_scan) exporter.AddScan(scan);
        EXPECT_FALSE(exporter.SaveToFile(test.path));
        EXPECT_TRUE(Logged(capture, test.message, test.caller));
        EXPECT_FALSE(fs::exists(test.path));
    }

    // Unknown extensions are refused without a message, after the parent directory is made.
    ScopedLogCapture capture;
    zolt::Exporter exporter;
    exporter.AddPointCloud(MakeGrid());
    const std::string text = TempPath("sub/dir/x.txt");
    EXPECT_FALSE(exporter.SaveToFile(text));
    EXPECT_FALSE(exporter.SaveToFile(TempPath("x.unknown")));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_TRUE(fs::is_directory(TempPath("sub/dir")));
}

TEST(AssimpExporterTest, RefusesUnknownTypesAndBrokenMeshes)
{
    ScopedLogCapture capture;
    zolt::AssimpExporter exporter;
    EXPECT_FALSE(exporter.SaveToFile("scan.zolt"));
    EXPECT_TRUE(Logged(capture, "Can not export file 'scan.zolt'. Unsupported file format.",
                       "zolt::AssimpExporter - ExportableFile::Create"));
    EXPECT_FALSE(exporter.SaveToFile("noextension"));
    EXPECT_TRUE(Logged(capture, "Can not export file 'noextension'. Unknown file type.",
                       "zolt::AssimpExporter - ExportableFile::Create"));

    zolt::Mesh no_faces = MakeGridMesh();
    no_faces.triangulation.reset();
    EXPECT_FALSE(exporter.AddMesh(no_faces));
    EXPECT_TRUE(Logged(capture, "Mesh that is being exported has no faces.", "zolt::AssimpExporter::AddMesh"));

    zolt::Mesh dangling = MakeGridMesh();
    dangling.triangulation->SetFaces({{0, 1, 16}});
    EXPECT_FALSE(exporter.AddMesh(dangling));
    EXPECT_TRUE(Logged(capture, "Mesh that is being exported has faces naming vertices it does not hold.",
                       "zolt::AssimpExporter::AddMesh"));

    ScopedLogCapture front;
    zolt::Exporter front_end;
    front_end.AddMesh(no_faces);
    EXPECT_FALSE(front_end.SaveToFile(TempPath("nofaces.obj")));
    EXPECT_TRUE(Logged(front, "Failed to prepare mesh for export.", "zolt::Exporter::RunAssimpExporter"));
}

// An empty cloud writes an OBJ without vertices. Assimp's PLY writer fails on it without an error text
// (its vertex step throws and Assimp swallows it): the save says so and writes nothing.
TEST(ExporterTest, EmptyCloudWritesObjAndReportsThePlyWritersFailure)
{
    struct Case {
        std::string path;
        bool saved;
        std::string message;
    };
    const std::string ply = TempPath("empty.ply");
    const Case cases[] = {
        {TempPath("empty.obj"), true, ""},
        {ply, false, "Can not export file '" + ply + "'. The Assimp exporter failed without giving a reason."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        fs::remove(test.path);
        ScopedLogCapture capture;
        zolt::Exporter exporter;
        exporter.AddPointCloud(zolt::PointCloud());
        EXPECT_EQ(exporter.SaveToFile(test.path), test.saved);
        EXPECT_EQ(fs::exists(test.path), test.saved);
        if (test.saved) {
            EXPECT_TRUE(capture.Messages().empty());
        } else {
            EXPECT_TRUE(Logged(capture, test.message, "zolt::AssimpExporter::SaveToFile"));
        }
    }
}

TEST(ImporterTest, FrontEndMessagesAndReaderChoice)
{
    ScopedLogCapture capture;
    const std::string missing = TempPath("missing.obj");
    zolt::Importer importer(missing);
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].message, "File '" + missing + "' does not exist");
    EXPECT_EQ(capture.Messages()[0].caller, "zolt::Importer::LoadFile");
    EXPECT_EQ(capture.Messages()[1].message, "Can not open file \"" + missing + "\"");
    EXPECT_EQ(capture.Messages()[1].caller, "zolt::Importer");

    // Letter case does not change a type: a block file written as BOX.ZOLT is read back by the block reader.
    const std::string upper = TempPath("BOX.ZOLT");
    {
        zolt::Exporter boxes;
        boxes.AddPointCloud(MakeGrid());
        ASSERT_TRUE(boxes.SaveToFile(upper));
    }
    ASSERT_TRUE(importer.LoadFile(upper));
    EXPECT_EQ(importer.GetPointCloudCount(), 1u);
    EXPECT_FALSE(Logged(capture, "File extension zolt is not supported", "AssimpImporter::LoadFile"));

    // An Assimp file stays available after CloseFile; it holds no scans.
    const std::string obj = TempPath("frontend.obj");
    zolt::Exporter exporter;
    exporter.AddMesh(MakeGridMesh());
    ASSERT_TRUE(exporter.SaveToFile(obj));
    ASSERT_TRUE(importer.LoadFile(obj));
    importer.CloseFile();
    EXPECT_EQ(importer.GetMeshCount(), 1u);
    zolt::Scan scan;
    EXPECT_FALSE(importer.GetScan(scan, 0));
    EXPECT_EQ(importer.GetAllMeshes().size(), 1u);

    // Block files hold no skeletons; a failed load leaves nothing loaded.
    const std::string zolt_path = TempPath("frontend.zolt");
    ASSERT_TRUE(exporter.SaveToFile(zolt_path));
    ASSERT_TRUE(importer.LoadFile(zolt_path));
    EXPECT_EQ(importer.GetSkeletonCount(), 0u);
    EXPECT_EQ(importer.GetMeshCount(), 1u);
    EXPECT_FALSE(importer.LoadFile(missing));
    EXPECT_EQ(importer.GetMeshCount(), 0u);
    zolt::Skeleton skeleton;
    EXPECT_FALSE(importer.GetSkeleton(skeleton, 0));
}

// A scan of three points on a 4 x 3 grid, at height z.
zolt::Scan MakeSmallScan(float z)
{
    zolt::Scan scan;
    scan.SetResolution({4, 3});
    for (const glm::uvec2 pixel : {glm::uvec2(3, 2), glm::uvec2(0, 0), glm::uvec2(1, 2)}) {
        const std::uint32_t index = scan.AddPointAt(pixel);
        scan.GetPositions()[index] = glm::vec3(glm::vec2(pixel), z);
    }
    scan.SetSpace(utils::ZOLT_CAMERA_SPACE);
    return scan;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads a block file and adds everything it hands out to a new exporter, as a host converting files does.
void Resave(const std::string& from, const std::string& to, std::uint64_t (&counts)[3])
{
    zolt::Importer importer(from);
    counts[0] = importer.GetPointCloudCount();
    counts[1] = importer.GetScanCount();
    counts[2] = importer.GetMeshCount();
    zolt::Exporter exporter;
    for (std::uint64_t i = 0; i < counts[0]; ++i) {
        zolt::PointCloud cloud;
        ASSERT_TRUE(importer.GetPointCloud(cloud, i));
        exporter.AddPointCloud(cloud);
    }
    for (std::uint64_t i = 0; i < counts[1]; ++i) {
        zolt::Scan scan;
        ASSERT_TRUE(importer.GetScan(scan, i));
        exporter.AddScan(scan);
    }
    for (const zolt::Mesh& mesh : importer.GetAllMeshes()) exporter.AddMesh(mesh);
    ASSERT_TRUE(exporter.SaveToFile(to));
}

// The point-cloud blocks of scans and meshes, and the scan blocks of meshes, are those parts' own: a file
// saved, read and saved again holds the same parts, byte for byte.
TEST(ImporterTest, BlockFileReadsBackTheSamePartsSaveAfterSave)
{
    zolt::Mesh on_cloud = MakeGridMesh();
    zolt::Mesh on_scan;
    on_scan.points = std::make_shared<zolt::Scan>(MakeSmallScan(5.0f));
    on_scan.triangulation = std::make_shared<zolt::Triangulation>();
    on_scan.triangulation->SetFaces({{0, 1, 2}});
    zolt::Exporter exporter;
    // Added across the kinds: the file holds the clouds first all the same.
    exporter.AddMesh(on_cloud);
    exporter.AddPointCloud(MakeSmallGrid(1.0f, true, false, false));
    exporter.AddScan(MakeSmallScan(2.0f));
    exporter.AddMesh(on_scan);
    exporter.AddPointCloud(MakeSmallGrid(3.0f, false, true, false));
    std::string path = TempPath("resaved0.zolt");
    ASSERT_TRUE(exporter.SaveToFile(path));
    const std::string first = FileBytes(path);

    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        const std::string next = TempPath("resaved" + std::to_string(save) + ".zolt");
        std::uint64_t counts[3] = {};
        Resave(path, next, counts);
        EXPECT_EQ(counts[0], 2u);
        EXPECT_EQ(counts[1], 1u);
        EXPECT_EQ(counts[2], 2u);
        EXPECT_EQ(FileBytes(next), first);
        path = next;
    }

    // The own clouds keep their block indices: they are the first blocks.
    zolt::Importer importer(path);
    zolt::PointCloud cloud;
    ASSERT_TRUE(importer.GetPointCloud(cloud, 1));
    EXPECT_EQ(cloud.GetPositions()[0], glm::vec3(0.0f, 0.0f, 3.0f));
    zolt::Scan scan;
    ASSERT_TRUE(importer.GetScan(scan, 0));
    EXPECT_EQ(scan.GetPositions()[0].z, 2.0f);
    ScopedLogCapture capture;
    EXPECT_FALSE(importer.GetPointCloud(cloud, 2));
    EXPECT_TRUE(Logged(capture, "Read file does not contain point cloud with index 2; it holds 2.",
                       "zolt::Importer::GetPointCloud"));
    EXPECT_FALSE(importer.GetScan(scan, 1));
    EXPECT_TRUE(
        Logged(capture, "Read file does not contain scan with index 1; it holds 1.", "zolt::Importer::GetScan"));
}

// Files of other writers may put a part's blocks anywhere: what is named is the part's, wherever it lies.
TEST(ImporterTest, BlockFileCountsOnlyUnnamedBlocks)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;  // 0 cloud, 1 scan, 2 mesh on a cloud, 3 mesh on a scan
        std::uint64_t clouds;
        std::uint64_t scans;
    };
    const Case cases[] = {
        {"one scan", {1}, 0, 1},
        {"two scans", {1, 1}, 0, 2},
        {"cloud and scan", {0, 1}, 1, 1},
        {"mesh on a cloud", {2}, 0, 0},
        {"mesh on a scan", {3}, 0, 0},
        {"all kinds", {3, 0, 2, 1, 0}, 2, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        zolt::Exporter exporter;
        for (const int kind : test.kinds) {
            if (kind == 0) exporter.AddPointCloud(MakeGrid());
            if (kind == 1) exporter.AddScan(MakeSmallScan(0.0f));
            if (kind >= 2) {
                zolt::Mesh mesh = MakeGridMesh();
                if (kind == 3) {
                    mesh.points = std::make_shared<zolt::Scan>(MakeSmallScan(0.0f));
                    mesh.triangulation->SetFaces({{0, 1, 2}});
                }
                exporter.AddMesh(mesh);
            }
        }
        const std::string path = TempPath("counted.zolt");
        ASSERT_TRUE(exporter.SaveToFile(path));
        zolt::Importer importer(path);
        EXPECT_EQ(importer.GetPointCloudCount(), test.clouds);
        EXPECT_EQ(importer.GetScanCount(), test.scans);
        for (std::uint64_t i = 0; i < test.clouds; ++i) {
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, i));
            EXPECT_EQ(cloud.GetSize(), 16u);
        }
    }
}

}  // namespace
