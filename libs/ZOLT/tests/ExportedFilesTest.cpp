#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <pcl/PolygonMesh.h>
#include <pcl/io/ply_io.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#if defined(ZOLT_TESTS_OPEN3D)
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/PointCloudIO.h>
#include <open3d/io/TriangleMeshIO.h>
#endif

#include "Utils/SpaceDefinition.h"
#include "Utils/Units.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ScratchFolderTestSupport.h"

// The files zolt writes as other readers take them: Assimp alone, Open3D and the point-cloud library.
// Parts keep their size in COLLADA whatever their unit, STL facets carry the normals of their winding, a
// PLY cloud is points only, and every kind of data comes back from every format, saved three times over.
namespace {

const zolt_test::ScratchFolder scratch("zolt_exported_files");

std::string PathOf(const std::string& name) { return (scratch.Folder() / name).string(); }

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Bounds {
    glm::vec3 low = glm::vec3(INFINITY);
    glm::vec3 high = glm::vec3(-INFINITY);

    void Add(const glm::vec3& point)
    {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    void Add(const Bounds& other)
    {
        if (other.low.x <= other.high.x) Add(other.low), Add(other.high);
    }
    Bounds Scaled(float factor) const { return {low * factor, high * factor}; }
    glm::vec3 Centre() const { return 0.5f * (low + high); }
};

// Bounds agree to a ten-thousandth of their extent (text formats round).
void ExpectSameBounds(const Bounds& read, const Bounds& expected)
{
    if (expected.low.x > expected.high.x) {
        EXPECT_GT(read.low.x, read.high.x) << "something was read where nothing was written";
        return;
    }
    const float tolerance = 1e-4f * std::max(1e-3f, glm::length(expected.high - expected.low));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(read.low[axis], expected.low[axis], tolerance) << "axis " << axis;
        EXPECT_NEAR(read.high[axis], expected.high[axis], tolerance) << "axis " << axis;
    }
}

std::optional<utils::SpaceDefinition> SpaceIn(std::optional<utils::Units> units)
{
    if (!units.has_value()) return std::nullopt;
    utils::SpaceDefinition space;
    space.units = *units;
    return space;
}

float MetresPer(const zolt::PointCloud& cloud)
{
    return utils::GetUnitConversionFactor(cloud.HasSpace() ? cloud.GetSpace()->units : utils::Units::METER,
                                          utils::Units::METER);
}

// The cloud's points in its numbers (as formats without a unit write them) or in metres.
Bounds BoundsOf(const zolt::PointCloud& cloud, bool in_metres)
{
    Bounds bounds;
    const float factor = in_metres ? MetresPer(cloud) : 1.0f;
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) bounds.Add(factor * cloud.GetPositions()[i]);
    return bounds;
}

// A cube of this side around the centre, its twelve triangles wound outward, with smooth normals (each
// corner's direction from the centre) or none.
zolt::Mesh Cube(float side, const glm::vec3& centre, bool normals, std::optional<utils::Units> units = std::nullopt)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(8);
    if (normals) mesh.points->AddNormals();
    for (std::uint32_t i = 0; i < 8; ++i) {
        const glm::vec3 direction((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        mesh.points->GetPositions()[i] = centre + 0.5f * side * direction;
        if (normals) mesh.points->GetNormals()[i] = glm::normalize(direction);
    }
    mesh.points->SetSpace(SpaceIn(units));
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}});
    mesh.material = std::make_shared<zolt::MaterialModel>();
    return mesh;
}

// Count distinct points on a spiral starting at the offset, with normals and colours where asked.
zolt::PointCloud Spiral(std::uint32_t count, const glm::vec3& offset, bool attributes,
                        std::optional<utils::Units> units = std::nullopt)
{
    zolt::PointCloud cloud;
    cloud.Resize(count);
    if (attributes) {
        cloud.AddNormals();
        cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const float angle = 0.5f * static_cast<float>(i);
        cloud.GetPositions()[i] = offset + glm::vec3(std::cos(angle), std::sin(angle), 0.125f * static_cast<float>(i));
        if (attributes) {
            cloud.GetNormals()[i] = glm::vec3(std::cos(angle), std::sin(angle), 0.0f);
            cloud.GetColors()[i] = zolt::Color3f(static_cast<float>(i % 5) / 4.0f, 0.5f, 1.0f);
        }
    }
    cloud.SetSpace(SpaceIn(units));
    return cloud;
}

// What Assimp alone reads of a file: every mesh placed by its nodes, the triangles, and the points of
// meshes without triangles.
struct AssimpView {
    bool read = false;
    std::vector<Bounds> mesh_bounds;  // one per mesh node, in the walk's order
    Bounds triangle_bounds;
    Bounds point_bounds;
    std::size_t triangles = 0;
    std::size_t points = 0;
    // Triangles whose stored normals disagree with their winding.
    std::size_t against_winding = 0;
};

AssimpView ReadWithAssimp(const std::string& path)
{
    AssimpView view;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0u);
    if (scene == nullptr || scene->mRootNode == nullptr) {
        ADD_FAILURE() << "Assimp reads nothing of " << path << ": " << importer.GetErrorString();
        return view;
    }
    view.read = true;
    std::function<void(const aiNode&, const aiMatrix4x4&)> walk = [&](const aiNode& node, const aiMatrix4x4& parent) {
        const aiMatrix4x4 world = parent * node.mTransformation;
        aiMatrix3x3 normal_matrix(world);
        normal_matrix.Inverse().Transpose();
        for (unsigned int m = 0; m < node.mNumMeshes; ++m) {
            const aiMesh& mesh = *scene->mMeshes[node.mMeshes[m]];
            std::vector<glm::vec3> placed(mesh.mNumVertices);
            Bounds bounds;
            for (unsigned int i = 0; i < mesh.mNumVertices; ++i) {
                const aiVector3D p = world * mesh.mVertices[i];
                placed[i] = glm::vec3(p.x, p.y, p.z);
                bounds.Add(placed[i]);
            }
            view.mesh_bounds.push_back(bounds);
            std::size_t triangles = 0;
            for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3) continue;
                ++triangles;
                const glm::vec3 winding = glm::cross(placed[face.mIndices[1]] - placed[face.mIndices[0]],
                                                     placed[face.mIndices[2]] - placed[face.mIndices[0]]);
                for (unsigned int c = 0; mesh.mNormals != nullptr && c < 3; ++c) {
                    const aiVector3D n = normal_matrix * mesh.mNormals[face.mIndices[c]];
                    if (glm::dot(glm::vec3(n.x, n.y, n.z), winding) <= 0.0f) ++view.against_winding;
                }
            }
            view.triangles += triangles;
            (triangles > 0 ? view.triangle_bounds : view.point_bounds).Add(bounds);
            if (triangles == 0) view.points += mesh.mNumVertices;
        }
        for (unsigned int c = 0; c < node.mNumChildren; ++c) walk(*node.mChildren[c], world);
    };
    walk(*scene->mRootNode, aiMatrix4x4());
    return view;
}

// A format zolt writes: what it takes, and what its numbers are.
struct Format {
    const char* extension;
    bool takes_clouds;
    bool clouds_beside_meshes;
    // The file carries the parts' size (a unit or numbers turned into one); otherwise it keeps their numbers.
    bool carries_size;
    // As Assimp reads the file alone: FBX in centimetres, COLLADA in the unit it names, the others as written.
    float assimp_numbers_per_metre;
};

const Format kFormats[] = {
    {"zolt", true, true, true, 0.0f}, {"ply", true, false, false, 1.0f},  {"obj", true, true, false, 1.0f},
    {"dae", false, false, true, 1.0f}, {"stl", false, false, false, 1.0f}, {"fbx", true, true, true, 100.0f},
};

// In a COLLADA file parts of any unit have their size, as zolt reads it and as Assimp reads it alone, and the
// file names the unit its placed numbers are in: metres.
TEST(ExportedFilesTest, ColladaPartsHaveTheirSizeInAnyUnit)
{
    using utils::Units;
    struct Case {
        const char* name;
        std::vector<std::optional<Units>> parts;
    };
    const Case cases[] = {
        {"no space", {std::nullopt}},          {"metres", {Units::METER}},         {"millimetres", {Units::MILLIMETER}},
        {"centimetres", {Units::CENTIMETER}}, {"inches", {Units::INCH}},          {"kilometres", {Units::KILOMETER}},
        {"millimetres beside inches", {Units::MILLIMETER, Units::INCH}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        zolt::Exporter exporter;
        std::vector<Bounds> expected;
        for (std::size_t i = 0; i < test.parts.size(); ++i) {
            const zolt::Mesh cube = Cube(10.0f, glm::vec3(30.0f * static_cast<float>(i), 5.0f, 0.0f), true, test.parts[i]);
            exporter.AddMesh(cube);
            expected.push_back(BoundsOf(*cube.points, true));
        }
        const std::string path = PathOf(std::string(test.name) + ".dae");
        ASSERT_TRUE(exporter.SaveToFile(path));
        EXPECT_NE(FileText(path).find("<unit name=\"meter\" meter=\"1\""), std::string::npos);

        zolt::Importer importer(path);
        const std::vector<zolt::Mesh> meshes = importer.GetAllMeshes();
        ASSERT_EQ(meshes.size(), expected.size());
        const AssimpView view = ReadWithAssimp(path);
        ASSERT_EQ(view.mesh_bounds.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("part " + std::to_string(i));
            ExpectSameBounds(BoundsOf(*meshes[i].points, true), expected[i]);
            ExpectSameBounds(view.mesh_bounds[i], expected[i]);
        }
        EXPECT_EQ(view.against_winding, 0u);
    }
}

// An STL facet as written: its normal and its corners in order.
struct Facet {
    glm::dvec3 normal;
    glm::dvec3 corners[3];
};

std::vector<Facet> ReadTextStl(const std::string& path)
{
    std::istringstream text(FileText(path));
    std::vector<Facet> facets;
    std::string word;
    int corner = 0;
    while (text >> word) {
        if (word == "normal") {
            facets.emplace_back();
            text >> facets.back().normal.x >> facets.back().normal.y >> facets.back().normal.z;
            corner = 0;
        } else if (word == "vertex" && !facets.empty() && corner < 3) {
            glm::dvec3& at = facets.back().corners[corner++];
            text >> at.x >> at.y >> at.z;
        }
    }
    return facets;
}

// Every facet's normal is its winding's, whatever normals the mesh's vertices have; as Assimp reads the file
// alone its normals agree with the winding too.
TEST(ExportedFilesTest, StlFacetsCarryTheNormalsOfTheirWinding)
{
    struct Case {
        const char* name;
        zolt::Mesh mesh;
        // Facets without area, whose normal is zero.
        std::size_t flat;
    };
    zolt::Mesh sideways = Cube(2.0f, glm::vec3(1.0f, -3.0f, 0.5f), true);
    for (std::uint32_t i = 0; i < 8; ++i) sideways.points->GetNormals()[i] = glm::vec3(1.0f, 0.0f, 0.0f);
    zolt::Mesh with_flat = Cube(2.0f, glm::vec3(0.0f), false);
    std::vector<glm::uvec3> faces = with_flat.triangulation->GetFaces();
    faces.emplace_back(0, 1, 0);
    with_flat.triangulation->SetFaces(faces);
    const Case cases[] = {
        {"without normals", Cube(2.0f, glm::vec3(0.0f), false), 0},
        {"smooth normals", Cube(3.0f, glm::vec3(0.25f, 4.0f, -1.0f), true), 0},
        {"normals all sideways", sideways, 0},
        {"a triangle without area", with_flat, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = PathOf(std::string(test.name) + ".stl");
        zolt::Exporter exporter;
        exporter.AddMesh(test.mesh);
        ASSERT_TRUE(exporter.SaveToFile(path));
        const std::vector<Facet> facets = ReadTextStl(path);
        ASSERT_EQ(facets.size(), test.mesh.triangulation->GetFaceCount());
        const glm::dvec3 centre(BoundsOf(*test.mesh.points, false).Centre());
        std::size_t flat = 0;
        for (const Facet& facet : facets) {
            const glm::dvec3 winding =
                glm::cross(facet.corners[1] - facet.corners[0], facet.corners[2] - facet.corners[0]);
            if (glm::length(winding) == 0.0) {
                ++flat;
                EXPECT_EQ(facet.normal, glm::dvec3(0.0));
                continue;
            }
            EXPECT_LT(glm::length(facet.normal - glm::normalize(winding)), 1e-5);
            // The cube's faces are wound outward, and stay so.
            const glm::dvec3 middle = (facet.corners[0] + facet.corners[1] + facet.corners[2]) / 3.0;
            EXPECT_GT(glm::dot(facet.normal, middle - centre), 0.0);
        }
        EXPECT_EQ(flat, test.flat);
        const AssimpView view = ReadWithAssimp(path);
        EXPECT_EQ(view.triangles, facets.size());
        EXPECT_EQ(view.against_winding, 3 * test.flat);
    }
}

// A PLY file of clouds holds a vertex element and nothing else, and every reader takes it as points: zolt,
// Assimp alone, Open3D (as a cloud, and as a mesh without triangles) and the point-cloud library.
TEST(ExportedFilesTest, PlyCloudHoldsVerticesOnly)
{
    struct Case {
        const char* name;
        std::vector<zolt::PointCloud> clouds;
    };
    const Case cases[] = {
        {"bare", {Spiral(100, glm::vec3(0.0f), false)}},
        {"normals_and_colours", {Spiral(100, glm::vec3(0.0f), true)}},
        {"two_clouds", {Spiral(10, glm::vec3(0.0f), false), Spiral(30, glm::vec3(0.0f, 0.0f, 5.0f), false)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        zolt::Exporter exporter;
        std::vector<glm::vec3> points;
        for (const zolt::PointCloud& cloud : test.clouds) {
            exporter.AddPointCloud(cloud);
            points.insert(points.end(), cloud.GetPositions(), cloud.GetPositions() + cloud.GetSize());
        }
        const std::string path = PathOf(std::string(test.name) + ".ply");
        ASSERT_TRUE(exporter.SaveToFile(path));
        const std::string text = FileText(path);
        const std::string header = text.substr(0, text.find("end_header\n"));
        EXPECT_NE(header.find("element vertex " + std::to_string(points.size()) + "\n"), std::string::npos);
        EXPECT_EQ(header.find("element face"), std::string::npos) << header;

        zolt::Importer importer(path);
        EXPECT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetPointCloudCount(), 1u);
        zolt::PointCloud read;
        ASSERT_TRUE(importer.GetPointCloud(read, 0));
        ASSERT_EQ(read.GetSize(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_LT(glm::length(read.GetPositions()[i] - points[i]), 1e-5f) << "point " << i;
        }
        EXPECT_EQ(read.HasNormals(), test.clouds[0].HasNormals());
        EXPECT_EQ(read.HasColors(), test.clouds[0].HasColors());

        const AssimpView view = ReadWithAssimp(path);
        EXPECT_EQ(view.points, points.size());
        EXPECT_EQ(view.triangles, 0u);

        pcl::PointCloud<pcl::PointXYZ> pcl_cloud;
        ASSERT_EQ(pcl::io::loadPLYFile(path, pcl_cloud), 0);
        ASSERT_EQ(pcl_cloud.size(), points.size());
        EXPECT_EQ(pcl_cloud[points.size() - 1].z, points.back().z);
#if defined(ZOLT_TESTS_OPEN3D)
        open3d::geometry::PointCloud open3d_cloud;
        ASSERT_TRUE(open3d::io::ReadPointCloud(path, open3d_cloud));
        EXPECT_EQ(open3d_cloud.points_.size(), points.size());
        EXPECT_EQ(open3d_cloud.HasColors(), test.clouds[0].HasColors());
        open3d::geometry::TriangleMesh open3d_mesh;
        ASSERT_TRUE(open3d::io::ReadTriangleMesh(path, open3d_mesh));
        EXPECT_EQ(open3d_mesh.vertices_.size(), points.size());
        EXPECT_EQ(open3d_mesh.triangles_.size(), 0u);
#endif
    }
}

// What a file is made from: clouds and meshes as zolt hands them out.
struct Content {
    std::vector<zolt::PointCloud> clouds;
    std::vector<zolt::Mesh> meshes;
};

struct Kind {
    const char* name;
    std::function<Content()> make;
};

// Everything the importer hands out of a file.
Content ReadBack(const std::string& path)
{
    zolt::Importer importer(path);
    Content content;
    content.clouds.resize(importer.GetPointCloudCount());
    for (std::size_t i = 0; i < content.clouds.size(); ++i) EXPECT_TRUE(importer.GetPointCloud(content.clouds[i], i));
    content.meshes = importer.GetAllMeshes();
    return content;
}

// The cloud with colours on its points, each from its position and the tint (black with a zero tint).
void Colour(zolt::PointCloud& cloud, const glm::vec3& tint)
{
    cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        const glm::vec3 color = tint * glm::fract(cloud.GetPositions()[i] * 0.25f + 0.5f);
        cloud.GetColors()[i] = zolt::Color3f(color.r, color.g, color.b);
    }
}

zolt::Mesh ColouredCube(float side, const glm::vec3& centre, const glm::vec3& tint)
{
    zolt::Mesh mesh = Cube(side, centre, true);
    Colour(*mesh.points, tint);
    return mesh;
}

zolt::PointCloud ColouredSpiral(std::uint32_t count, const glm::vec3& offset, const glm::vec3& tint)
{
    zolt::PointCloud cloud = Spiral(count, offset, false);
    Colour(cloud, tint);
    return cloud;
}

// The colours of the cloud's points, keyed by position; empty without colours.
std::vector<std::pair<glm::vec3, glm::vec3>> ColoursOf(const zolt::PointCloud& cloud)
{
    std::vector<std::pair<glm::vec3, glm::vec3>> colours;
    for (std::uint32_t i = 0; cloud.HasColors() && i < cloud.GetSize(); ++i) {
        const zolt::Color3f& color = cloud.GetColors()[i];
        colours.emplace_back(cloud.GetPositions()[i], glm::vec3(color.r, color.g, color.b));
    }
    return colours;
}

void ExpectSameColours(const zolt::PointCloud& read, const zolt::PointCloud& written)
{
    ASSERT_EQ(read.HasColors(), written.HasColors());
    const auto written_colours = ColoursOf(written);
    for (const auto& [position, colour] : ColoursOf(read)) {
        const bool met = std::any_of(written_colours.begin(), written_colours.end(), [&](const auto& entry) {
            return glm::length(entry.first - position) < 1e-4f && glm::length(entry.second - colour) < 1e-4f;
        });
        EXPECT_TRUE(met) << "point at " << position.x << ", " << position.y << ", " << position.z;
    }
}

// Each part of an OBJ is an object of its own: Assimp alone reads as many as were written, zolt reads them
// back as the parts they were, each with its own colours, and a part without colours without any, in any
// order, and when a coloured and an uncoloured part share positions.
TEST(ExportedFilesTest, ObjPartsStayPartsWithTheirOwnColours)
{
    struct Case {
        const char* name;
        std::vector<zolt::PointCloud> clouds;
        std::vector<zolt::Mesh> meshes;
    };
    const glm::vec3 red(1.0f, 0.2f, 0.1f);
    const Case cases[] = {
        {"coloured mesh first", {}, {ColouredCube(2.0f, glm::vec3(0.0f), red), Cube(1.0f, glm::vec3(4.0f, 0.0f, 0.0f), true)}},
        {"coloured mesh second", {}, {Cube(1.0f, glm::vec3(4.0f, 0.0f, 0.0f), false), ColouredCube(2.0f, glm::vec3(0.0f), red)}},
        {"three meshes, the middle coloured", {},
         {Cube(1.0f, glm::vec3(0.0f), true), ColouredCube(1.0f, glm::vec3(0.0f, 3.0f, 0.0f), red),
          Cube(1.0f, glm::vec3(0.0f, 6.0f, 0.0f), true)}},
        {"black mesh on a plain one", {}, {ColouredCube(2.0f, glm::vec3(1.0f), glm::vec3(0.0f)), Cube(2.0f, glm::vec3(1.0f), true)}},
        {"white mesh on a plain one", {}, {Cube(4.0f, glm::vec3(2.0f), true), ColouredCube(4.0f, glm::vec3(2.0f), glm::vec3(2.0f))}},
        {"clouds", {Spiral(20, glm::vec3(0.0f), false), ColouredSpiral(30, glm::vec3(0.0f, 0.0f, 5.0f), red)}, {}},
        {"clouds beside meshes", {ColouredSpiral(20, glm::vec3(0.0f, 0.0f, 9.0f), red), Spiral(10, glm::vec3(3.0f), false)},
         {Cube(1.0f, glm::vec3(0.0f), true), ColouredCube(1.0f, glm::vec3(0.0f, 3.0f, 0.0f), red)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        zolt::Exporter exporter;
        for (const zolt::PointCloud& cloud : test.clouds) exporter.AddPointCloud(cloud);
        for (const zolt::Mesh& mesh : test.meshes) exporter.AddMesh(mesh);
        const std::string path = PathOf("parts.obj");
        ASSERT_TRUE(exporter.SaveToFile(path));
        const std::size_t parts = test.clouds.size() + test.meshes.size();
        std::istringstream lines(FileText(path));
        std::size_t objects = 0;
        for (std::string line; std::getline(lines, line);) {
            objects += line.rfind("o ", 0) == 0 ? 1 : 0;
            EXPECT_NE(line.rfind("g ", 0), 0u) << line;
        }
        EXPECT_EQ(objects, parts);
        EXPECT_EQ(ReadWithAssimp(path).mesh_bounds.size(), parts);

        const Content read = ReadBack(path);
        ASSERT_EQ(read.clouds.size(), test.clouds.size());
        ASSERT_EQ(read.meshes.size(), test.meshes.size());
        for (std::size_t i = 0; i < read.clouds.size(); ++i) {
            SCOPED_TRACE("cloud " + std::to_string(i));
            EXPECT_EQ(read.clouds[i].GetSize(), test.clouds[i].GetSize());
            ExpectSameColours(read.clouds[i], test.clouds[i]);
        }
        for (std::size_t i = 0; i < read.meshes.size(); ++i) {
            SCOPED_TRACE("mesh " + std::to_string(i));
            EXPECT_EQ(read.meshes[i].triangulation->GetFaceCount(), test.meshes[i].triangulation->GetFaceCount());
            ExpectSameColours(*read.meshes[i].points, *test.meshes[i].points);
        }
    }
}

// A PLY of meshes names its face lists "vertex_indices" and an STL text has no empty lines, as meshio's readers
// want them; Open3D and the point-cloud library read every triangle of the PLY, with colours or without.
TEST(ExportedFilesTest, PlyMeshesAndStlTextsAsOtherReadersWantThem)
{
    const zolt::Mesh meshes[] = {Cube(2.0f, glm::vec3(0.0f), true), ColouredCube(2.0f, glm::vec3(1.0f), glm::vec3(1.0f))};
    for (const zolt::Mesh& mesh : meshes) {
        SCOPED_TRACE(mesh.points->HasColors() ? "coloured" : "plain");
        zolt::Exporter exporter;
        exporter.AddMesh(mesh);
        const std::string ply = PathOf("mesh.ply");
        ASSERT_TRUE(exporter.SaveToFile(ply));
        const std::string text = FileText(ply);
        const std::string header = text.substr(0, text.find("end_header\n"));
        EXPECT_NE(header.find("element face 12\nproperty list uchar int vertex_indices\n"), std::string::npos) << header;
        pcl::PolygonMesh pcl_mesh;
        ASSERT_EQ(pcl::io::loadPLYFile(ply, pcl_mesh), 0);
        EXPECT_EQ(pcl_mesh.polygons.size(), 12u);
#if defined(ZOLT_TESTS_OPEN3D)
        open3d::geometry::TriangleMesh open3d_mesh;
        ASSERT_TRUE(open3d::io::ReadTriangleMesh(ply, open3d_mesh));
        EXPECT_EQ(open3d_mesh.triangles_.size(), 12u);
        EXPECT_EQ(open3d_mesh.HasVertexColors(), mesh.points->HasColors());
#endif
        const std::string stl = PathOf("mesh.stl");
        ASSERT_TRUE(exporter.SaveToFile(stl));
        const std::string stl_text = FileText(stl);
        EXPECT_EQ(stl_text.find("\n\n"), std::string::npos);
        EXPECT_EQ(ReadTextStl(stl).size(), 12u);
    }
}

// Every mesh here is a cube wound outward: the centres of the source's cubes, measured as the file is.
std::vector<glm::vec3> CubeCentres(const Content& content, bool in_metres)
{
    std::vector<glm::vec3> centres;
    for (const zolt::Mesh& mesh : content.meshes) centres.push_back(BoundsOf(*mesh.points, in_metres).Centre());
    return centres;
}

struct Measure {
    std::size_t points = 0;
    std::size_t triangles = 0;
    // Triangles that face the centre of the cube they lie on (formats may join the cubes into one mesh).
    std::size_t inward = 0;
    Bounds cloud_bounds;
    Bounds mesh_bounds;
};

Measure MeasureOf(const Content& content, bool in_metres, const std::vector<glm::vec3>& centres)
{
    Measure measure;
    for (const zolt::PointCloud& cloud : content.clouds) {
        measure.points += cloud.GetSize();
        measure.cloud_bounds.Add(BoundsOf(cloud, in_metres));
    }
    for (const zolt::Mesh& mesh : content.meshes) {
        measure.mesh_bounds.Add(BoundsOf(*mesh.points, in_metres));
        const float factor = in_metres ? MetresPer(*mesh.points) : 1.0f;
        const glm::vec3* positions = mesh.points->GetPositions();
        for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
            ++measure.triangles;
            const glm::vec3 a = factor * positions[face.x];
            const glm::vec3 middle = (a + factor * positions[face.y] + factor * positions[face.z]) / 3.0f;
            const glm::vec3 winding = glm::cross(factor * positions[face.y] - a, factor * positions[face.z] - a);
            const glm::vec3* centre = nullptr;
            for (const glm::vec3& candidate : centres) {
                if (centre == nullptr || glm::length(middle - candidate) < glm::length(middle - *centre)) centre = &candidate;
            }
            if (centre == nullptr || glm::dot(winding, middle - *centre) <= 0.0f) ++measure.inward;
        }
    }
    return measure;
}

// Every kind of data saved to every format that takes it, read back and saved again, three times: each
// file holds every point and triangle, at its size where the format carries it (at its numbers where it
// does not), faces still outward; and Assimp alone reads the same of it.
class EveryKindTest : public ::testing::TestWithParam<Format> {};

TEST_P(EveryKindTest, ReadsBackWholeSavedThreeTimes)
{
    const Format& format = GetParam();
    using utils::Units;
    const Kind kinds[] = {
        {"cloud", [] { return Content{{Spiral(50, glm::vec3(1.0f, 2.0f, 3.0f), true)}, {}}; }},
        {"bare_cloud", [] { return Content{{Spiral(50, glm::vec3(0.0f), false)}, {}}; }},
        {"two_clouds",
         [] { return Content{{Spiral(10, glm::vec3(0.0f), true), Spiral(30, glm::vec3(5.0f, 0.0f, 0.0f), true)}, {}}; }},
        {"millimetre_cloud", [] { return Content{{Spiral(20, glm::vec3(0.0f), false, Units::MILLIMETER)}, {}}; }},
        {"mesh_without_normals", [] { return Content{{}, {Cube(2.0f, glm::vec3(1.0f), false)}}; }},
        {"mesh_with_normals", [] { return Content{{}, {Cube(2.0f, glm::vec3(-1.0f, 0.0f, 4.0f), true)}}; }},
        {"millimetre_mesh", [] { return Content{{}, {Cube(10.0f, glm::vec3(20.0f), true, Units::MILLIMETER)}}; }},
        {"two_meshes",
         [] { return Content{{}, {Cube(1.0f, glm::vec3(0.0f), false), Cube(2.0f, glm::vec3(4.0f, 0.0f, 0.0f), true)}}; }},
        {"cloud_beside_mesh",
         [] { return Content{{Spiral(20, glm::vec3(0.0f, 0.0f, 6.0f), true)}, {Cube(2.0f, glm::vec3(0.0f), true)}}; }},
    };
    const std::string extension = format.extension;
    for (const Kind& kind : kinds) {
        const Content source = kind.make();
        if (!source.clouds.empty() && !format.takes_clouds) continue;
        if (!source.clouds.empty() && !source.meshes.empty() && !format.clouds_beside_meshes) continue;
        SCOPED_TRACE(kind.name);
        const std::vector<glm::vec3> centres = CubeCentres(source, format.carries_size);
        const Measure expected = MeasureOf(source, format.carries_size, centres);
        Content content = source;
        for (int save = 1; save <= 3; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            zolt::Exporter exporter;
            for (const zolt::PointCloud& cloud : content.clouds) exporter.AddPointCloud(cloud);
            for (const zolt::Mesh& mesh : content.meshes) exporter.AddMesh(mesh);
            const std::string path = PathOf(std::string(kind.name) + "_" + std::to_string(save) + "." + extension);
            ASSERT_TRUE(exporter.SaveToFile(path));

            content = ReadBack(path);
            const Measure read = MeasureOf(content, format.carries_size, centres);
            EXPECT_EQ(read.points, expected.points);
            EXPECT_EQ(read.triangles, expected.triangles);
            EXPECT_EQ(read.inward, 0u);
            ExpectSameBounds(read.cloud_bounds, expected.cloud_bounds);
            ExpectSameBounds(read.mesh_bounds, expected.mesh_bounds);
            if (extension == "zolt") continue;

            const AssimpView view = ReadWithAssimp(path);
            EXPECT_EQ(view.points, expected.points);
            EXPECT_EQ(view.triangles, expected.triangles);
            EXPECT_EQ(view.against_winding, 0u);
            ExpectSameBounds(view.point_bounds, expected.cloud_bounds.Scaled(format.assimp_numbers_per_metre));
            ExpectSameBounds(view.triangle_bounds, expected.mesh_bounds.Scaled(format.assimp_numbers_per_metre));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryKindTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.extension); });

}  // namespace
