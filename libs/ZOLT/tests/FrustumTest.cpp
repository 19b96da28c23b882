/*
 * Checks a view frustum's corners and planes against values worked out by hand and against points
 * known to lie inside or outside. MakeCamera supplies the frustum for every test but the first,
 * and some tests then move its apex or change its angles. A plane holds the points p for which
 * dot(normal, p) equals d, and the bounding planes' normals point inwards, so a point inside gives
 * more than d.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ZOLT/src/Frustum.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectVec(const glm::vec3& expected, const glm::vec3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Camera at the origin looking down -z, near 1, far 10, 90 degrees opening by default.
zolt::Frustum MakeCamera(float horizontal = kPi / 2.0f, float vertical = kPi / 2.0f)
{
    zolt::Frustum frustum;
    frustum.position = {0.0f, 0.0f, 0.0f};
    frustum.forward = {0.0f, 0.0f, -1.0f};
    frustum.up = {0.0f, 1.0f, 0.0f};
    frustum.near_distance = 1.0f;
    frustum.far_distance = 10.0f;
    // Both angles are the full opening in radians: half the width at distance d is d *
    // tan(horizontal / 2), which is 1 at distance 1 for the default.
    frustum.horizontal_angle = horizontal;
    frustum.vertical_angle = vertical;
    return frustum;
}

} // namespace

TEST(FrustumTest, DefaultIsAllZero)
{
    const zolt::Frustum frustum;
    ExpectVec({0, 0, 0}, frustum.position);
    ExpectVec({0, 0, 0}, frustum.forward);
    ExpectVec({0, 0, 0}, frustum.up);
    EXPECT_EQ(0.0f, frustum.near_distance);
    EXPECT_EQ(0.0f, frustum.far_distance);
    EXPECT_EQ(0.0f, frustum.horizontal_angle);
    EXPECT_EQ(0.0f, frustum.vertical_angle);
}

TEST(FrustumTest, CornersRunTopLeftTopRightBottomLeftBottomRight)
{
    zolt::Frustum frustum = MakeCamera();
    // This equals forward x up, (0, 0, -1) x (0, 1, 0) = (1, 0, 0); the other order would swap
    // left and right.
    ExpectVec({1, 0, 0}, frustum.Right());

    const auto near_corners = frustum.GetNearCorners();
    ExpectVec({-1, 1, -1}, near_corners[0]);
    ExpectVec({1, 1, -1}, near_corners[1]);
    ExpectVec({-1, -1, -1}, near_corners[2]);
    ExpectVec({1, -1, -1}, near_corners[3]);

    // Unequal angles show which one spans right and which one up; the apex shifts every corner.
    frustum = MakeCamera(kPi / 2.0f, 2.0f * std::atan(0.5f));
    frustum.position = {1.0f, 2.0f, 3.0f};
    // The far slice's centre is (1, 2, 3 - 10), its half width 10 * tan(45 degrees) = 10 and its
    // half height 10 * 0.5 = 5, so the top left corner is (1 - 10, 2 + 5, -7).
    const auto far_corners = frustum.GetFarCorners();
    ExpectVec({-9, 7, -7}, far_corners[0]);
    ExpectVec({11, 7, -7}, far_corners[1]);
    ExpectVec({-9, -3, -7}, far_corners[2]);
    ExpectVec({11, -3, -7}, far_corners[3]);

    for (const glm::vec3& corner : frustum.GetSliceCorners(0.0f)) {
        ExpectVec(frustum.position, corner);
    }
}

TEST(FrustumTest, TopPlaneTiltsByHalfTheVerticalAngle)
{
    const geom::Plane top = MakeCamera().GetTopPlane();
    const float c = std::cos(kPi / 4.0f);
    // The normal leans down and forward, into the volume; d is 0 because the plane passes through
    // the apex at the origin.
    ExpectVec({0.0f, -c, -c}, top.normal);
    EXPECT_NEAR(0.0f, top.d, 1e-6f);
    EXPECT_GT(glm::dot(top.normal, glm::vec3(0, 0, -5)), top.d);
}

TEST(FrustumTest, BoundingPlanesHoldInsidePointsOnTheirInnerSide)
{
    zolt::Frustum frustum = MakeCamera(kPi / 3.0f, kPi / 4.0f);
    frustum.position = {2.0f, -1.0f, 4.0f};
    const geom::Plane planes[] = {frustum.GetNearPlane(), frustum.GetFarPlane(),  frustum.GetTopPlane(),
                                  frustum.GetBottomPlane(), frustum.GetLeftPlane(), frustum.GetRightPlane()};

    // Centre of the volume and points just inside each corner of a middle slice are inside.
    std::vector<glm::vec3> inside = {frustum.position + 5.0f * frustum.forward};
    const glm::vec3 centre = frustum.position + 5.0f * frustum.forward;
    for (const glm::vec3& corner : frustum.GetSliceCorners(5.0f)) {
        // Distance 5 lies between near 1 and far 10, so pulling a corner one percent towards the
        // centre puts it inside all six planes.
        inside.push_back(centre + 0.99f * (corner - centre));
    }
    for (const glm::vec3& p : inside) {
        for (const geom::Plane& plane : planes) {
            EXPECT_GT(glm::dot(plane.normal, p), plane.d);
        }
    }

    // Each corner of a slice lies on its two side planes; points beyond them are outside.
    const auto corners = frustum.GetSliceCorners(5.0f);
    struct Case {
        int corner;
        const geom::Plane& first;
        const geom::Plane& second;
    };
    // Corners run top left, top right, bottom left, bottom right, and planes 2 to 5 are top,
    // bottom, left and right, so corner 0 pairs with planes 2 and 4.
    const Case cases[] = {
        {0, planes[2], planes[4]}, {1, planes[2], planes[5]}, {2, planes[3], planes[4]}, {3, planes[3], planes[5]}};
    for (const Case& c : cases) {
        const glm::vec3& p = corners[c.corner];
        EXPECT_NEAR(c.first.d, glm::dot(c.first.normal, p), 1e-4f) << c.corner;
        EXPECT_NEAR(c.second.d, glm::dot(c.second.normal, p), 1e-4f) << c.corner;
        const glm::vec3 beyond = centre + 1.01f * (p - centre);
        EXPECT_LT(glm::dot(c.first.normal, beyond), c.first.d) << c.corner;
        EXPECT_LT(glm::dot(c.second.normal, beyond), c.second.d) << c.corner;
    }

    // Near and far planes sit at their distances.
    EXPECT_NEAR(0.0f, glm::dot(planes[0].normal, frustum.position + 1.0f * frustum.forward) - planes[0].d, 1e-5f);
    EXPECT_NEAR(0.0f, glm::dot(planes[1].normal, frustum.position + 10.0f * frustum.forward) - planes[1].d, 1e-5f);
}

TEST(FrustumTest, SymmetryPlanesPassThroughApex)
{
    zolt::Frustum frustum = MakeCamera();
    frustum.position = {0.0f, 3.0f, 0.0f};
    const geom::Plane horizontal = frustum.GetHorizontalPlane();
    const geom::Plane vertical = frustum.GetVerticalPlane();
    ExpectVec({0, 1, 0}, horizontal.normal);
    // For this plane d is dot(up, apex) = 3; the vertical plane's normal is the right direction
    // and the apex has x = 0, which gives 0.
    EXPECT_FLOAT_EQ(3.0f, horizontal.d);
    ExpectVec({1, 0, 0}, vertical.normal);
    EXPECT_FLOAT_EQ(0.0f, vertical.d);
}
