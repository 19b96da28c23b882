/*
 * Checks the free functions that calculate tangents and join meshes, and the operations that find
 * and remove points no face uses. Two builders make small meshes with known positions, so expected
 * tangents, shifted faces and moved points can be worked out by hand. Bad input has to give an
 * empty or unchanged result together with one logged error, which the fixture's helper checks and
 * then clears. Tests of valid input end by checking that nothing was logged, where they look at
 * the log at all.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/MeshOperations.h"
#include "Utils/tests/LogTestSupport.h"

namespace {


// Each test that uses this fixture can read the messages logged while it runs.
class MeshOperationsTest : public utils::testing::LogCaptureTest {
protected:
    // Expects exactly one logged error and then empties the log, so that the next call in the same
    // test starts from zero.
    void ExpectOneFailure(const std::string& message, const std::string& caller)
    {
        // A failed ASSERT leaves only this helper, not the test. The log is then not cleared, and
        // later calls in that test fail on the count as well.
        ASSERT_EQ(1u, Logs().size());
        EXPECT_EQ(utils::LogEntry::Error, Logs()[0].type);
        EXPECT_EQ(message, Logs()[0].message);
        EXPECT_EQ(caller, Logs()[0].caller);
        Logs().clear();
    }
};

// A mesh whose point i sits at (i, 0, 0) unless positions are given.
zolt::Mesh MakeMesh(std::uint32_t point_count, const std::vector<glm::uvec3>& faces)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(point_count);
    for (std::uint32_t i = 0; i < point_count; ++i) {
        // A different x for each point lets a test recognise it after it has been moved to another
        // index.
        mesh.points->GetPositions()[i] = glm::vec3(static_cast<float>(i), 0.0f, 0.0f);
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    // The corners are not compared with point_count here, and some tests pass one past the end on
    // purpose.
    mesh.triangulation->SetFaces(faces);
    return mesh;
}

// Vertices with positions, normals and texture coordinates.
zolt::Mesh MakeTexturedMesh(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                            const std::vector<glm::vec2>& uvs, const std::vector<glm::uvec3>& faces)
{
    // Positions set the vertex count, so normals and uvs must each have at least as many entries.
    zolt::Mesh mesh = MakeMesh(static_cast<std::uint32_t>(positions.size()), faces);
    mesh.points->AddNormals();
    mesh.points->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    // Fetched after the properties have been added, and typed to match the Vec2 declared above.
    auto* uv_data = mesh.points->GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        mesh.points->GetPositions()[i] = positions[i];
        mesh.points->GetNormals()[i] = normals[i];
        uv_data[i] = uvs[i];
    }
    return mesh;
}

// Compares within 1e-5 for each component and prints the index of the one that differs.
void ExpectVec4(const glm::vec4& expected, const glm::vec4& actual)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(expected[k], actual[k], 1e-5f) << k;
    }
}

} // namespace

TEST_F(MeshOperationsTest, TangentsFollowTheTextureDirectionAndItsHandedness)
{
    // The edges run along x and y and the normal along z, so the tangent can be read off as the
    // direction in which u grows.
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<glm::vec3> normals(3, glm::vec3(0, 0, 1));
    struct Case {
        std::vector<glm::vec2> uvs;
        glm::vec4 tangent;
    };
    // The fourth component is the sign that turns cross(normal, tangent) into the direction in
    // which v grows. With mirrored u the tangent is -x and the cross product is -y, while v grows
    // along +y, which gives -1. With u and v swapped the tangent is +y and the cross product -x,
    // while v grows along +x: again -1.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1}},
        {{{0, 0}, {-1, 0}, {0, 1}}, {-1, 0, 0, -1}}, // mirrored u
        {{{0, 0}, {0, 1}, {1, 0}}, {0, 1, 0, -1}},   // u and v swapped
        {{{0, 0}, {3, 0}, {0, 3}}, {1, 0, 0, 1}},    // scaled texture: still unit length
    };
    for (const Case& c : cases) {
        const auto tangents = zolt::CalculateTangentArray(MakeTexturedMesh(positions, normals, c.uvs, {{0, 1, 2}}));
        ASSERT_EQ(3u, tangents.size());
        for (const glm::vec4& tangent : tangents) {
            ExpectVec4(c.tangent, tangent);
        }
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(MeshOperationsTest, TangentsArePerpendicularToTiltedNormals)
{
    // The part of (1, 0, 0) along this normal is (0.5, 0, 0.5). Taking it away leaves (0.5, 0,
    // -0.5), or about (0.707, 0, -0.707) at unit length.
    const glm::vec3 tilted = glm::normalize(glm::vec3(1, 0, 1));
    const auto tangents = zolt::CalculateTangentArray(
        MakeTexturedMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {tilted, tilted, tilted}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}));
    ASSERT_EQ(3u, tangents.size());
    // (1, 0, 0) without its part along the normal, normalised.
    const glm::vec3 expected = glm::normalize(glm::vec3(1, 0, 0) - tilted * glm::dot(tilted, glm::vec3(1, 0, 0)));
    for (const glm::vec4& tangent : tangents) {
        ExpectVec4(glm::vec4(expected, 1.0f), tangent);
        EXPECT_NEAR(0.0f, glm::dot(glm::vec3(tangent), tilted), 1e-6f);
    }
}

TEST_F(MeshOperationsTest, FacesWithoutTextureAreaAddNothing)
{
    // Face 1 repeats one texture coordinate: it neither changes the shared vertices nor spreads NaN, and
    // vertex 3, used by it alone, still gets a finite unit tangent perpendicular to its normal.
    const std::vector<glm::vec3> normals(4, glm::vec3(0, 0, 1));
    // Vertices 2 and 3 share the coordinate (0, 1), so face 1 covers no area in the texture and
    // gives no direction for u.
    const zolt::Mesh mesh = MakeTexturedMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, normals,
                                             {{0, 0}, {1, 0}, {0, 1}, {0, 1}}, {{0, 1, 2}, {1, 3, 2}});
    const auto tangents = zolt::CalculateTangentArray(mesh);
    ASSERT_EQ(4u, tangents.size());
    for (int i = 0; i < 3; ++i) {
        ExpectVec4({1, 0, 0, 1}, tangents[i]);
    }
    // No particular direction is demanded for vertex 3. It only has to be finite, of unit length
    // and in the plane of its normal, with 1 as its sign.
    EXPECT_TRUE(std::isfinite(tangents[3].x) && std::isfinite(tangents[3].y) && std::isfinite(tangents[3].z));
    EXPECT_NEAR(1.0f, glm::length(glm::vec3(tangents[3])), 1e-6f);
    EXPECT_NEAR(0.0f, tangents[3].z, 1e-6f);
    EXPECT_EQ(1.0f, tangents[3].w);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(MeshOperationsTest, TangentsNeedPartsNormalsUvsAndValidFaces)
{
    // One message serves a missing property and one of the wrong type alike.
    const std::string missing = "Can not calculate tangents of a mesh without \"positions\", \"normals\" and \"uvs\".";
    const std::vector<glm::vec3> normals(3, glm::vec3(0, 0, 1));
    const zolt::Mesh complete =
        MakeTexturedMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, normals, {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});

    zolt::Mesh no_uvs = complete;
    // Copying a mesh shares its point cloud, so each variant gets a cloud of its own first.
    // Without that, removing a property would take it from complete and from every mesh built on
    // it.
    no_uvs.points = std::make_shared<zolt::PointCloud>(*complete.points);
    no_uvs.points->RemoveProperty(zolt::PointCloud::UVS);
    zolt::Mesh no_normals = complete;
    no_normals.points = std::make_shared<zolt::PointCloud>(*complete.points);
    no_normals.points->RemoveProperty(zolt::PointCloud::NORMALS);
    // Texture coordinates of four bytes each would be read past their buffer as two floats.
    zolt::Mesh narrow_uvs = no_uvs;
    narrow_uvs.points = std::make_shared<zolt::PointCloud>(*no_uvs.points);
    narrow_uvs.points->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Float);
    zolt::Mesh no_faces = complete;
    // Resets only this mesh's pointer; complete keeps its triangulation.
    no_faces.triangulation.reset();
    zolt::Mesh past_the_end = complete;
    past_the_end.triangulation = std::make_shared<zolt::Triangulation>();
    // Face 0 is valid and face 1 has corner 3, one past the last of the three points. The message
    // must name the face and the corner at fault.
    past_the_end.triangulation->SetFaces({{0, 1, 2}, {2, 1, 3}});

    struct Case {
        // A reference, yet one case below binds it to a temporary zolt::Mesh(). Brace
        // initialisation of an aggregate keeps that temporary alive as long as the array; giving
        // Case a constructor would end this and leave the reference dangling.
        const zolt::Mesh& mesh;
        std::string message;
    };
    const Case cases[] = {
        {no_uvs, missing},
        {no_normals, missing},
        {narrow_uvs, missing},
        {no_faces, "Can not calculate tangents of a mesh without points or faces."},
        {zolt::Mesh(), "Can not calculate tangents of a mesh without points or faces."},
        {past_the_end, "Face 1 refers to point 3, but the mesh has 3 points."},
    };
    for (const Case& c : cases) {
        // An empty array is the sign of failure, as these meshes must not give partial tangents.
        EXPECT_TRUE(zolt::CalculateTangentArray(c.mesh).empty());
        ExpectOneFailure(c.message, "zolt::CalculateTangentArray");
    }
}

TEST_F(MeshOperationsTest, JoinAppendsVerticesAndShiftsFaces)
{
    // Each input has something the other lacks: normals and a material here, colours in the
    // second. The joined mesh must carry both properties but no material.
    zolt::Mesh first = MakeMesh(3, {{0, 1, 2}});
    first.points->AddNormals();
    for (int i = 0; i < 3; ++i) {
        first.points->GetNormals()[i] = glm::vec3(0, 0, 1);
    }
    first.material = std::make_shared<zolt::MaterialModel>();
    zolt::Mesh second = MakeMesh(4, {{3, 0, 1}});
    second.points->AddColors();
    for (int i = 0; i < 4; ++i) {
        second.points->GetColors()[i] = zolt::Color3f(0.5f, 0.25f, 1.0f);
    }

    const zolt::Mesh joined = zolt::JoinMeshes({first, second});
    ASSERT_TRUE(joined.points && joined.triangulation);
    EXPECT_FALSE(joined.HasMaterial());
    // The result must have parts of its own, so that changing it cannot change an input.
    EXPECT_NE(first.points, joined.points);
    EXPECT_NE(second.triangulation, joined.triangulation);
    ASSERT_EQ(7u, joined.points->GetSize());
    // The second mesh's corners move up by the three points before them: {3, 0, 1} becomes {6, 3,
    // 4}.
    EXPECT_EQ((std::vector<glm::uvec3>{{0, 1, 2}, {6, 3, 4}}), joined.triangulation->GetFaces());
    for (int i = 0; i < 7; ++i) {
        // Vertices 3 to 6 come from the second mesh, whose x values start at 0 again.
        EXPECT_EQ(glm::vec3(static_cast<float>(i < 3 ? i : i - 3), 0, 0), joined.points->GetPositions()[i]) << i;
        // A property only one input has is zero for the other's vertices.
        EXPECT_EQ(i < 3 ? glm::vec3(0, 0, 1) : glm::vec3(0), joined.points->GetNormals()[i]) << i;
        const zolt::Color3f color = joined.points->GetColors()[i];
        EXPECT_EQ(i < 3 ? zolt::Color3f() : zolt::Color3f(0.5f, 0.25f, 1.0f), color) << i;
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(MeshOperationsTest, JoinOfNothingIsEmptyAndOfBrokenFacesIsRefused)
{
    // Joining nothing succeeds with empty parts, unlike a refused join, which has no parts at all.
    // Callers can tell the two apart by testing the pointers.
    const zolt::Mesh empty = zolt::JoinMeshes({});
    ASSERT_TRUE(empty.points && empty.triangulation);
    EXPECT_EQ(0u, empty.points->GetSize());
    EXPECT_EQ(0u, empty.triangulation->GetFaceCount());
    EXPECT_FALSE(empty.HasMaterial());

    // A mesh without parts adds nothing.
    const zolt::Mesh with_blank = zolt::JoinMeshes({zolt::Mesh(), MakeMesh(3, {{0, 1, 2}})});
    ASSERT_TRUE(with_blank.points);
    EXPECT_EQ(3u, with_blank.points->GetSize());
    EXPECT_EQ((std::vector<glm::uvec3>{{0, 1, 2}}), with_blank.triangulation->GetFaces());

    // Index 3 of the first mesh would silently name a vertex of the second one.
    const zolt::Mesh refused = zolt::JoinMeshes({MakeMesh(3, {{0, 1, 3}}), MakeMesh(4, {{0, 1, 2}})});
    EXPECT_FALSE(refused.points);
    EXPECT_FALSE(refused.triangulation);
    EXPECT_FALSE(refused.material);
    ExpectOneFailure("Face 0 refers to point 3, but the mesh has 3 points.", "zolt::JoinMeshes");
}

TEST_F(MeshOperationsTest, RemovesPointsNoFaceUses)
{
    struct Case {
        std::string name;
        std::uint32_t points;
        std::vector<glm::uvec3> faces;
        bool disconnected;
        std::vector<glm::uvec3> faces_after;
        // x of the surviving positions, in their new order.
        std::vector<float> positions_after;
    };
    // In the second case point 0 is unused and the last point, 3, moves into its place. The
    // positions become 3, 1, 2 and each corner 3 turns into 0, so {1, 2, 3} becomes {1, 2, 0}.
    // Order is therefore not kept when points are removed.
    const Case cases[] = {
        {"last two unused", 5, {{0, 1, 2}}, true, {{0, 1, 2}}, {0, 1, 2}},
        {"first unused: the last point fills its place", 4, {{1, 2, 3}, {3, 2, 1}}, true, {{1, 2, 0}, {0, 2, 1}},
         {3, 1, 2}},
        {"all used", 3, {{0, 1, 2}}, false, {{0, 1, 2}}, {0, 1, 2}},
        {"no faces", 3, {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::Mesh mesh = MakeMesh(c.points, c.faces);
        EXPECT_EQ(c.disconnected, zolt::MeshOperations::HasDisconnectedPoints(mesh));
        // Returns true for the "all used" case too, so the result does not tell whether a point
        // was removed.
        EXPECT_TRUE(zolt::MeshOperations::RemoveDisconnectedPoints(mesh));
        EXPECT_EQ(c.faces_after, mesh.triangulation->GetFaces());
        ASSERT_EQ(c.positions_after.size(), mesh.points->GetSize());
        // The storage must shrink with the points and leave no spare capacity.
        EXPECT_EQ(mesh.points->GetSize(), mesh.points->GetCapacity());
        for (std::size_t i = 0; i < c.positions_after.size(); ++i) {
            // Exact comparison of floats is fine here, since positions are moved and not
            // calculated.
            EXPECT_EQ(c.positions_after[i], mesh.points->GetPositions()[i].x) << i;
        }
        EXPECT_FALSE(zolt::MeshOperations::HasDisconnectedPoints(mesh));
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(MeshOperationsTest, DisconnectedPointsOfEmptyOrBrokenMeshes)
{
    // A mesh with no points and one with no parts count as nothing to do: both calls return false
    // and log nothing.
    zolt::Mesh no_points = MakeMesh(0, {});
    EXPECT_FALSE(zolt::MeshOperations::HasDisconnectedPoints(no_points));
    EXPECT_FALSE(zolt::MeshOperations::RemoveDisconnectedPoints(no_points));
    zolt::Mesh blank;
    EXPECT_FALSE(zolt::MeshOperations::HasDisconnectedPoints(blank));
    EXPECT_FALSE(zolt::MeshOperations::RemoveDisconnectedPoints(blank));
    EXPECT_TRUE(Logs().empty());

    // Without a triangulation no point is used.
    zolt::Mesh no_triangulation = MakeMesh(2, {});
    // Here the points exist but no face can use them, so the removal succeeds and takes them all.
    no_triangulation.triangulation.reset();
    EXPECT_TRUE(zolt::MeshOperations::HasDisconnectedPoints(no_triangulation));
    EXPECT_TRUE(zolt::MeshOperations::RemoveDisconnectedPoints(no_triangulation));
    EXPECT_EQ(0u, no_triangulation.points->GetSize());

    // A corner past the points would flag memory outside the list; nothing changes instead.
    zolt::Mesh broken = MakeMesh(4, {{0, 1, 2}, {0, 2, 7}});
    // False here does not mean that all points are used: point 3 belongs to no face. Only the
    // logged error tells this answer from a real "no".
    EXPECT_FALSE(zolt::MeshOperations::HasDisconnectedPoints(broken));
    ExpectOneFailure("Face 1 refers to point 7, but the mesh has 4 points.",
                     "zolt::MeshOperations::HasDisconnectedPoints");
    EXPECT_FALSE(zolt::MeshOperations::RemoveDisconnectedPoints(broken));
    ExpectOneFailure("Face 1 refers to point 7, but the mesh has 4 points.",
                     "zolt::MeshOperations::RemoveDisconnectedPoints");
    // The unused point 3 is still there, so the faces are checked before anything is removed.
    EXPECT_EQ(4u, broken.points->GetSize());
    EXPECT_EQ((std::vector<glm::uvec3>{{0, 1, 2}, {0, 2, 7}}), broken.triangulation->GetFaces());
}
