/*
 * Checks the arithmetic that turns data into drawing positions: grid steps and values for graphs,
 * graph-to-screen mapping, image placement matrices and the line vertices of a frustum. Each
 * function gets small hand-computed inputs, mostly in tables of cases, and its return value is
 * compared directly, so nothing has to be drawn. The grid functions form a chain, since the step
 * from GraphGridStep is the input of GraphGridValues.
 */
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/FrustumLines.h"
#include "NEVO_DRAW/src/internal/GraphGrid.h"
#include "NEVO_DRAW/src/internal/ImagePlacement.h"

namespace nevo::draw::internal {
namespace {

// Drops w without dividing by it, so the result is a position only for affine matrices such as the
// image placements below.
glm::vec2 Place(const glm::mat4& m, const glm::vec2& p)
{
    return glm::vec2(m * glm::vec4(p, 0.0f, 1.0f));
}

TEST(GraphGridTest, StepRoundsToItsLeadingZeros)
{
    struct Case {
        float range;
        unsigned int count;
        float step;
    };
    // The raw step is range / count, then rounded: 0.5 / 10 = 0.05 and 0.6 / 10 = 0.06 both become
    // 0.1, while 0.4 / 10 = 0.04 falls to 0. A raw 0.25 keeps both digits.
    const Case cases[] = {
        {2.5f, 10, 0.25f}, {25.0f, 10, 2.5f}, {0.5f, 10, 0.1f},   {0.6f, 10, 0.1f},
        {0.4f, 10, 0.0f},  {10.04f, 10, 1.0f}, {0.04f, 10, 0.0f}, {10.0f, 10, 1.0f},
        {0.0f, 10, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GraphGridStep(c.range, c.count), c.step) << c.range << " / " << c.count;
    }
    // NaN compares unequal to itself, so these results need isnan and cannot be rows of the table.
    EXPECT_TRUE(std::isnan(GraphGridStep(1.0f, 0)));
    EXPECT_TRUE(std::isnan(GraphGridStep(NAN, 3)));
}

TEST(GraphGridTest, ValuesStartAtMultiplesAndMayLoseTheLastToRounding)
{
    // Eleven values 0, 0.1, ..., 1.0: ten float additions of 0.1 overshoot 1.0.
    const std::vector<float> y = GraphGridValues(0.0f, 1.0f, GraphGridStep(1.0f, 10));
    ASSERT_EQ(y.size(), 10u);
    EXPECT_NEAR(y.back(), 0.9f, 1e-6f);

    // A step of 1 adds exactly in float, so here the end value 10 is reached and kept.
    const std::vector<float> x = GraphGridValues(0.0f, 10.0f, GraphGridStep(10.0f, 10));
    ASSERT_EQ(x.size(), 11u);
    EXPECT_EQ(x.back(), 10.0f);

    // Values are multiples of the step, not offsets from the minimum: the first one inside -1.3 is
    // -1.0, and 1.5 would pass 1.3.
    EXPECT_EQ(GraphGridValues(-1.3f, 1.3f, 0.5f), (std::vector<float>{-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}));
    // Steps of zero and NaN, both possible results of GraphGridStep, give an empty list instead of
    // an endless loop.
    EXPECT_TRUE(GraphGridValues(0.0f, 1.0f, 0.0f).empty());
    EXPECT_TRUE(GraphGridValues(0.0f, 1.0f, NAN).empty());
}

TEST(GraphGridTest, GraphToScreenPutsTheSmallestValuesBottomLeft)
{
    const geom::TRect<int> area(10, 20, 110, 70);  // 100 x 50
    const glm::vec2 minimum(-1.0f, 0.0f);
    const glm::vec2 maximum(1.0f, 5.0f);
    EXPECT_EQ(GraphToScreen(minimum, minimum, maximum, area), glm::vec2(10.0f, 70.0f));
    EXPECT_EQ(GraphToScreen(maximum, minimum, maximum, area), glm::vec2(110.0f, 20.0f));
    // Screen y runs downwards, so the graph's y is flipped: x = 10 + 0.5 * 100 = 60 and y = 70 -
    // 0.5 * 50 = 45.
    EXPECT_EQ(GraphToScreen(glm::vec2(0.0f, 2.5f), minimum, maximum, area), glm::vec2(60.0f, 45.0f));
}

TEST(ImagePlacementTest, FittingCentringAndTransformPlacement)
{
    const glm::vec2 image(200.0f, 100.0f);
    zolt::Transform transform;
    transform.SetPosition(glm::vec3(5.0f, 7.0f, 9.0f));
    transform.SetScaling(glm::vec3(2.0f, 3.0f, 4.0f));
    struct Case {
        const char* name;
        glm::vec2 viewport;
        ImagePlacement placement;
        glm::vec2 top_left;      // where image pixel (0, 0) lands
        glm::vec2 bottom_right;  // where image pixel (200, 100) lands
    };
    // Fitting takes the smaller ratio: 800 / 200 = 4 and 200 / 100 = 2 give 2, so the image is 400
    // wide and starts at (800 - 400) / 2 = 200. Under the transform the position replaces
    // centring, and its scale multiplies the fit: 200 * 2 * 2 + 5 = 805.
    const Case cases[] = {
        {"wide viewport fits the height", {800, 200}, {true, true, false}, {200, 0}, {600, 200}},
        {"tall viewport fits the width", {400, 400}, {true, true, false}, {0, 100}, {400, 300}},
        {"stretched", {400, 400}, {true, false, false}, {0, 0}, {400, 400}},
        {"unscaled and centred", {400, 400}, {false, true, false}, {100, 150}, {300, 250}},
        {"placed by the transform", {400, 400}, {false, true, true}, {5, 7}, {405, 307}},
        {"transform scale times fit", {400, 400}, {true, true, true}, {5, 7}, {805, 607}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::mat4 m = ImageToViewportPixelTransform(image, c.viewport, c.placement, transform);
        EXPECT_EQ(Place(m, glm::vec2(0.0f)), c.top_left);
        EXPECT_EQ(Place(m, image), c.bottom_right);
    }
    const glm::mat4 framebuffer =
        ImageToPixelTransform(image, glm::ivec2(30, 40), glm::vec2(400, 400), ImagePlacement{}, transform);
    // The default placement fits and centres as in the tall case, giving (0, 100), and the
    // viewport's corner (30, 40) is added on top.
    EXPECT_EQ(Place(framebuffer, glm::vec2(0.0f)), glm::vec2(30.0f, 140.0f));
}

TEST(FrustumLinesTest, VertexPairsFollowTheLineTable)
{
    zolt::Frustum frustum;
    frustum.position = glm::vec3(1.0f, 2.0f, 3.0f);
    frustum.forward = glm::vec3(0.0f, 0.0f, -1.0f);
    frustum.up = glm::vec3(0.0f, 1.0f, 0.0f);
    frustum.near_distance = 1.0f;
    frustum.far_distance = 4.0f;
    frustum.horizontal_angle = glm::half_pi<float>();
    frustum.vertical_angle = glm::half_pi<float>();
    const auto n = frustum.GetNearCorners();
    const auto f = frustum.GetFarCorners();
    const auto v = FrustumLineVertices(frustum);

    struct Line {
        std::size_t first;
        glm::vec3 a, b;
        FrustumLineGroup group_a, group_b;
    };
    using G = FrustumLineGroup;
    // The vertices come in four blocks of eight: near edges, near-to-far edges, far edges and
    // lines to the apex. The rows check the first and last pair of each block.
    const Line lines[] = {
        {0, n[0], n[1], G::NEAR, G::NEAR},  {6, n[1], n[3], G::NEAR, G::NEAR},  {8, n[0], f[0], G::NEAR, G::FAR},
        {14, n[3], f[3], G::NEAR, G::FAR},  {16, f[0], f[1], G::FAR, G::FAR},   {22, f[1], f[3], G::FAR, G::FAR},
        {24, n[0], frustum.position, G::APEX, G::APEX}, {30, n[3], frustum.position, G::APEX, G::APEX},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.first);
        EXPECT_EQ(v[line.first], line.a);
        EXPECT_EQ(v[line.first + 1], line.b);
        EXPECT_EQ(FrustumLineVertexGroup(line.first), line.group_a);
        EXPECT_EQ(FrustumLineVertexGroup(line.first + 1), line.group_b);
    }
    // The near corners sit one unit ahead of the apex along -Z.
    EXPECT_NEAR(n[0].z, 2.0f, 1e-6f);
}

}  // namespace
}  // namespace nevo::draw::internal
