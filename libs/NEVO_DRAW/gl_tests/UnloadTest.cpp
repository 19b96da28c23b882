// Releasing the process-wide primitive store cannot be undone: these tests come last in the program
// (ctest also runs each test in a process of its own).
#include "DrawTestSupport.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

using PrimitiveDatabaseUnloadTest = FlatWhiteDrawing;

TEST_F(PrimitiveDatabaseUnloadTest, ReleasedShapesDrawNothingWhileGeometriesSurviveFree) {
    PrimitiveDatabase& database = PrimitiveDatabase::GetSingleton();
    database.Free();
    EXPECT_FALSE(database.Get(PrimitiveName::Square));
    EXPECT_EQ(WhitePixels(glm::mat4(1.0f), [&] { database.Draw(PrimitiveName::Square); }), 0);
    EXPECT_EQ(WhitePixels(glm::mat4(1.0f), [&] { database.Draw(GeometryName::Cube); }), 32 * 32);

    database.Release();
    EXPECT_FALSE(database.GetGeometry(GeometryName::Cube).arrayObject);
    EXPECT_EQ(database.GetGeometry(GeometryName::Cube).vertexCount, 24u);
    EXPECT_EQ(WhitePixels(glm::mat4(1.0f), [&] { database.Draw(GeometryName::Cube); }), 0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    // The next use with a context current uploads every shape again, into that context.
    EXPECT_EQ(&PrimitiveDatabase::GetSingleton(), &database);
    EXPECT_TRUE(database.Get(PrimitiveName::Square));
    EXPECT_EQ(WhitePixels(glm::mat4(1.0f), [&] { database.Draw(GeometryName::Cube); }), 32 * 32);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
