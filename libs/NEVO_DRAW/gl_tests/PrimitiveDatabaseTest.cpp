/*
 * Checks the shared store of ready-made shapes by its recorded numbers and by what it draws. The
 * tests look shapes up by name, draw them into the fixture's frame and compare the count of white
 * pixels with the area the shape must cover. Names without a shape have to throw and draw nothing.
 * Arrays from the static factories belong to the caller, who binds, draws and unbinds them
 * directly.
 */
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "DrawTestSupport.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

using PrimitiveDatabaseTest = FlatWhiteDrawing;

TEST_F(PrimitiveDatabaseTest, IsOneStoreWithTheRecordsOfEveryGeometry) {
    PrimitiveDatabase& database = PrimitiveDatabase::GetSingleton();
    EXPECT_EQ(&database, &PrimitiveDatabase::GetSingleton());
    EXPECT_EQ(database.GetGeometry(GeometryName::Cube).arrayObject,
              PrimitiveDatabase::GetSingleton().GetGeometry(GeometryName::Cube).arrayObject);
    struct Case {
        GeometryName name;
        std::uint32_t vertices;
        std::uint32_t triangles;
        unsigned int texCoordAttribute;
    };
    // The numbers follow from the shapes: a cube has 6 faces with 4 corners of their own, so 24
    // vertices and 12 triangles. Each sphere subdivision splits a triangle in four, 20, 80, 320,
    // while corners are shared, so vertices are triangles / 2 + 2: 12, 42, 162.
    const Case cases[] = {{GeometryName::Cube, 24, 12, 0},          {GeometryName::SphereSubdiv0, 12, 20, 0},
                          {GeometryName::SphereSubdiv1, 42, 80, 0}, {GeometryName::SphereSubdiv2, 162, 320, 0},
                          {GeometryName::Octahedron, 24, 8, 0},     {GeometryName::Camera, 430, 293, 0},
                          {GeometryName::PlaneX, 4, 2, 2},          {GeometryName::PlaneY, 4, 2, 2},
                          {GeometryName::PlaneZ, 4, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.name));
        const Geometry& geometry = database.GetGeometry(c.name);
        EXPECT_EQ(geometry.name, c.name);
        EXPECT_EQ(geometry.vertexCount, c.vertices);
        EXPECT_EQ(geometry.triangleCount, c.triangles);
        // Stops the test here on an empty pointer, because the checks below dereference it.
        ASSERT_TRUE(geometry.arrayObject);
        EXPECT_EQ(geometry.arrayObject->GetVertexCount(), c.vertices);
        EXPECT_TRUE(geometry.arrayObject->ExistsBinding(0));
        EXPECT_TRUE(geometry.arrayObject->ExistsBinding(1));
        // Binding 2 must exist for the planes and must be absent for the shapes listed with 0.
        EXPECT_EQ(geometry.arrayObject->ExistsBinding(2), c.texCoordAttribute == 2);
    }
    EXPECT_EQ(database.Get(PrimitiveName::Square)->GetDrawMode(), qor::DrawMode::TriangleStrip);
    EXPECT_EQ(database.Get(PrimitiveName::Axes)->GetVertexCount(), 6u);
    EXPECT_TRUE(log_->messages.empty()) << LogText();
}

TEST_F(PrimitiveDatabaseTest, DrawsShapesOnceOrInstancedAndRefusesUnknownNames) {
    const PrimitiveDatabase& database = PrimitiveDatabase::GetSingleton();
    // The unit square in the lower-left quarter of the frame: 32 x 32 pixels.
    const glm::mat4 quarter = glm::mat4(1.0f);
    EXPECT_EQ(WhitePixels(quarter, [&] { database.Draw(PrimitiveName::Square); }), 32 * 32);
    // The three instances cover the same pixels, so the count is that of a single square.
    EXPECT_EQ(WhitePixels(quarter, [&] { database.DrawInstanced(3, PrimitiveName::Square); }), 32 * 32);
    EXPECT_EQ(WhitePixels(quarter, [&] { database.DrawInstanced(0, GeometryName::Cube); }), 0);
    // The unit cube seen along z covers the middle 32 x 32 pixels.
    EXPECT_EQ(WhitePixels(glm::mat4(1.0f), [&] { database.Draw(GeometryName::Cube); }), 32 * 32);
    EXPECT_EQ(WhitePixels(quarter, [&] {
                  // The throw is caught inside the callback, so the pixel count still completes
                  // and shows that the refused calls drew nothing.
                  EXPECT_THROW(database.Draw(static_cast<GeometryName>(9)), std::out_of_range);
                  EXPECT_THROW(database.DrawInstanced(2, static_cast<PrimitiveName>(3)), std::out_of_range);
              }),
              0);
    EXPECT_THROW(database.Get(static_cast<PrimitiveName>(3)), std::out_of_range);
    EXPECT_THROW(database.GetGeometry(static_cast<GeometryName>(9)), std::out_of_range);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(PrimitiveDatabaseTest, FactoriesBuildArraysTheDatabaseDoesNotKeep) {
    const auto sphere = PrimitiveDatabase::GenerateUvSphere(2.0f, 8);
    // 81 is (8 + 1) squared for the 8 passed above.
    EXPECT_EQ(sphere->GetVertexCount(), 81u);
    EXPECT_TRUE(sphere->ExistsBinding(0));
    EXPECT_FALSE(sphere->ExistsBinding(1));
    // A count of one means the caller is the sole owner of the array.
    EXPECT_EQ(sphere.use_count(), 1);
    // Radius 2 scaled by a quarter, seen along its pole axis: the equator's octagon of radius 16 pixels,
    // 2 sqrt(2) 16^2 = 724 pixels.
    const int disc = WhitePixels(glm::scale(glm::mat4(1.0f), glm::vec3(0.25f)), [&] {
        sphere->Bind();
        sphere->Draw();
        sphere->Unbind();
    });
    // The tolerance allows for the pixels cut by the octagon's slanted edges.
    EXPECT_NEAR(disc, 724, 12);

    // Side 1 around (0.5, 0.5) spans 0 to 1 in x and y, a quarter of the frame under the identity
    // matrix.
    const auto plane = PrimitiveDatabase::GeneratePlane(glm::vec3(0.5f, 0.5f, 0.0f), 1.0f, geom::Z);
    EXPECT_EQ(plane->GetDrawMode(), qor::DrawMode::TriangleStrip);
    EXPECT_TRUE(plane->ExistsBinding(1));
    EXPECT_FALSE(plane->ExistsBinding(2));
    // With culling on, a triangle wound the wrong way would vanish and halve the count to 512. It
    // is switched off again before the check, so the state does not outlive this measurement.
    glEnable(GL_CULL_FACE);
    const int front = WhitePixels(glm::mat4(1.0f), [&] {
        plane->Bind();
        plane->Draw();
        plane->Unbind();
    });
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(front, 32 * 32) << "both triangles face +z, so culling keeps them";
}

}  // namespace
}  // namespace nevo::draw::testing
