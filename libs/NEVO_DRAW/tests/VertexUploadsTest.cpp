/*
 * Checks how point clouds and meshes are turned into lists of vertex uploads, and which normal
 * source is drawn when the requested one lacks its data. Quad builds a small cloud with chosen
 * properties, the upload functions run on it, and Attributes reduces the result to attribute
 * numbers for comparison. Those numbers are 0 for positions, 1 for normals, 2 for uvs, 3 for
 * colors and 4 for tangents. The uploads point into buffers of the cloud or of the MeshUploads, so
 * these owners have to stay alive while the uploads are used.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/NormalSourceChoice.h"
#include "NEVO_DRAW/src/internal/VertexUploads.h"
#include "ZOLT/src/Triangulation.h"

namespace nevo::draw {
namespace {

using internal::VertexUpload;

// A unit quad of two triangles in the z = 0 plane, with the properties asked for.
std::shared_ptr<zolt::PointCloud> Quad(bool normals, bool uvs, bool colors)
{
    auto cloud = std::make_shared<zolt::PointCloud>();
    cloud->Resize(4);
    const glm::vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::copy(corners, corners + 4, cloud->GetPositions());
    if (normals) {
        cloud->AddNormals();
        std::fill(cloud->GetNormals(), cloud->GetNormals() + 4, glm::vec3(0, 0, 1));
    }
    if (uvs) {
        // The buffer is handed out untyped, so the cast below is right only because the property
        // is created as Vec2 here.
        cloud->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
        auto* uv = static_cast<glm::vec2*>(cloud->GetVoidData(zolt::PointCloud::UVS));
        for (int i = 0; i < 4; ++i) {
            // The uvs repeat x and y of the corners, so u grows along +X; the tangent check in the
            // mesh test relies on this.
            uv[i] = glm::vec2(corners[i]);
        }
    }
    if (colors) {
        cloud->AddColors();
        std::fill(cloud->GetColors(), cloud->GetColors() + 4, zolt::Color3f(1, 0, 0));
    }
    return cloud;
}

std::vector<unsigned int> Attributes(const std::vector<VertexUpload>& uploads)
{
    std::vector<unsigned int> attributes;
    for (const auto& upload : uploads) {
        attributes.push_back(upload.attribute);
    }
    return attributes;
}

TEST(VertexUploadsTest, CloudPropertiesGoToTheirAttributes)
{
    struct Case {
        bool normals, uvs, colors;
        std::vector<unsigned int> attributes;
    };
    const Case cases[] = {
        {false, false, false, {0}},
        {true, false, false, {0, 1}},
        {false, true, true, {0, 2, 3}},
        {true, true, true, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto cloud = Quad(c.normals, c.uvs, c.colors);
        const auto uploads = internal::CloudUploads(*cloud, "test");
        EXPECT_EQ(Attributes(uploads), c.attributes);
        // The pointers are compared, not the values: positions are uploaded straight from the
        // cloud's buffer, without a copy.
        EXPECT_EQ(uploads.front().data, cloud->GetPositions());
        EXPECT_EQ(uploads.front().floats, 3);
    }
    EXPECT_TRUE(internal::CloudUploads(zolt::PointCloud(), "test").empty());
}

// A file may bring "colors" as bytes or "uvs" of three floats: uploading them as the attribute's floats
// would read past their buffers, so they are left out.
TEST(VertexUploadsTest, PropertiesOfAnotherLayoutAreLeftOut)
{
    auto cloud = Quad(false, false, false);
    cloud->AddProperty(zolt::PointCloud::COLORS, 3);
    cloud->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec3);
    EXPECT_EQ(Attributes(internal::CloudUploads(*cloud, "test")), (std::vector<unsigned int>{0}));
}

TEST(VertexUploadsTest, MeshUploadsFollowWhatTheMeshHas)
{
    auto triangulation = std::make_shared<zolt::Triangulation>();
    // Two triangles of three corners give the 6 indices expected below.
    triangulation->SetFaces({glm::uvec3(0, 1, 2), glm::uvec3(0, 2, 3)});
    struct Case {
        const char* name;
        bool points, faces, normals, uvs;
        std::uint32_t vertices, indices;
        std::vector<unsigned int> attributes;
    };
    // Tangents, attribute 4, need normals, uvs and faces together. Without a cloud both counts are
    // 0, even though the triangulation still has its two faces.
    const Case cases[] = {
        {"positions only", true, true, false, false, 4, 6, {0}},
        {"normals and uvs give tangents", true, true, true, true, 4, 6, {0, 1, 2, 4}},
        {"uvs without normals give no tangents", true, true, false, true, 4, 6, {0, 2}},
        {"no triangulation", true, false, true, true, 4, 0, {0, 1, 2}},
        {"no cloud", false, true, false, false, 0, 0, {}},
        {"empty mesh", false, false, false, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::Mesh mesh;
        if (c.points) {
            mesh.points = Quad(c.normals, c.uvs, false);
        }
        if (c.faces) {
            mesh.triangulation = triangulation;
        }
        internal::MeshUploads uploads;
        internal::BuildMeshUploads(mesh, uploads);
        EXPECT_EQ(uploads.vertexCount, c.vertices);
        EXPECT_EQ(uploads.indexCount, c.indices);
        EXPECT_EQ(Attributes(uploads.attributes), c.attributes);
        if (!uploads.tangents.empty()) {
            EXPECT_EQ(uploads.tangents.size(), 4u);
            EXPECT_NEAR(uploads.tangents[0].x, 1.0f, 1e-5f);
            // The sign of w is left open; its magnitude has to be 1.
            EXPECT_EQ(std::abs(uploads.tangents[0].w), 1.0f);
            // The tangents live in the MeshUploads and their upload, the last in the list, points
            // to them. Growing that vector afterwards could leave the pointer dangling.
            EXPECT_EQ(uploads.attributes.back().data, uploads.tangents.data());
        }
    }
}

TEST(VertexUploadsTest, NormalSourcesFallBackToFlatNormals)
{
    struct Case {
        std::uint32_t requested;
        bool hasNormals, hasNormalMap;
        FacesStyle::NormalSource drawn;
    };
    // Value 1 needs normals in the cloud, and 2 needs a normal map but no normals; lacking them,
    // the choice falls to FlatNormals. The number 3 gives FlatNormals even with both present.
    const Case cases[] = {
        {0, true, true, FacesStyle::FlatNormals},   {1, true, false, FacesStyle::PointNormals},
        {1, false, true, FacesStyle::FlatNormals},  {2, false, true, FacesStyle::NormalMap},
        {2, true, false, FacesStyle::FlatNormals},  {3, true, true, FacesStyle::FlatNormals},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(internal::ValidNormalSource(static_cast<FacesStyle::NormalSource>(c.requested), c.hasNormals,
                                              c.hasNormalMap),
                  c.drawn)
            << "requested " << c.requested;
    }
}

}  // namespace
}  // namespace nevo::draw
