/*
 * Checks how colour and float properties are copied out of a point cloud, and how a float channel
 * is turned into colours. The two fill helpers build a zolt::PointCloud in memory, and the copy
 * functions turn it into a list of channels and a matching list of names. Each test resizes its
 * cloud before filling it, because the helpers write into storage the cloud already holds. The
 * mapping test uses no cloud and hands values and a range straight to MapFloatChannel.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/ModuleSupport.h"
#include "ZOLT/src/ColorMap.h"

namespace {

using nevo::modules::internal::CopyColorChannels;
using nevo::modules::internal::CopyFloatChannels;
using nevo::modules::internal::MapFloatChannel;

// The starting range of -99 to 99 matches no range expected below, so a copy that left min or max
// unset would fail the test.
struct Record {
    std::vector<float> values;
    float min = -99.0f;
    float max = 99.0f;
};

// The cloud must already hold at least as many points as there are values, since the loop runs
// over the values and not over the cloud's size.
void FillFloats(zolt::PointCloud& cloud, const std::string& key, const std::vector<float>& values)
{
    cloud.AddProperty(key, zolt::DataType::Float);
    float* data = cloud.GetPropertyData<float>(key);
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = values[i];
}

void FillColours(zolt::PointCloud& cloud, const std::string& key, const zolt::Color3f& colour)
{
    cloud.AddProperty(key, zolt::DataType::Color3f);
    zolt::Color3f* data = cloud.GetPropertyData<zolt::Color3f>(key);
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) data[i] = colour;
}

TEST(ModuleSupport, CopiesColourAndFloatChannelsInPropertyOrder)
{
    zolt::PointCloud cloud;
    cloud.Resize(3);
    cloud.AddNormals();
    FillColours(cloud, "second colours", zolt::Color3f(0, 1, 0));
    FillFloats(cloud, "heat", {1, 2, 3});
    // The standard colour channel is added after a custom one on purpose: the expected names show
    // that the order of adding decides, with no precedence for the standard name.
    FillColours(cloud, zolt::PointCloud::COLORS, zolt::Color3f(1, 0, 0));
    // Neither this property, the raw one nor the normals may turn up in either list.
    cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    cloud.AddProperty("raw", 6);
    FillFloats(cloud, zolt::PointCloud::INTENSITIES, {-1, 0.5f, 0});

    std::vector<std::vector<zolt::Color3f>> colours;
    std::vector<std::string> colourNames;
    CopyColorChannels(cloud, colours, colourNames);
    EXPECT_EQ(colourNames, (std::vector<std::string>{"second colours", "colors"}));
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], std::vector<zolt::Color3f>(3, zolt::Color3f(0, 1, 0)));
    EXPECT_EQ(colours[1], std::vector<zolt::Color3f>(3, zolt::Color3f(1, 0, 0)));

    std::vector<Record> records;
    std::vector<std::string> dataNames;
    CopyFloatChannels(cloud, records, dataNames);
    EXPECT_EQ(dataNames, (std::vector<std::string>{"heat", "intensities"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(records[1].values, (std::vector<float>{-1, 0.5f, 0}));
}

TEST(ModuleSupport, FloatRangesAlwaysHoldZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> values;
        float min, max;
    };
    // The range starts from zero and only widens: 5 to 10 is reported as 0 to 10, and -3 to -1 as
    // -3 to 0. NaN values stay in the channel but don't affect its range.
    const Case cases[] = {
        {{5, 7.5f, 10}, 0, 10}, {{-3, -2, -1}, -3, 0}, {{-2, 4}, -2, 4}, {{0, 0}, 0, 0},
        {{nan, 3, nan}, 0, 3},  {{}, 0, 0},
    };
    for (const Case& c : cases) {
        zolt::PointCloud cloud;
        cloud.Resize(static_cast<std::uint32_t>(c.values.size()));
        FillFloats(cloud, "values", c.values);
        std::vector<Record> records;
        std::vector<std::string> names;
        CopyFloatChannels(cloud, records, names);
        // This holds for the empty cloud too: a channel without values still gives one record.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].values.size(), c.values.size());
        EXPECT_EQ(records[0].min, c.min) << ::testing::PrintToString(c.values);
        EXPECT_EQ(records[0].max, c.max) << ::testing::PrintToString(c.values);
    }
}

TEST(ModuleSupport, FloatMappingSpreadsTheLowerRangeOverTheMap)
{
    const auto colour = [](float t) { return zolt::MapValueToColor(t, zolt::ColorMap::Rainbow); };
    struct Case {
        std::vector<float> values;
        float min, max, correction;
        // The expected place on the map: the value's share of the range times the correction,
        // capped at 1. With range 0 to 10 and correction 2, 2.5 gives 0.25 * 2 = 0.5, while 7.5
        // gives 1.5 and so 1.
        std::vector<float> mapped;
    };
    const Case cases[] = {
        // Range 0 to 10: 5 maps to the middle of the map.
        {{5, 7.5f, 10}, 0, 10, 1, {0.5f, 0.75f, 1}},
        // Correction 2: everything from 5 up takes the top colour.
        {{2.5f, 5, 7.5f, 10}, 0, 10, 2, {0.5f, 1, 1, 1}},
        {{-3, -1.5f, 0}, -3, 0, 1, {0, 0.5f, 1}},
        // An empty range divides 0 by 0: every value takes the colour for 1.
        {{0, 0}, 0, 0, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<zolt::Color3f> colours =
            MapFloatChannel(c.values, c.min, c.max, c.correction, static_cast<int>(zolt::ColorMap::Rainbow));
        ASSERT_EQ(colours.size(), c.values.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const zolt::Color3f expected = colour(c.mapped[i]);
            EXPECT_NEAR(colours[i].r, expected.r, 1e-6f) << i;
            EXPECT_NEAR(colours[i].g, expected.g, 1e-6f) << i;
            EXPECT_NEAR(colours[i].b, expected.b, 1e-6f) << i;
        }
    }
    // Two maps give different colours for the same channel.
    const std::vector<float> ramp = {0, 5, 10};
    // The vectors are compared whole, so one differing colour is enough to pass.
    EXPECT_NE(MapFloatChannel(ramp, 0, 10, 1, 0), MapFloatChannel(ramp, 0, 10, 1, 5));
}

}  // namespace
