/*
 * Checks the basic geometry types: how boxes, rectangles, lines, planes, capsules and triangles
 * build their fields, and what their methods return at the edges of the valid range. The rectangle
 * gets the closest look, because its accessors can be assigned to and must act on the object they
 * are called on, also after copying. Memory layout is tested as well as behaviour, and so are the
 * error messages for bad indices. The constant direction tables are checked by size, order and
 * sample entries.
 */
#include "GEOM/Geometry.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(TAabbTest, DefaultBoxIsEmptyAndGrowsToFirstPoint)
{
    geom::TAabb<3, float> box;
    EXPECT_EQ(glm::vec3(3.4028235e38f), box.min);
    EXPECT_EQ(glm::vec3(-3.4028235e38f), box.max);
    EXPECT_FALSE(box.Contains(glm::vec3(0.0f)));
    // Even its own min corner is outside, because max lies below it in every component.
    EXPECT_FALSE(box.Contains(glm::vec3(3.4028235e38f)));
    // Max minus min overflows to minus infinity, which still compares as less than 0. A negative
    // size is thus a sign of an empty box.
    EXPECT_LT(box.GetSize().x, 0.0f);

    // The first point becomes both corners, with nothing left of the initial values.
    box.Extend({1.0f, -2.0f, 3.0f});
    EXPECT_EQ(glm::vec3(1.0f, -2.0f, 3.0f), box.min);
    EXPECT_EQ(glm::vec3(1.0f, -2.0f, 3.0f), box.max);
    EXPECT_TRUE(box.Contains({1.0f, -2.0f, 3.0f}));

    // Only components beyond the current range move: x lowers min, y and z raise max. The centre
    // is then the mean of the corners, for example (3 + 5) / 2 = 4 in z.
    box.Extend({-1.0f, 0.0f, 5.0f});
    EXPECT_EQ(glm::vec3(-1.0f, -2.0f, 3.0f), box.min);
    EXPECT_EQ(glm::vec3(1.0f, 0.0f, 5.0f), box.max);
    EXPECT_EQ(glm::vec3(2.0f, 2.0f, 2.0f), box.GetSize());
    EXPECT_EQ(glm::vec3(0.0f, -1.0f, 4.0f), box.GetCenter());
}

TEST(TAabbTest, CornersInAnyOrderAndContainsIncludesFaces)
{
    // The corners are sorted per component, so min takes x from the first argument and y from the
    // second. Equal z values give a flat box, which still contains points at exactly z = 2.
    const geom::TAabb<3, float> box({1, 5, 2}, {3, 0, 2});
    EXPECT_EQ(glm::vec3(1, 0, 2), box.min);
    EXPECT_EQ(glm::vec3(3, 5, 2), box.max);

    struct Case {
        glm::vec3 p;
        bool inside;
    };
    const Case cases[] = {
        {{2, 2.5f, 2}, true},  {{1, 0, 2}, true},      {{3, 5, 2}, true},      {{1, 3, 2}, true},
        {{0.99f, 3, 2}, false}, {{2, 5.01f, 2}, false}, {{2, 2, 2.001f}, false}, {{2, -1, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, box.Contains(c.p)) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST(TRectTest, CornersAccessorsAndCopiesDoNotAlias)
{
    geom::TRect<int> rect(10, 20, 0, 5);
    EXPECT_EQ(glm::ivec2(0, 5), rect.min);
    EXPECT_EQ(glm::ivec2(10, 20), rect.max);
    EXPECT_EQ(10, static_cast<int>(rect.width()));
    EXPECT_EQ(15, static_cast<int>(rect.height()));

    // Writing the width moves max.x to min.x + 4 and leaves min in place.
    rect.width() = 4;
    EXPECT_EQ(4, rect.max.x);

    // Unlike the box, a default rectangle has both corners at zero.
    geom::TRect<int> other;
    EXPECT_EQ(glm::ivec2(0), other.min);
    EXPECT_EQ(glm::ivec2(0), other.max);
    other = rect;
    // After the assignment the accessor must work on other: max.y becomes 5 + 1 = 6 there, while
    // rect keeps 20.
    other.height() = 1;
    EXPECT_EQ(6, other.max.y);
    EXPECT_EQ(20, rect.max.y);

    geom::TRect<int> copy(rect);
    // Moving min.x does not carry max.x along, so the width grows from 4 to 4 - (-3) = 7.
    copy.min_x() = -3;
    EXPECT_EQ(0, rect.min.x);
    EXPECT_EQ(-3, copy.min.x);
    // The copy's accessor acts on the copy: width is measured from its own min.
    EXPECT_EQ(7, static_cast<int>(copy.width()));

    // Assigning one accessor to another copies the value into the destination rectangle only.
    copy.width() = rect.height();
    // The height of rect is 20 - 5 = 15, and the copy starts at x = -3, so its right side lands at
    // 12.
    EXPECT_EQ(12, copy.max.x);
    EXPECT_EQ(glm::ivec2(4, 20), rect.max);
}

TEST(TRectTest, ContainsIsHalfOpenAndCentreTruncates)
{
    // Min is inside and max is outside, so rectangles that share a side never both contain a point
    // on it. Hence (3, 5) is the last point inside.
    const geom::TRect<int> rect(-3, 2, 4, 6);
    struct Case {
        glm::ivec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{-3, 2}, true}, {{3, 5}, true}, {{4, 3}, false}, {{0, 6}, false}, {{-4, 3}, false}, {{0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, rect.Contains(c.p)) << c.p.x << " " << c.p.y;
    }
    // (-3 + 4) / 2 truncates toward zero.
    EXPECT_EQ(glm::ivec2(0, 4), rect.GetCenter());
    // With min equal to max the half-open range is empty, so not even the corner itself is
    // contained.
    EXPECT_FALSE(geom::TRect<int>().Contains(glm::ivec2(0)));
}

TEST(TRectTest, EachAccessorReadsAndWritesItsCorner)
{
    using Rect = geom::TRect<int>;
    struct Case {
        const char* name;
        // The lambdas capture nothing, which is what lets them convert to plain function pointers
        // stored in the table.
        void (*write)(Rect&);
        int read; // value read back through the accessor after writing
        int (*get)(Rect&);
        glm::ivec2 min, max;
    };
    // Starting from (1, 5) to (10, 20), a width of 3 puts max.x at 1 + 3 = 4 and a height of 2
    // puts max.y at 7. Writing a corner coordinate changes that coordinate alone. Size moves both
    // parts of max, to (3, 8), and only its x is read back.
    const Case cases[] = {
        {"min_x", [](Rect& r) { r.min_x() = 2; }, 2, [](Rect& r) -> int { return r.min_x(); }, {2, 5}, {10, 20}},
        {"min_y", [](Rect& r) { r.min_y() = 7; }, 7, [](Rect& r) -> int { return r.min_y(); }, {1, 7}, {10, 20}},
        {"width", [](Rect& r) { r.width() = 3; }, 3, [](Rect& r) -> int { return r.width(); }, {1, 5}, {4, 20}},
        {"height", [](Rect& r) { r.height() = 2; }, 2, [](Rect& r) -> int { return r.height(); }, {1, 5}, {10, 7}},
        {"max_x", [](Rect& r) { r.max_x() = 30; }, 30, [](Rect& r) -> int { return r.max_x(); }, {1, 5}, {30, 20}},
        {"max_y", [](Rect& r) { r.max_y() = 40; }, 40, [](Rect& r) -> int { return r.max_y(); }, {1, 5}, {10, 40}},
        {"size", [](Rect& r) { r.size() = glm::ivec2(2, 3); }, 2, [](Rect& r) -> int { return glm::ivec2(r.size()).x; },
         {1, 5}, {3, 8}},
    };
    for (const Case& c : cases) {
        // A fresh rectangle per row keeps one write from affecting the next.
        Rect rect(1, 5, 10, 20);
        c.write(rect);
        EXPECT_EQ(c.read, c.get(rect)) << c.name;
        EXPECT_EQ(c.min, rect.min) << c.name;
        EXPECT_EQ(c.max, rect.max) << c.name;
    }

    const geom::TRect<unsigned int> grid(0u, 0u, 8u, 4u);
    EXPECT_EQ(8u, grid.width());
    EXPECT_EQ(glm::uvec2(8u, 4u), grid.size());
    // The accessors may not add stored state. A pointer or reference back to the rectangle would
    // enlarge it and, after a plain copy, still refer to the source.
    static_assert(std::is_trivially_copyable<geom::TRect<int>>::value, "a rectangle copies its corners only");
    static_assert(sizeof(geom::TRect<int>) == 4 * sizeof(int), "a rectangle holds its corners only");
}

TEST(AxisTest, AxisVectorsAndUndefinedAxis)
{
    EXPECT_EQ(glm::vec3(1, 0, 0), geom::AxisToVector(geom::X));
    EXPECT_EQ(glm::vec3(0, 1, 0), geom::AxisToVector(geom::Y));
    EXPECT_EQ(glm::vec3(0, 0, 1), geom::AxisToVector(geom::Axis(2)));
    // The fourth component is 0, which makes it a direction: a translation matrix leaves it
    // unchanged.
    EXPECT_EQ(glm::vec4(0, 1, 0, 0), geom::AxisToVector4(geom::Y));
    EXPECT_EQ(glm::vec3(1, 0, 0), geom::AXIS_X);
    EXPECT_EQ(glm::vec3(0, 0, 1), geom::AXIS_Z);
    EXPECT_EQ(glm::vec4(0, 0, 1, 0), geom::AXIS_Z4);

    // Values just past the last axis, negative and far out, so a check of the upper bound alone
    // would not be enough.
    for (int value : {3, -1, 100}) {
        try {
            geom::AxisToVector(static_cast<geom::Axis>(value));
            ADD_FAILURE() << "no exception for " << value;
        } catch (const std::invalid_argument& e) {
            // Catching by hand allows the text to be compared; EXPECT_THROW below checks only the
            // type.
            EXPECT_STREQ("Undefined axis symbol.", e.what());
        }
        EXPECT_THROW(geom::AxisToVector4(static_cast<geom::Axis>(value)), std::invalid_argument);
    }
}

TEST(Triangle3Test, IndexingCentroidAndNormal)
{
    geom::Triangle3 triangle{{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}};
    EXPECT_EQ(glm::vec3(0, 3, 0), triangle[2]);
    // The index operator returns a reference, so the assignment changes the stored vertex.
    triangle[1] = {6, 0, 0};
    EXPECT_EQ(glm::vec3(6, 0, 0), triangle.vertices[1]);
    // The mean of the three vertices: x is (0 + 6 + 0) / 3 = 2 and y is (0 + 0 + 3) / 3 = 1.
    ExpectVec({2, 1, 0}, triangle.GetCentroid());
    EXPECT_EQ(glm::vec3(0, 0, 1), triangle.GetNormal());

    try {
        triangle[3];
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Triangle index out of range.", e.what());
    }
    const geom::Triangle3& const_triangle = triangle;
    // The const form of the operator has to check its range too.
    EXPECT_THROW(const_triangle[7], std::invalid_argument);
}

TEST(ValueTypesTest, ConstructorsNormaliseAndKeepLayout)
{
    const geom::Line<3> line({1, 2, 3}, {0, 0, 5});
    EXPECT_EQ(glm::vec3(1, 2, 3), line.point);
    EXPECT_EQ(glm::vec3(0, 0, 1), line.direction);
    // A zero direction is accepted without an exception, and normalising it divides zero by zero.
    // Code that may pass one has to test for it beforehand.
    const geom::Line<3> zero({0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(std::isfinite(zero.direction.x));

    const geom::Plane plane({0, 0, 2}, {0, 0, 3});
    EXPECT_EQ(glm::vec3(0, 0, 1), plane.normal);
    // d uses the normalised normal: (0, 0, 1) . (0, 0, 2) = 2. With the normal as given it would
    // be 6.
    EXPECT_FLOAT_EQ(2.0f, plane.d);
    const geom::Plane default_plane;
    EXPECT_EQ(0.0f, default_plane.d);
    EXPECT_EQ(glm::vec3(0, 0, 1), default_plane.normal);
    // d is stored in front of the normal, although the constructor takes a point and a normal.
    EXPECT_EQ(0u, offsetof(geom::Plane, d));

    const geom::LineSegment3 segment({1, 1, 1}, {4, 5, 1});
    EXPECT_EQ(glm::vec3(3, 4, 0), segment.GetVector());
    EXPECT_FLOAT_EQ(5.0f, segment.GetLength());

    const geom::ConicalCapsule cone({1, 0, 0}, 0.5f, {2, 0, 0}, 0.25f);
    EXPECT_EQ(glm::vec3(1, 0, 0), cone.a);
    EXPECT_EQ(glm::vec3(2, 0, 0), cone.b);
    EXPECT_EQ(0.5f, cone.radius_a);
    EXPECT_EQ(0.25f, cone.radius_b);
    // The radii follow the two end points without padding, so reordering the fields breaks these
    // checks.
    EXPECT_EQ(2 * sizeof(glm::vec3), offsetof(geom::ConicalCapsule, radius_a));
    EXPECT_EQ(2 * sizeof(glm::vec3), offsetof(geom::Capsule, radius));

    const geom::CollisionResult result;
    EXPECT_EQ(glm::vec3(0), result.point_a);
    EXPECT_EQ(glm::vec3(0), result.point_b);
}

TEST(DirectionTablesTest, TablesHoldUnnormalisedVectorsInOrder)
{
    // The size is asserted first, so that a shorter table ends the test before it is indexed out
    // of range.
    ASSERT_EQ(13u, geom::DIRECTIONS_13.size());
    // The entries keep their integer components and differ in length: this one has the root of 3,
    // an axis has 1. Extents measured along them are scaled accordingly.
    EXPECT_EQ(glm::vec3(1, 1, 1), geom::DIRECTIONS_13[3]);
    EXPECT_EQ(glm::vec3(1, -1, 0), geom::DIRECTIONS_13[12]);
    EXPECT_EQ(glm::vec3(0, 1, -1), geom::DIRECTIONS_13[8]);
    ASSERT_EQ(3u, geom::DIRECTIONS_3.size());
    ASSERT_EQ(4u, geom::DIRECTIONS_4.size());
    ASSERT_EQ(7u, geom::DIRECTIONS_7.size());
    // The 7 are the axes followed by the body diagonals; the 13 start with the same seven.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(geom::DIRECTIONS_3[i], geom::DIRECTIONS_7[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(geom::DIRECTIONS_4[i], geom::DIRECTIONS_7[3 + i]);
    }
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(geom::DIRECTIONS_7[i], geom::DIRECTIONS_13[i]);
    }
    // Compares the exact characters and their order, not just the set.
    EXPECT_EQ(std::string(" \t\n\r\f\v"), utils::WHITESPACE);
}

} // namespace
