/*
 * Checks how a float becomes a colour under each ColorMap, first one value at a time and then
 * through the array forms. The single-value tests compare against colours written out in tables,
 * covering exact keys, blends between keys and input outside 0 to 1. Scattered has no listed keys,
 * so its test checks properties of the result instead. The array tests then take the single-value
 * function as their reference, so a fault there is caught by the table tests and not by the array
 * comparison.
 */
#include <atomic>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/ColorMap.h"

namespace {

using zolt::Color3b;
using zolt::Color3f;
using zolt::ColorMap;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The array test loops over this list, so a map added to the enum is left out of that comparison
// until it is added here too.
const ColorMap kAllMaps[] = {ColorMap::Rainbow,   ColorMap::Thermal,   ColorMap::BlueToRed,
                             ColorMap::RedToGreen, ColorMap::Scattered, ColorMap::GrayScale,
                             ColorMap::Colorful,  ColorMap::ColorfulBright};

// The EXPECT form carries on after a failure, so one bad colour reports each wrong channel. The
// label is needed because callers run this in loops, where the line number alone doesn't identify
// the case.
void ExpectNear(const Color3f& actual, const Color3f& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
}

TEST(ColorMapTest, NamesEveryMapAndNothingElse) {
    struct Case {
        int map;
        const char* name;
    };
    // The integers pin the enum's numeric values to their names, so reordering the enum breaks
    // this test. 8 and -1 fall just outside the range of valid maps.
    const Case cases[] = {{0, "rainbow"},    {1, "thermal"},    {2, "blue to red"},  {3, "red to green"},
                          {4, "scattered"},  {5, "gray-scale"}, {6, "colorful"},     {7, "colorful bright"},
                          {8, ""},           {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(zolt::ColorMapToString(static_cast<ColorMap>(c.map)), c.name) << c.map;
}

// Every key of every key-list map, at its own position, gives its own colour.
TEST(ColorMapTest, KeysGiveTheirColours) {
    struct Case {
        ColorMap map;
        float position;
        Color3f color;
    };
    // Scattered is absent because it hashes the value and has no keys to look up. Key spacing
    // differs between maps: Rainbow steps by 0.2, while Thermal has short 0.1 steps at both ends
    // and 0.2 steps between.
    const Case cases[] = {
        {ColorMap::Rainbow, 0.0f, {0, 0, 1}},   {ColorMap::Rainbow, 0.2f, {0, 1, 1}},
        {ColorMap::Rainbow, 0.4f, {0, 1, 0}},   {ColorMap::Rainbow, 0.6f, {1, 1, 0}},
        {ColorMap::Rainbow, 0.8f, {1, 0, 0}},   {ColorMap::Rainbow, 1.0f, {1, 0, 1}},
        {ColorMap::Thermal, 0.0f, {0, 0, 0.5f}}, {ColorMap::Thermal, 0.1f, {0, 0, 1}},
        {ColorMap::Thermal, 0.3f, {0, 1, 1}},   {ColorMap::Thermal, 0.5f, {0, 1, 0}},
        {ColorMap::Thermal, 0.7f, {1, 1, 0}},   {ColorMap::Thermal, 0.9f, {1, 0, 0}},
        {ColorMap::Thermal, 1.0f, {0.5f, 0, 0}},
        {ColorMap::BlueToRed, 0.0f, {0, 0, 1}}, {ColorMap::BlueToRed, 0.5f, {1, 0, 1}},
        {ColorMap::BlueToRed, 1.0f, {1, 0, 0}},
        {ColorMap::RedToGreen, 0.0f, {1, 0, 0}}, {ColorMap::RedToGreen, 0.5f, {1, 1, 0}},
        {ColorMap::RedToGreen, 1.0f, {0, 1, 0}},
        {ColorMap::GrayScale, 0.0f, {0, 0, 0}}, {ColorMap::GrayScale, 1.0f, {1, 1, 1}},
        {ColorMap::Colorful, 0.0f, Color3b(214, 44, 54)},   {ColorMap::Colorful, 0.1f, Color3b(242, 172, 41)},
        {ColorMap::Colorful, 0.2f, Color3b(31, 140, 69)},   {ColorMap::Colorful, 0.3f, Color3b(0, 245, 255)},
        {ColorMap::Colorful, 0.4f, Color3b(4, 59, 106)},    {ColorMap::Colorful, 0.5f, Color3b(242, 131, 166)},
        {ColorMap::Colorful, 0.6f, Color3b(255, 0, 0)},     {ColorMap::Colorful, 0.7f, Color3b(252, 223, 78)},
        {ColorMap::Colorful, 0.8f, Color3b(83, 252, 20)},   {ColorMap::Colorful, 0.9f, Color3b(5, 157, 255)},
        {ColorMap::Colorful, 1.0f, Color3b(148, 14, 112)},
        {ColorMap::ColorfulBright, 0.0f, Color3b(242, 172, 41)}, {ColorMap::ColorfulBright, 0.1f, Color3b(214, 44, 54)},
        {ColorMap::ColorfulBright, 0.2f, Color3b(80, 220, 100)}, {ColorMap::ColorfulBright, 0.3f, Color3b(0, 245, 255)},
        {ColorMap::ColorfulBright, 0.4f, Color3b(255, 252, 209)}, {ColorMap::ColorfulBright, 0.5f, Color3b(242, 131, 166)},
        {ColorMap::ColorfulBright, 0.6f, Color3b(5, 157, 255)}, {ColorMap::ColorfulBright, 0.7f, Color3b(252, 223, 78)},
        {ColorMap::ColorfulBright, 0.8f, Color3b(83, 252, 20)}, {ColorMap::ColorfulBright, 0.9f, Color3b(23, 150, 164)},
        {ColorMap::ColorfulBright, 1.0f, Color3b(250, 128, 114)},
    };
    for (const Case& c : cases) {
        ExpectNear(zolt::MapValueToColor(c.position, c.map), c.color,
                   zolt::ColorMapToString(c.map) + " at " + std::to_string(c.position));
    }
}

TEST(ColorMapTest, BlendsBetweenKeysAndClampsTheValue) {
    const Color3f crimson = Color3b(214, 44, 54);
    const Color3f amber = Color3b(242, 172, 41);
    struct Case {
        ColorMap map;
        float value;
        Color3f color;
    };
    // Blends are linear between the two neighbouring keys. Thermal at 0.05 is halfway from blue
    // 0.5 at 0.0 to blue 1 at 0.1, giving 0.75. Values below 0 take the first key and values above
    // 1 the last, infinity included. A map number outside the enum gives black.
    const Case cases[] = {
        {ColorMap::Rainbow, -0.5f, {0, 0, 1}},
        {ColorMap::Rainbow, 1.5f, {1, 0, 1}},
        {ColorMap::Rainbow, 0.1f, {0, 0.5f, 1}},
        {ColorMap::Rainbow, 0.5f, {0.5f, 1, 0}},
        {ColorMap::Thermal, 0.05f, {0, 0, 0.75f}},
        {ColorMap::Thermal, 0.95f, {0.75f, 0, 0}},
        {ColorMap::BlueToRed, 0.75f, {1, 0, 0.5f}},
        {ColorMap::RedToGreen, 0.25f, {1, 0.5f, 0}},
        {ColorMap::GrayScale, 0.25f, {0.25f, 0.25f, 0.25f}},
        {ColorMap::GrayScale, kNan, {0, 0, 0}},  // NaN is clamped to the low end
        {ColorMap::Colorful, 0.05f, crimson.Mix(amber, 0.5f)},
        {ColorMap::Colorful, -std::numeric_limits<float>::infinity(), crimson},
        {static_cast<ColorMap>(8), 0.5f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(zolt::MapValueToColor(c.value, c.map), c.color,
                   zolt::ColorMapToString(c.map) + " at " + std::to_string(c.value));
    }
}

TEST(ColorMapTest, ScatteredHashesTheClampedValue) {
    const Color3f at_zero = zolt::MapValueToColor(0.0f, ColorMap::Scattered);
    // Clamping has to come before hashing: -0.1, -7 and NaN all become 0 and so must hash to
    // exactly the same colour. NaN never equals itself, which is why the colours are compared and
    // not the inputs.
    for (float low : {-0.1f, -7.0f, kNan}) EXPECT_EQ(zolt::MapValueToColor(low, ColorMap::Scattered), at_zero) << low;
    EXPECT_EQ(zolt::MapValueToColor(3.0f, ColorMap::Scattered), zolt::MapValueToColor(1.0f, ColorMap::Scattered));
    // Neighbouring values get unrelated colours.
    EXPECT_NE(zolt::MapValueToColor(0.5f, ColorMap::Scattered), zolt::MapValueToColor(0.501f, ColorMap::Scattered));
    // Dividing by 1000 covers both ends of the range, from 0/1000 = 0 to 1000/1000 = 1.
    for (int i = 0; i <= 1000; ++i) {
        const Color3f color = zolt::MapValueToColor(i / 1000.0f, ColorMap::Scattered);
        for (float channel : {color.r, color.g, color.b}) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
    }
}

// The parallel array forms give exactly what the single-value form gives, element by element.
TEST(ColorMapTest, ArrayFormsEqualTheSerialMapping) {
    std::vector<float> values;
    // The ramp runs from -0.2 at i = 0 to about 1.2 at i = 100002, so both clamped ends and the
    // whole blended range are covered.
    for (int i = 0; i < 100003; ++i) values.push_back(-0.2f + 1.4f * static_cast<float>(i) / 100002.0f);
    values.push_back(kNan);
    const auto twice = [](float value) { return 2.0f * value; };
    for (ColorMap map : kAllMaps) {
        const std::vector<Color3f> plain = zolt::MapValuesToColors(values, map);
        const std::vector<Color3f> normalised = zolt::MapValuesToColors(values, twice, map);
        // These must be ASSERTs, since the loop below indexes both results by positions in values
        // and a short result would be read past its end.
        ASSERT_EQ(plain.size(), values.size());
        ASSERT_EQ(normalised.size(), values.size());
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Color3f serial = zolt::MapValueToColor(values[i], map);
            // The normaliser runs on the raw value before the mapping clamps it: 0.25 is looked up
            // at 0.5, and 0.6 becomes 1.2 and ends at 1.
            const Color3f serial_twice = zolt::MapValueToColor(twice(values[i]), map);
            // Comparing bytes allows no rounding difference at all between the array and
            // single-value paths, unlike the tolerance in ExpectNear.
            const bool same = std::memcmp(&plain[i], &serial, sizeof(Color3f)) == 0 &&
                              std::memcmp(&normalised[i], &serial_twice, sizeof(Color3f)) == 0;
            // Counting gives a single failure per map instead of up to 100004 messages.
            mismatches += same ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0u) << zolt::ColorMapToString(map);
    }
}

TEST(ColorMapTest, EmptyInputAndEmptyNormaliser) {
    // Atomic because the array form may call the normaliser from several threads at once.
    std::atomic<int> calls{0};
    const auto counting = [&calls](float value) {
        ++calls;
        return value;
    };
    EXPECT_TRUE(zolt::MapValuesToColors({}, ColorMap::Rainbow).empty());
    EXPECT_TRUE(zolt::MapValuesToColors({}, counting, ColorMap::Rainbow).empty());
    EXPECT_EQ(calls.load(), 0);

    const std::vector<float> values = {0.0f, 0.1f, 2.0f};
    // Calling an empty std::function throws std::bad_function_call, so the mapping has to detect
    // it and use the values as they are. Here 0.1 lands halfway between the keys at 0 and 0.2, and
    // 2.0 clamps to the last key.
    const std::vector<Color3f> unchanged = zolt::MapValuesToColors(values, std::function<float(float)>(), ColorMap::Rainbow);
    ASSERT_EQ(unchanged.size(), 3u);
    EXPECT_EQ(unchanged[1], Color3f(0, 0.5f, 1));
    EXPECT_EQ(unchanged[2], Color3f(1, 0, 1));
}

}  // namespace
