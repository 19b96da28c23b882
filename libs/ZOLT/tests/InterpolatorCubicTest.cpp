#include <array>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Utils/tests/LocaleTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Interpolator.h"

namespace probe {

// A key value that tells which keys the cubic sampling handed to InterpolateCubic, and with what factor.
struct Key {
    int id = -1;
    std::array<int, 4> used{-1, -1, -1, -1};
    float factor = -1.0f;
};

Key InterpolateCubic(const Key& k0, const Key& k1, const Key& k2, const Key& k3, float f) {
    Key blended;
    blended.used = {k0.id, k1.id, k2.id, k3.id};
    blended.factor = f;
    return blended;
}

}  // namespace probe

namespace {

class InterpolatorCubicLogTest : public utils::testing::LogCaptureTest {};

zolt::Interpolator<probe::Key> KeysAt(const std::vector<float>& times) {
    zolt::Interpolator<probe::Key> keys;
    for (std::size_t i = 0; i < times.size(); ++i) keys.AddKeyframe(times[i], probe::Key{static_cast<int>(i)});
    return keys;
}

TEST(InterpolatorCubicTest, ChoosesTheSegmentKeysAndOneNeighbourOnEachSide) {
    struct Case {
        std::vector<float> times;
        float time;
        std::array<int, 4> used;
        float factor;
    };
    const Case cases[] = {
        // Two keys: the first and the last key stand in for both missing neighbours.
        {{0.0f, 2.0f}, 0.5f, {0, 0, 1, 1}, 0.25f},
        // Inner segments reach one key out on each side.
        {{0.0f, 1.0f, 2.0f, 3.0f}, 1.5f, {0, 1, 2, 3}, 0.5f},
        {{0.0f, 1.0f, 2.0f, 3.0f}, 0.25f, {0, 0, 1, 2}, 0.25f},
        {{0.0f, 1.0f, 2.0f, 3.0f}, 2.75f, {1, 2, 3, 3}, 0.75f},
        // A time on an inner key samples the segment that ends there, at its end.
        {{0.0f, 1.0f, 2.0f, 3.0f}, 1.0f, {0, 0, 1, 2}, 1.0f},
        {{0.0f, 1.0f, 2.0f, 3.0f}, 2.0f, {0, 1, 2, 3}, 1.0f},
        {{0.0f, 3.0f, 6.0f}, 4.5f, {0, 1, 2, 2}, 0.5f},
    };
    for (const Case& c : cases) {
        const probe::Key sampled = KeysAt(c.times).GetValueAtTimeCubic(c.time);
        EXPECT_EQ(sampled.used, c.used) << "time " << c.time;
        EXPECT_FLOAT_EQ(sampled.factor, c.factor) << "time " << c.time;
    }
}

TEST(InterpolatorCubicTest, HoldsTheEndKeysOutsideTheKeyTimes) {
    struct Case {
        std::vector<float> times;
        float time;
        int key;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, 0.0f, 0}, {{1.0f, 2.0f, 3.0f}, 1.0f, 0}, {{1.0f, 2.0f, 3.0f}, 3.0f, 2},
        {{1.0f, 2.0f, 3.0f}, 9.0f, 2}, {{5.0f}, 0.0f, 0},  {{5.0f}, 9.0f, 0},
        // One key has no segment, whatever the time.
        {{5.0f}, nan, 0},
    };
    for (const Case& c : cases) {
        const probe::Key sampled = KeysAt(c.times).GetValueAtTimeCubic(c.time);
        EXPECT_EQ(sampled.id, c.key) << "time " << c.time;
    }
}

TEST_F(InterpolatorCubicLogTest, WithoutKeysReportsInTheCLocaleAndGivesTheEmptyValue) {
    // A host with a decimal-comma locale still gets "1.500000" in the message.
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());

    EXPECT_EQ(zolt::Interpolator<probe::Key>().GetValueAtTimeCubic(1.5f).id, -1);
    ASSERT_EQ(Logs().size(), 1u);
    EXPECT_EQ(Logs()[0].type, utils::LogEntry::Error);
    EXPECT_EQ(Logs()[0].message, "Can not interpolate to time 1.500000 when no key frames available.");
    EXPECT_EQ(Logs()[0].caller, "zolt::Interpolator::GetValueAtTimeCubic");
}

TEST(InterpolatorCubicTest, KeyListOperations) {
    auto keys = KeysAt({0.0f, 3.0f, 6.0f});
    EXPECT_EQ(keys.GetKeyframeCount(), 3u);
    EXPECT_EQ(keys.GetLastKeyframeTime(), 6.0f);
    keys.RemoveLastKeyframe();
    EXPECT_EQ(keys.GetKeyframeCount(), 2u);
    EXPECT_EQ(keys.GetLastKeyframeTime(), 3.0f);
    keys.RemoveAllKeyframes();
    EXPECT_EQ(keys.GetKeyframeCount(), 0u);
    EXPECT_EQ(keys.GetLastKeyframeTime(), 0.0f);
    keys.RemoveLastKeyframe();
    EXPECT_EQ(keys.GetKeyframeCount(), 0u);
}

}  // namespace
