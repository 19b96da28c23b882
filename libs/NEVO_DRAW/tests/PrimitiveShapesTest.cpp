/*
 * Checks the vertex and index data of the built-in shapes without drawing them. Each test calls a
 * builder, fetches attributes by number through Find and compares counts, positions, normals and
 * winding with values derived on their own. Attribute 0 holds positions, but attribute 1 depends
 * on the shape: normals for the solids, colours for the axes, texture coordinates for the square
 * and for a plane built without normals. A test therefore has to know its shape before it reads
 * attribute 1 with the helpers.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/internal/ShapeData.h"

namespace nevo::draw::internal {
namespace {

// Reads three floats from 3 * vertex on, so vertex 2 starts at value 6. It fits only attributes
// with three components; the square's two-component positions would come out mixed up.
glm::vec3 Vec3At(const ShapeData::Attribute& attribute, std::uint32_t vertex) {
    const float* v = &attribute.values[3 * vertex];
    return {v[0], v[1], v[2]};
}

// The cross product points to the side from which the corners run counter-clockwise, and its
// length is twice the triangle's area. Callers that need only the sign use it as it is, the others
// normalise it. It steps by three indices, so it works for triangle lists but not for strips.
glm::vec3 FaceNormal(const ShapeData& shape, std::size_t triangle) {
    const auto& positions = *shape.Find(0);
    const glm::vec3 a = Vec3At(positions, shape.indices[3 * triangle]);
    const glm::vec3 b = Vec3At(positions, shape.indices[3 * triangle + 1]);
    const glm::vec3 c = Vec3At(positions, shape.indices[3 * triangle + 2]);
    return glm::cross(b - a, c - a);
}

// Counts places rather than vertices. Coordinates are rounded to steps of 1e-4, so 0.5 becomes
// 5000, and copies of a corner that differ only by rounding noise count once.
std::size_t DistinctPositions(const ShapeData& shape) {
    std::set<std::tuple<long, long, long>> distinct;
    const auto& positions = *shape.Find(0);
    for (std::uint32_t v = 0; v < shape.vertexCount; ++v) {
        const glm::vec3 p = Vec3At(positions, v);
        distinct.insert({std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)});
    }
    return distinct.size();
}

// Every triangle turns counter-clockwise toward the normals at its corners, which are unit vectors.
void ExpectWindingAgreesWithNormals(const ShapeData& shape) {
    const auto& normals = *shape.Find(1);
    for (std::size_t t = 0; t < shape.indices.size() / 3; ++t) {
        const glm::vec3 face = glm::normalize(FaceNormal(shape, t));
        for (int corner = 0; corner < 3; ++corner) {
            const glm::vec3 normal = Vec3At(normals, shape.indices[3 * t + corner]);
            EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
            // Only the sign is tested, because a normal shared by several faces leans away from
            // each of them. A triangle with its corners swapped gives a negative value, and one
            // without area gives NaN, which fails too.
            EXPECT_GT(glm::dot(face, normal), 0.0f) << "triangle " << t;
        }
    }
}

// One row of the table below: a builder without arguments and the counts it must yield.
struct SolidCase {
    const char* name;
    ShapeData (*build)();
    std::uint32_t vertices;
    std::uint32_t triangles;
};

// The table stores plain function pointers, so each frequency needs a wrapper. Level n in the
// names stands for frequency 2 to the power n, hence 1, 2 and 4.
ShapeData Sphere0() { return BuildIcosphere(1); }
ShapeData Sphere1() { return BuildIcosphere(2); }
ShapeData Sphere2() { return BuildIcosphere(4); }

// A sphere of frequency f has 10 * f * f + 2 vertices and 20 * f * f triangles: 162 and 320 for f
// = 4. The cube has 6 faces of 4 vertices and 2 triangles, the octahedron 8 of 3 vertices. Another
// test picks the first five rows by index, so the order matters.
const SolidCase SOLIDS[] = {
    {"Cube", BuildCube, 24, 12},          {"Sphere-subdiv0", Sphere0, 12, 20},
    {"Sphere-subdiv1", Sphere1, 42, 80},  {"Sphere-subdiv2", Sphere2, 162, 320},
    {"Octahedron", BuildOctahedron, 24, 8}, {"Camera", BuildCameraModel, 430, 293},
};

TEST(PrimitiveShapesTest, SolidsHaveTheirCountsAndOutwardWinding) {
    for (const SolidCase& c : SOLIDS) {
        SCOPED_TRACE(c.name);
        const ShapeData shape = c.build();
        EXPECT_EQ(shape.vertexCount, c.vertices);
        EXPECT_EQ(shape.indices.size(), 3u * c.triangles);
        EXPECT_EQ(shape.mode, qor::DrawMode::Triangles);
        // These two must stop the test at once, since the lines after them and the helpers
        // dereference the result of Find.
        ASSERT_NE(shape.Find(0), nullptr);
        ASSERT_NE(shape.Find(1), nullptr);
        EXPECT_EQ(shape.Find(0)->values.size(), 3u * c.vertices);
        EXPECT_TRUE(std::all_of(shape.indices.begin(), shape.indices.end(), [&](auto i) { return i < c.vertices; }));
        ExpectWindingAgreesWithNormals(shape);
    }
}

// A flat face needs its own normal at each corner, so the cube's 24 vertices sit at 8 places,
// three at each, and the octahedron's 24 at 6, four at each. A sphere's normal depends on the
// point alone, so one vertex per point is enough.
TEST(PrimitiveShapesTest, FlatSolidsRepeatCornersPerFaceAndSpheresShareEveryPoint) {
    EXPECT_EQ(DistinctPositions(BuildCube()), 8u);
    EXPECT_EQ(DistinctPositions(BuildOctahedron()), 6u);
    for (std::uint32_t frequency : {1u, 2u, 4u}) {
        const ShapeData sphere = BuildIcosphere(frequency);
        EXPECT_EQ(DistinctPositions(sphere), sphere.vertexCount) << frequency;
    }
}

TEST(PrimitiveShapesTest, ClosedSolidsFaceAwayFromTheirCentre) {
    // The sign test below needs the centre to lie behind each face plane, as in a convex solid.
    // The camera model, row 5, is not among the cases.
    for (const SolidCase& c : {SOLIDS[0], SOLIDS[1], SOLIDS[2], SOLIDS[3], SOLIDS[4]}) {
        SCOPED_TRACE(c.name);
        const ShapeData shape = c.build();
        // The mean of the vertices serves as centre, so a solid need not surround the origin.
        // Repeated corners do not pull it aside, because within one solid they are repeated
        // equally often.
        glm::vec3 centre(0.0f);
        for (std::uint32_t v = 0; v < shape.vertexCount; ++v) {
            centre += Vec3At(*shape.Find(0), v);
        }
        centre /= static_cast<float>(shape.vertexCount);
        for (std::size_t t = 0; t < shape.indices.size() / 3; ++t) {
            const glm::vec3 corner = Vec3At(*shape.Find(0), shape.indices[3 * t]);
            EXPECT_GT(glm::dot(FaceNormal(shape, t), corner - centre), 0.0f) << "triangle " << t;
        }
    }
}

TEST(PrimitiveShapesTest, CubeSpansTheUnitCubeWithAxisNormals) {
    const ShapeData cube = BuildCube();
    for (std::uint32_t v = 0; v < cube.vertexCount; ++v) {
        const glm::vec3 p = Vec3At(*cube.Find(0), v);
        const glm::vec3 n = Vec3At(*cube.Find(1), v);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(std::abs(p[axis]), 0.5f);
        }
        // Together with the unit length checked for the solids above, a sum of 1 is possible only
        // for a vector along an axis.
        EXPECT_FLOAT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f);
        // For corner (0.5, 0.5, 0.5) and normal (1, 0, 0) this is 0.5; an inward normal would give
        // -0.5.
        EXPECT_FLOAT_EQ(glm::dot(p, n), 0.5f) << "the normal is the face's outward axis";
    }
}

TEST(PrimitiveShapesTest, IcosahedronHasItsPolesOnYAndRingsAtTheirLongitudes) {
    const ShapeData sphere = BuildIcosphere(1);
    const float pi = 3.14159265f;
    int poles = 0, upper = 0, lower = 0;
    for (std::uint32_t v = 0; v < sphere.vertexCount; ++v) {
        const glm::vec3 p = Vec3At(*sphere.Find(0), v);
        // On a unit sphere around the origin the normal is the position itself, so the two are
        // compared exactly.
        EXPECT_EQ(p, Vec3At(*sphere.Find(1), v));
        EXPECT_NEAR(glm::length(p), 1.0f, 1e-6f);
        if (std::abs(std::abs(p.y) - 1.0f) < 1e-6f) {
            ++poles;
            continue;
        }
        // The other ten points lie on two rings at a height of 1 / sqrt(5), about 0.447, above and
        // below the centre.
        EXPECT_NEAR(std::abs(p.y), 1.0f / std::sqrt(5.0f), 1e-6f);
        const float degrees = std::atan2(p.z, p.x) * 180.0f / pi;
        const float step = p.y > 0.0f ? 0.0f : 36.0f;
        // The upper ring sits at multiples of 72 degrees, the lower one is turned by 36. Adding
        // 360 keeps the argument positive, because fmod keeps the sign of its input: -108 on the
        // lower ring gives -108 - 36 + 360 = 216, which is 3 * 72 and leaves 0.
        const float offset = std::fmod(degrees - step + 360.0f, 72.0f);
        // Rounding can leave the remainder just under 72 instead of at 0, so both ends count as a
        // hit.
        EXPECT_TRUE(offset < 1e-3f || offset > 72.0f - 1e-3f) << degrees;
        (p.y > 0.0f ? upper : lower)++;
    }
    EXPECT_EQ(poles, 2);
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(lower, 5);
}

TEST(PrimitiveShapesTest, FrequencyFourSphereIsNotTwoMidpointSplits) {
    // The point a quarter along an icosahedron edge, pushed out, is a vertex of frequency 4 but not of
    // two rounds of midpoint splitting.
    const ShapeData base = BuildIcosphere(1);
    const ShapeData sphere = BuildIcosphere(4);
    const glm::vec3 a = Vec3At(*base.Find(0), base.indices[0]);
    const glm::vec3 b = Vec3At(*base.Find(0), base.indices[1]);
    // The flat edge is divided first and pushed out afterwards. On an edge spanning 63.4 degrees
    // this point lies about 14.5 degrees from a, while splitting twice at midpoints would put it
    // at 15.9, far outside the tolerance.
    const glm::vec3 quarter = glm::normalize(0.75f * a + 0.25f * b);
    float nearest = 1.0f;
    for (std::uint32_t v = 0; v < sphere.vertexCount; ++v) {
        nearest = std::min(nearest, glm::distance(quarter, Vec3At(*sphere.Find(0), v)));
    }
    EXPECT_LT(nearest, 1e-5f);
}

TEST(PrimitiveShapesTest, OctahedronRunsFromTailToTipWithItsFaceNormals) {
    const ShapeData bone = BuildOctahedron();
    std::set<std::tuple<long, long, long>> normals;
    for (std::uint32_t v = 0; v < bone.vertexCount; ++v) {
        const glm::vec3 n = Vec3At(*bone.Find(1), v);
        // Rounding to integers also merges 0 and -0, and the three equal normals of a face become
        // one entry, so 24 vertices leave eight.
        normals.insert({std::lround(n.x * 1e4f), std::lround(n.y * 1e4f), std::lround(n.z * 1e4f)});
    }
    // The values are scaled by 10000: four faces lean slightly toward +x with slope 2 / 17, the
    // other four toward -x with slope 2 / 3.
    const std::set<std::tuple<long, long, long>> expected = {
        {1168, 9932, 0}, {1168, -9932, 0}, {1168, 0, 9932}, {1168, 0, -9932},
        {-5547, 8321, 0}, {-5547, -8321, 0}, {-5547, 0, 8321}, {-5547, 0, -8321}};
    EXPECT_EQ(normals, expected);
}

TEST(PrimitiveShapesTest, CameraStandsOnTheFloorWithinItsExtent) {
    const ShapeData camera = BuildCameraModel();
    // Both start far outside the model on the wrong side, so the first vertex replaces them.
    glm::vec3 low(1e9f), high(-1e9f);
    for (std::uint32_t v = 0; v < camera.vertexCount; ++v) {
        low = glm::min(low, Vec3At(*camera.Find(0), v));
        high = glm::max(high, Vec3At(*camera.Find(0), v));
    }
    const glm::vec3 expectedLow(-0.1676f, -0.3867f, 0.0f), expectedHigh(0.3525f, 0.4551f, 0.9954f);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], expectedLow[axis], 1e-5f);
        EXPECT_NEAR(high[axis], expectedHigh[axis], 1e-5f);
    }
    // Flat triangles carry their face normal at all three corners.
    std::size_t flat = 0;
    for (std::size_t t = 0; t < camera.indices.size() / 3; ++t) {
        const glm::vec3 face = glm::normalize(FaceNormal(camera, t));
        bool allFace = true;
        for (int corner = 0; corner < 3; ++corner) {
            // A cosine of 0.99999 allows about a quarter of a degree, enough for rounding but not
            // for a smoothed normal. One corner that deviates makes the triangle count as smooth,
            // which leaves 293 - 161 = 132 of those.
            allFace = allFace && glm::dot(face, Vec3At(*camera.Find(1), camera.indices[3 * t + corner])) > 0.99999f;
        }
        flat += allFace ? 1 : 0;
    }
    EXPECT_EQ(flat, 161u);
}

TEST(PrimitiveShapesTest, PlanesFollowThePlaneRuleAndFaceThePositiveAxis) {
    struct Case {
        geom::Axis axis;
        glm::vec3 normal;
        glm::vec3 corners[4];
    };
    // Three different coordinates make a mixed-up axis visible, which a plane at the origin would
    // not.
    const glm::vec3 c(1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {geom::X, {1, 0, 0}, {c + glm::vec3(0, -1, -1), c + glm::vec3(0, 1, -1), c + glm::vec3(0, 1, 1), c + glm::vec3(0, -1, 1)}},
        {geom::Y, {0, 1, 0}, {c + glm::vec3(-1, 0, -1), c + glm::vec3(-1, 0, 1), c + glm::vec3(1, 0, 1), c + glm::vec3(1, 0, -1)}},
        {geom::Z, {0, 0, 1}, {c + glm::vec3(-1, -1, 0), c + glm::vec3(1, -1, 0), c + glm::vec3(1, 1, 0), c + glm::vec3(-1, 1, 0)}},
        {static_cast<geom::Axis>(5), {0, 0, 1}, {c + glm::vec3(-1, -1, 0), c + glm::vec3(1, -1, 0), c + glm::vec3(1, 1, 0), c + glm::vec3(-1, 1, 0)}},
    };
    for (const Case& plane : cases) {
        SCOPED_TRACE(static_cast<int>(plane.axis));
        // Size 2 is the full edge, so corners lie 1 from the centre. Axis value 5 is no enumerator
        // and must give the Z plane.
        const ShapeData shape = BuildPlane(c, 2.0f, plane.axis, false);
        EXPECT_EQ(shape.vertexCount, 4u);
        EXPECT_EQ(shape.mode, qor::DrawMode::TriangleStrip);
        EXPECT_EQ(shape.indices, (std::vector<std::uint32_t>{1, 2, 0, 3}));
        for (std::uint32_t v = 0; v < 4; ++v) {
            EXPECT_EQ(Vec3At(*shape.Find(0), v), plane.corners[v]);
        }
        // Without normals the texture coordinates move up to attribute 1 and attribute 2 is
        // absent; with normals, as in builtIn below, they are at 2.
        EXPECT_EQ(shape.Find(1)->values, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
        EXPECT_EQ(shape.Find(2), nullptr);
        // The strip's first triangle (B, C, A) and second (A, C, D) face the axis.
        EXPECT_GT(glm::dot(glm::cross(plane.corners[2] - plane.corners[1], plane.corners[0] - plane.corners[1]),
                           plane.normal), 0.0f);
        EXPECT_GT(glm::dot(glm::cross(plane.corners[2] - plane.corners[0], plane.corners[3] - plane.corners[0]),
                           plane.normal), 0.0f);
    }
    const ShapeData builtIn = BuildPlane(glm::vec3(0.0f), 1.0f, geom::Y, true);
    EXPECT_EQ(builtIn.Find(1)->values, (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(builtIn.Find(2)->values, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Vec3At(*builtIn.Find(0), 0), glm::vec3(-0.5f, 0.0f, -0.5f));
}

TEST(PrimitiveShapesTest, AuxiliaryPrimitives) {
    const ShapeData line = BuildLine();
    EXPECT_EQ(line.vertexCount, 2u);
    EXPECT_EQ(line.mode, qor::DrawMode::Lines);
    // With no indices, the two vertices are drawn in their stored order.
    EXPECT_TRUE(line.indices.empty());

    const ShapeData axes = BuildAxes();
    EXPECT_EQ(axes.vertexCount, 6u);
    EXPECT_EQ(axes.Find(0)->values, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    // Three floats per vertex and two vertices per axis: value 5 is the blue of the x axis's end,
    // 7 the green of the y axis's start and 17 the blue of the z axis's end.
    const float* colors = axes.Find(1)->values.data();
    EXPECT_FLOAT_EQ(colors[0], 214.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[5], 54.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[7], 140.0f / 255.0f);
    EXPECT_FLOAT_EQ(colors[17], 1.0f);

    const ShapeData square = BuildSquare();
    EXPECT_EQ(square.Find(0)->components, 2);
    EXPECT_EQ(square.Find(0)->values, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    // The square spans 0 to 1, so its positions serve as texture coordinates unchanged.
    EXPECT_EQ(square.Find(1)->values, square.Find(0)->values);
    EXPECT_EQ(square.indices, (std::vector<std::uint32_t>{1, 2, 0, 3}));
}

TEST(PrimitiveShapesTest, UvSphereHasPositionsOnlyAtItsRadius) {
    const ShapeData sphere = BuildUvSphere(2.0f, 8);
    // Eight divisions both ways need 9 * 9 = 81 grid points, and 8 * 8 cells of two triangles make
    // 128.
    EXPECT_EQ(sphere.vertexCount, 81u);
    EXPECT_EQ(sphere.indices.size(), 3u * 128u);
    EXPECT_EQ(sphere.Find(1), nullptr);
    for (std::uint32_t v = 0; v < sphere.vertexCount; ++v) {
        EXPECT_NEAR(glm::length(Vec3At(*sphere.Find(0), v)), 2.0f, 1e-5f);
    }
}

TEST(PrimitiveShapesTest, NamesOfGeometriesAndPrimitives) {
    // Casting plain numbers fixes the value of each enumerator along with its text. The last row
    // of each table is one past the end and must yield the fallback name.
    const std::pair<std::uint32_t, const char*> geometries[] = {
        {0, "Cube"},       {1, "Sphere-subdiv0"}, {2, "Sphere-subdiv1"}, {3, "Sphere-subdiv2"},
        {4, "Octahedron"}, {5, "Camera"},         {6, "Plane x=0"},      {7, "Plane y=0"},
        {8, "Plane z=0"},  {9, "Unknown Geometry"}};
    for (const auto& [value, name] : geometries) {
        EXPECT_EQ(ToString(static_cast<GeometryName>(value)), name);
    }
    const std::pair<std::uint32_t, const char*> primitives[] = {
        {0, "Line"}, {1, "Axes"}, {2, "Square"}, {3, "Unknown Primitive"}};
    for (const auto& [value, name] : primitives) {
        EXPECT_EQ(ToString(static_cast<PrimitiveName>(value)), name);
    }
}

}  // namespace
}  // namespace nevo::draw::internal
