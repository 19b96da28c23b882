// The element renderers' arithmetic without GL: graph grid loops and label texts, the line length
// colour scale, raster pixel indexing and its message, and the frustum's group recolouring.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/FrustumColors.h"
#include "NEVO_DRAW/src/internal/GraphGrid.h"
#include "NEVO_DRAW/src/internal/GraphLabels.h"
#include "NEVO_DRAW/src/internal/LineFieldColors.h"
#include "NEVO_DRAW/src/internal/LineWidthRange.h"
#include "NEVO_DRAW/src/internal/RasterPixels.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw::internal {
namespace {

void ExpectColor(const zolt::Color3f& actual, const zolt::Color3f& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
}

// Steps too small to change a large float value, or ranges far from zero, still end the loop.
TEST(GraphGridLoopTest, EndsForStepsBelowFloatPrecision)
{
    struct Case {
        float minimum;
        float maximum;
        float step;
        std::size_t atMost;
    };
    const Case cases[] = {
        {1e9f, 1e9f + 1000.0f, 10.0f, 101},  // 10 added to 1e9 stays 1e9 in float
        {-1e9f, -1e9f + 640.0f, 64.0f, 11},
        {0.0f, 1e30f, 1e29f, 11},
        {1e-30f, 2e-30f, 1e-31f, 11},
    };
    for (const Case& c : cases) {
        const std::vector<float> values = GraphGridValues(c.minimum, c.maximum, c.step);
        EXPECT_FALSE(values.empty()) << c.minimum;
        EXPECT_LE(values.size(), c.atMost) << c.minimum;
        for (std::size_t i = 1; i < values.size(); ++i) {
            EXPECT_GT(values[i], values[i - 1]);
        }
    }
    // A graph without points has the range -FLT_MAX - FLT_MAX: no step, no values.
    EXPECT_TRUE(GraphGridValues(FLT_MAX, -FLT_MAX, GraphGridStep(-FLT_MAX - FLT_MAX, 10)).empty());
}

TEST(GraphLabelTest, TwoSignificantDigitsInTheDefaultFormat)
{
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"}, {0.5f, "0.5"}, {10.0f, "10"}, {0.333f, "0.33"}, {100.0f, "1e+02"}, {1234.0f, "1.2e+03"},
        {-0.25f, "-0.25"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(GraphLabel(value), text) << value;
    }
}

// Eleven values 0, 0.1, ..., 1 in the default area (50, 50)-(250, 250).
TEST(GraphLabelTest, LabelsHangBelowAndLeftOfTheAreaAndTheTitleBelowThem)
{
    const geom::TRect<int> area(50, 50, 250, 250);
    const glm::vec2 minimum(0.0f, 0.0f);
    const glm::vec2 maximum(10.0f, 1.0f);
    const std::vector<float> xValues = GraphGridValues(0.0f, 10.0f, GraphGridStep(10.0f, 10));
    const std::vector<float> yValues = GraphGridValues(0.0f, 1.0f, GraphGridStep(1.0f, 10));
    ASSERT_EQ(xValues.size(), 11u);
    ASSERT_EQ(yValues.size(), 10u);

    const std::vector<GraphText> texts = GraphTexts(xValues, yValues, minimum, maximum, area, "Title");
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0].position, glm::ivec2(50, 270));
    EXPECT_EQ(texts[0].alignment, TOP_CENTER);
    EXPECT_EQ(texts[0].text, "0");
    EXPECT_EQ(texts[10].position, glm::ivec2(250, 270));
    EXPECT_EQ(texts[10].text, "10");
    EXPECT_EQ(texts[11].position, glm::ivec2(30, 250));
    EXPECT_EQ(texts[11].alignment, MIDDLE_RIGHT);
    EXPECT_EQ(texts[16].text, "0.5");
    EXPECT_EQ(texts[16].position, glm::ivec2(30, 150));
    EXPECT_EQ(texts[21].position, glm::ivec2(150, 300));
    EXPECT_EQ(texts[21].alignment, MIDDLE_CENTER);
    EXPECT_EQ(texts[21].text, "Title");
}

TEST(LineFieldColorsTest, ScaleKeysAreSquaresInSinglePrecision)
{
    const auto& keys = LengthColorScale().keyframes;
    ASSERT_EQ(keys.size(), 6u);
    const float roots[] = {0.0f, 0.1f, 0.3f, 0.6f, 0.8f, 1.0f};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].time, roots[i] * roots[i]);
    }
    ExpectColor(keys.front().value, zolt::Color3f(0.0f, 0.0f, 0.4f));
    ExpectColor(keys.back().value, zolt::Color3f(1.0f, 1.0f, 0.0f));
}

TEST(LineFieldColorsTest, LengthsAgainstTheLongest)
{
    const zolt::Color3f yellow(1.0f, 1.0f, 0.0f);
    // Lengths 1, 2, 4: ratios 0.25 (purple to red), 0.5 (red to orange), 1 (yellow); both ends alike.
    const std::vector<zolt::Color3f> colors = LengthColors({1.0f, 2.0f, 4.0f});
    ASSERT_EQ(colors.size(), 6u);
    const float t1 = (0.25f - 0.3f * 0.3f) / (0.6f * 0.6f - 0.3f * 0.3f);
    ExpectColor(colors[0], zolt::Color3f(0.5f + (0.8f - 0.5f) * t1, 0.0f, 0.5f - 0.5f * t1));
    ExpectColor(colors[1], colors[0]);
    const float t2 = (0.5f - 0.6f * 0.6f) / (0.8f * 0.8f - 0.6f * 0.6f);
    ExpectColor(colors[2], zolt::Color3f(0.8f + 0.1f * t2, 0.4f * t2, 0.0f));
    ExpectColor(colors[4], yellow);

    // One segment, equal lengths, and segments all of length zero: every one is the longest.
    for (const std::vector<float>& lengths :
         {std::vector<float>{3.0f}, std::vector<float>{2.0f, 2.0f}, std::vector<float>{0.0f, 0.0f, 0.0f}}) {
        for (const zolt::Color3f& color : LengthColors(lengths)) {
            ExpectColor(color, yellow);
        }
    }
    // A segment with a NaN end neither spoils the others nor searches the scale with NaN.
    const std::vector<zolt::Color3f> withNan = LengthColors({NAN, 2.0f});
    ExpectColor(withNan[0], zolt::Color3f(0.0f, 0.0f, 0.4f));
    ExpectColor(withNan[2], yellow);
}

TEST(LineFieldColorsTest, StartBlueEndRedAndWidthRange)
{
    const std::vector<zolt::Color3f> colors = StartEndColors(2);
    ASSERT_EQ(colors.size(), 4u);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(colors[i], i % 2 == 0 ? zolt::Color3f(zolt::Color3b{5, 157, 255})
                                        : zolt::Color3f(zolt::Color3b{214, 44, 54}));
    }
    const std::pair<float, float> widths[] = {{0.1f, 0.5f}, {8.0f, 5.0f}, {2.0f, 2.0f}, {NAN, 0.5f}};
    for (const auto& [given, drawn] : widths) {
        EXPECT_EQ(ClampedLineWidth(given), drawn) << given;
    }
}

TEST(RasterPixelsTest, EntriesAndOutOfRange)
{
    constexpr std::size_t MAX = std::numeric_limits<std::size_t>::max();
    struct Case {
        std::size_t x, y, width, count, entry;
    };
    const Case cases[] = {
        {1, 2, 4, 12, 9},
        {4, 0, 4, 12, 4},   // past the row end, still inside the array: the pixel (0, 1)
        {0, 3, 4, 12, 12},  // out of range
        {0, 0, 0, 0, 0},    // empty raster
        {3, MAX / 4 + 1, 4, 12, 12},  // the product would wrap back into the array
        {MAX, 0, 4, 12, 12},
        {MAX - 2, 1, 4, 12, 12},      // the sum would wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RasterEntry(c.x, c.y, c.width, c.count), c.entry) << c.x << "," << c.y;
    }
    EXPECT_EQ(RasterOutOfBoundsMessage(5, 3), "Pixel, at index: 5,3 is out of image bounds.");
}

TEST(FrustumColorsTest, OnlyChangedGroupsAreRecolouredAndUploaded)
{
    std::vector<zolt::Color3f> colors(FRUSTUM_LINE_VERTICES, zolt::COLOR_GRAY);
    EXPECT_FALSE(UpdateFrustumColors(colors, zolt::COLOR_GRAY, zolt::COLOR_GRAY, zolt::COLOR_GRAY));

    ASSERT_TRUE(UpdateFrustumColors(colors, zolt::COLOR_GRAY, zolt::COLOR_RED, zolt::COLOR_GRAY));
    for (std::size_t vertex = 0; vertex < colors.size(); ++vertex) {
        const bool far = (vertex >= 9 && vertex <= 15 && vertex % 2 == 1) || (vertex >= 16 && vertex < 24);
        EXPECT_EQ(colors[vertex], far ? zolt::COLOR_RED : zolt::COLOR_GRAY) << vertex;
    }
    // Less than 1e-6 per channel is no change.
    zolt::Color3f almost = zolt::COLOR_RED;
    almost.g += 5e-7f;
    EXPECT_FALSE(UpdateFrustumColors(colors, zolt::COLOR_GRAY, almost, zolt::COLOR_GRAY));

    ASSERT_TRUE(UpdateFrustumColors(colors, zolt::COLOR_BLUE, zolt::COLOR_RED, zolt::COLOR_GREEN));
    EXPECT_EQ(colors[8], zolt::COLOR_BLUE);
    EXPECT_EQ(colors[9], zolt::COLOR_RED);
    EXPECT_EQ(colors[24], zolt::COLOR_GREEN);
    EXPECT_EQ(colors[31], zolt::COLOR_GREEN);
}

}  // namespace
}  // namespace nevo::draw::internal
