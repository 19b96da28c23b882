#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/io/assimp/AssimpExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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
                                           RoundTrip{"obj", {false, true, false}}),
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
        if (normals) cloud.GetNormals()[i] = glm::normalize(glm::vec3(0.1f * x, 0.0f, 1.0f));
        if (colors) cloud.GetColors()[i] = zolt::Color3f(x / 2.0f, y / 2.0f, 0.25f);
        if (uvs) cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i] = glm::vec2(x / 2.0f, 1.0f - y / 4.0f);
    }
    return cloud;
}

// Three meshes that differ in what they carry (colours on the first, uvs on the second, no normals on the
// third) and, where the format takes them, a point cloud with normals and colours.
std::vector<SceneObject> MixedScene(bool with_cloud)
{
    std::vector<SceneObject> scene = {{MakeSmallGrid(0.0f, true, true, false), GridFaces(3)},
                                      {MakeSmallGrid(1.0f, true, false, true), GridFaces(3)},
                                      {MakeSmallGrid(2.0f, false, false, false), GridFaces(3)}};
    if (with_cloud) scene.push_back({MakeSmallGrid(3.0f, true, true, false), {}});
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

struct SceneRoundTrip {
    const char* extension;
    bool takes_clouds;
    // How many meshes and point clouds come back (PLY holds one vertex list and Assimp reads STL's solids as
    // one: everything is one mesh). A block file counts the point-cloud blocks of meshes too: its own clouds
    // are the first ones.
    std::size_t meshes;
    std::size_t clouds;
    std::size_t own_clouds;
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
    std::vector<zolt::PointCloud> clouds(format.own_clouds);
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
    // The zolt file keeps exactly what each object had; the others may add normals a surface lacked.
    if (std::string(format.extension) == "zolt") {
        for (std::size_t o = 0; o < scene.size(); ++o) {
            EXPECT_EQ(PropertyKeys(*read[o]), PropertyKeys(scene[o].points)) << "object " << o;
        }
    }
    for (const auto& line : capture.Messages()) EXPECT_NE(line.type, ulog::Type::Error) << line.message;
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneRoundTripTest,
                         ::testing::Values(SceneRoundTrip{"zolt", true, 3, 4, 1, true},
                                           SceneRoundTrip{"ply", true, 1, 0, 0, true},
                                           SceneRoundTrip{"obj", true, 3, 1, 1, false},
                                           SceneRoundTrip{"dae", false, 3, 0, 0, true},
                                           SceneRoundTrip{"stl", false, 1, 0, 0, true, false},
                                           SceneRoundTrip{"fbx", true, 3, 1, 1, true}),
                         [](const ::testing::TestParamInfo<SceneRoundTrip>& info) {
                             return std::string(info.param.extension);
                         });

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
    const Case cases[] = {
        {"scan to ply", TempPath("scan.ply"), false, false, true, "Scans can not be exported to non-zolt file formats.",
         "zolt::Exporter::RunAssimpExporter"},
        {"cloud to stl", stl, true, false, false,
         "Can not export file '" + stl + "'. File format 'stl' does not support point clouds.",
         "zolt::AssimpExporter::SaveToFile"},
        {"cloud to dae", dae, true, true, false,
         "Can not export file '" + dae + "'. File format 'old.dae' does not support point clouds.",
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
    EXPECT_FALSE(exporter.SaveToFile(TempPath("x.ZOLT")));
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

    // Upper-case ZOLT is no block file: Assimp refuses its extension.
    const std::string upper = TempPath("scan.ZOLT");
    std::ofstream(upper) << "x";
    EXPECT_FALSE(importer.LoadFile(upper));
    EXPECT_TRUE(Logged(capture, "File extension zolt is not supported", "AssimpImporter::LoadFile"));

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

TEST(ImporterTest, BlockFileCountsCloudsBesideScansAndMeshes)
{
    const std::string path = TempPath("mixed.zolt");
    zolt::Exporter exporter;
    exporter.AddScan(zolt::Scan());
    exporter.AddPointCloud(MakeGrid());
    ASSERT_TRUE(exporter.SaveToFile(path));
    zolt::Importer importer(path);
    EXPECT_EQ(importer.GetPointCloudCount(), 2u);
    EXPECT_EQ(importer.GetScanCount(), 1u);
    zolt::PointCloud first;
    ASSERT_TRUE(importer.GetPointCloud(first, 0));
    EXPECT_EQ(first.GetSize(), 16u);

    const std::string scans = TempPath("scans.zolt");
    exporter.Clear();
    exporter.AddScan(zolt::Scan());
    exporter.AddScan(zolt::Scan());
    ASSERT_TRUE(exporter.SaveToFile(scans));
    ASSERT_TRUE(importer.LoadFile(scans));
    EXPECT_EQ(importer.GetPointCloudCount(), 0u);
    EXPECT_EQ(importer.GetScanCount(), 2u);
}

}  // namespace
