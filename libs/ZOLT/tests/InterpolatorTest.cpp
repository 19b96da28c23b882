/*
 * Checks linear sampling and key insertion of zolt::Interpolator for floats, vectors, colours and
 * quaternions. The helpers go through the public calls: FloatKeys fills an interpolator with
 * AddKeyframe, and Times reads the stored key times back in list order. Some tests touch the
 * keyframes list directly, either to set up a search without insertion or to see where a new key
 * landed. Tests that expect an error use the log fixture, whose captured entries they count and
 * compare. The last group uses one-by-one insertion as the reference for AddKeyframes.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Interpolator.h"

namespace {

// Cases that assert on the log.
class InterpolatorLogTest : public utils::testing::LogCaptureTest {};

// Pairs are time first, value second, and are added in the given order, so the resulting list also
// depends on how AddKeyframe places keys.
zolt::Interpolator<float> FloatKeys(const std::vector<std::pair<float, float>>& time_value) {
    zolt::Interpolator<float> interpolator;
    for (const auto& [time, value] : time_value) interpolator.AddKeyframe(time, value);
    return interpolator;
}

// Does not sort, so a comparison with an expected list also checks the order of the keys.
std::vector<float> Times(const zolt::Interpolator<float>& interpolator) {
    std::vector<float> times;
    for (const auto& key : interpolator.keyframes) times.push_back(key.time);
    return times;
}

// Between two keys the index i satisfies time[i] < time <= time[i + 1], but the last key's own
// time gives the last index: with keys 0 to 3, time 2.5 gives 2 and time 3 gives 3. Times before
// the first key give 0 when there are several keys, yet -1 when there is just one.
TEST(InterpolatorTest, FindsTheKeyThatStartsTheSegment) {
    struct Case {
        std::vector<float> key_times;
        float time;
        int index;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 1.0f, 0},   // an inner key time selects the segment ending there
        {{0, 1, 2, 3}, 1.5f, 1},
        {{0, 1, 2, 3}, 3.0f, 3},
        {{0, 1, 2, 3}, 7.0f, 3},
        {{0, 1, 2, 3}, -1.0f, 0},
        {{0, 1, 2, 3}, 0.0f, 0},
        {{0, 1, 2, 3}, 2.5f, 2},
        {{0, 1, 2, 3, 4, 5, 6}, 5.5f, 5},
        {{2}, 1.0f, -1},
        {{2}, 2.0f, 0},
        {{}, 0.0f, -1},
    };
    for (const Case& c : cases) {
        zolt::Interpolator<float> interpolator;
        // Bypasses AddKeyframe to test the search alone, so the case times must already ascend.
        // The initializer takes value first and time second, the reverse of AddKeyframe's
        // arguments.
        for (float t : c.key_times) interpolator.keyframes.push_back({0.0f, t});
        EXPECT_EQ(interpolator.FindKeyframeIndex(c.time), c.index)
            << c.key_times.size() << " keys, time " << c.time;
    }
}

TEST(InterpolatorTest, BlendsFloatsAndHoldsTheEnds) {
    const auto interpolator = FloatKeys({{0.0f, 0.0f}, {2.0f, 10.0f}});
    struct Case {
        float time;
        float value;
    };
    // Time 0.5 lies a quarter of the way from 0 to 2, so the blend of 0 and 10 is 2.5. Times -3
    // and 9 get the end values rather than an extrapolation.
    const Case cases[] = {{1.0f, 5.0f}, {-3.0f, 0.0f}, {9.0f, 10.0f}, {0.0f, 0.0f}, {2.0f, 10.0f}, {0.5f, 2.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(interpolator.GetValueAtTime(c.time), c.value) << c.time;
}

TEST(InterpolatorTest, SingleKeyGivesItsValueAtEveryTime) {
    const auto interpolator = FloatKeys({{2.0f, 7.0f}});
    // NaN compares false with any number, so this case holds only if a lone key is returned
    // without depending on a time comparison.
    for (float time : {-5.0f, 2.0f, 9.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(interpolator.GetValueAtTime(time), 7.0f) << time;
    }
}

TEST(InterpolatorTest, BlendsVectorsAndColoursPerComponent) {
    zolt::Interpolator<glm::vec3> vectors;
    vectors.AddKeyframe(0.0f, glm::vec3(0.0f, 2.0f, -4.0f));
    vectors.AddKeyframe(4.0f, glm::vec3(4.0f, 2.0f, 4.0f));
    // The factor is 1 / 4 = 0.25, so x is 0 + 0.25 * 4 = 1, z is -4 + 0.25 * 8 = -2, and y stays 2
    // because both keys agree.
    const glm::vec3 v = vectors.GetValueAtTime(1.0f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, -2.0f);

    zolt::Interpolator<zolt::Color3f> colours;
    colours.AddKeyframe(0.0f, zolt::Color3f(0.0f, 1.0f, 0.2f));
    colours.AddKeyframe(1.0f, zolt::Color3f(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(colours.GetValueAtTime(0.25f), zolt::Color3f(0.25f, 0.75f, 0.2f));
}

TEST(InterpolatorTest, RotatesAlongTheShortestArc) {
    const glm::quat q = glm::angleAxis(0.8f, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f)));
    zolt::Interpolator<glm::quat> rotations;
    rotations.AddKeyframe(0.0f, q);
    // q and -q are the same rotation, but a plain component blend halfway between them would be
    // zero. The result must match q in sign too, as the components are compared one by one.
    rotations.AddKeyframe(1.0f, -q);
    const glm::quat half = rotations.GetValueAtTime(0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(half[i], q[i], 1e-6f) << i;

    // A quarter turn about Z split in two gives an eighth turn.
    const glm::vec3 z(0.0f, 0.0f, 1.0f);
    zolt::Interpolator<glm::quat> quarter;
    // The glm constructor takes w first, so this is the identity rotation.
    quarter.AddKeyframe(0.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    quarter.AddKeyframe(2.0f, glm::angleAxis(glm::half_pi<float>(), z));
    const glm::quat eighth = glm::angleAxis(glm::quarter_pi<float>(), z);
    const glm::quat value = quarter.GetValueAtTime(1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(value[i], eighth[i], 1e-6f) << i;
}

TEST(InterpolatorTest, AddKeyframeKeepsTheListAscending) {
    struct Case {
        std::vector<float> added;
        std::vector<float> order;
    };
    const Case cases[] = {
        {{2, 0, 1}, {0, 1, 2}},
        {{0, 1, -1}, {-1, 0, 1}},
        {{0, 1, 2, 3, 1.5f}, {0, 1, 1.5f, 2, 3}},
        {{3, 2, 1, 0}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        zolt::Interpolator<float> interpolator;
        for (float t : c.added) interpolator.AddKeyframe(t, 0.0f);
        EXPECT_EQ(Times(interpolator), c.order);
    }
}

TEST(InterpolatorTest, EqualTimesGoBeforeInnerKeysAndAfterEndKeys) {
    // Values tell the keys apart: the new key has value 9.
    struct Case {
        float time;
        std::vector<float> values;
    };
    const Case cases[] = {
        {0.0f, {0, 9, 1, 2}},  // first key's time: right after it
        {1.0f, {0, 9, 1, 2}},  // inner key's time: before it
        {2.0f, {0, 1, 2, 9}},  // last key's time: right after it
    };
    for (const Case& c : cases) {
        // Built afresh for each case, since the insertion below changes the list.
        auto interpolator = FloatKeys({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
        interpolator.AddKeyframe(c.time, 9.0f);
        std::vector<float> values;
        for (const auto& key : interpolator.keyframes) values.push_back(key.value);
        EXPECT_EQ(values, c.values) << c.time;
    }
}

TEST_F(InterpolatorLogTest, EmptyInterpolatorReportsAndGivesTheEmptyValue) {
    EXPECT_EQ(zolt::Interpolator<float>().GetValueAtTime(1.5f), 0.0f);
    EXPECT_EQ(zolt::Interpolator<glm::vec3>().GetValueAtTime(1.5f), glm::vec3(0.0f));
    // The empty value for a quaternion is the identity, not four zeros. Each of these four calls
    // logs one error, which gives the count checked below.
    EXPECT_EQ(zolt::Interpolator<glm::quat>().GetValueAtTime(1.5f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(zolt::Interpolator<zolt::Color3f>().GetValueAtTime(1.5f), zolt::Color3f(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(Logs().size(), 4u);
    for (const auto& logged : Logs()) {
        EXPECT_EQ(logged.type, utils::LogEntry::Error);
        EXPECT_EQ(logged.message, "Can not interpolate to time 1.500000 when no key frames available.");
        EXPECT_EQ(logged.caller, "zolt::Interpolator::GetValueAtTime");
    }
}

// A NaN time has no place in an ascending order, so the key is dropped with one error and the
// existing keys stay as they were.
TEST_F(InterpolatorLogTest, NanKeyTimeIsRefused) {
    auto interpolator = FloatKeys({{0.0f, 0.0f}, {1.0f, 1.0f}});
    interpolator.AddKeyframe(std::numeric_limits<float>::quiet_NaN(), 5.0f);
    EXPECT_EQ(Times(interpolator), (std::vector<float>{0.0f, 1.0f}));
    ASSERT_EQ(Logs().size(), 1u);
    EXPECT_EQ(Logs()[0].type, utils::LogEntry::Error);
    EXPECT_EQ(Logs()[0].caller, "zolt::Interpolator::AddKeyframe");
}

}  // namespace

namespace {

// Adding a whole list at once gives the order adding the keys one by one gives, equal times included
// (whose place depends on what was there when each came), also on top of keys already there.
TEST(InterpolatorTest, AddingManyKeysAtOnceKeepsTheOneByOneOrder) {
    struct Case {
        const char* name;
        std::vector<float> present;
        std::vector<float> added;
    };
    std::vector<float> descending;
    for (int i = 0; i < 50; ++i) descending.push_back(static_cast<float>(50 - i));
    std::vector<float> ties;
    // 7919 leaves 4 when divided by 5, so the times cycle 0, 4, 3, 2, 1 and each occurs 40 times.
    for (int i = 0; i < 200; ++i) ties.push_back(static_cast<float>((i * 7919) % 5));
    const Case cases[] = {
        {"empty", {}, {}},
        {"ascending", {}, {1, 2, 3, 4}},
        {"descending", {}, descending},
        {"all equal", {}, {2, 2, 2, 2, 2}},
        {"ties at the front", {}, {1, 5, 1, 1, 3, 1}},
        {"ties inside", {}, {0, 9, 4, 4, 2, 4, 6, 4}},
        {"ties at the end", {}, {1, 3, 3, 2, 3, 0, 3}},
        {"ties changing place", {}, {5, 5, 9, 5, 1, 5, 5, 0, 9, 9}},
        {"signed zeros", {}, {0.0f, -0.0f, 1.0f, -0.0f, 0.0f, -1.0f, 0.0f}},
        {"infinite times", {}, {INFINITY, 1, -INFINITY, INFINITY, 1, -INFINITY}},
        {"many ties", {}, ties},
        {"onto present keys", {1, 3, 3, 5}, {3, 0, 3, 6, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::Interpolator<float> one_by_one;
        zolt::Interpolator<float> at_once;
        // Numbers the keys in order of arrival, across present and added ones, so keys with equal
        // times can be told apart. For "ties at the front" the expected order of values is 0, 5,
        // 3, 2, 4, 1, because each later 1 goes right after the first key.
        float value = 0.0f;
        for (float time : c.present) {
            one_by_one.AddKeyframe(time, value);
            at_once.AddKeyframe(time, value);
            value += 1.0f;
        }
        std::vector<zolt::Interpolator<float>::Keyframe> added;
        for (float time : c.added) {
            one_by_one.AddKeyframe(time, value);
            added.push_back({value, time});
            value += 1.0f;
        }
        at_once.AddKeyframes(added);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(at_once.keyframes.size(), one_by_one.keyframes.size());
        for (std::size_t i = 0; i < at_once.keyframes.size(); ++i) {
            EXPECT_EQ(at_once.keyframes[i].value, one_by_one.keyframes[i].value) << i;
            // 0.0f and -0.0f compare equal, so only the sign bit shows that a key kept the exact
            // zero it was added with.
            EXPECT_EQ(std::signbit(at_once.keyframes[i].time), std::signbit(one_by_one.keyframes[i].time)) << i;
        }
    }
}

TEST_F(InterpolatorLogTest, AddingManyKeysRefusesNaNTimes) {
    zolt::Interpolator<float> keys;
    // Each entry is value, then time. The NaN key is skipped with one error, while the key after
    // it is still added and lands in front, at time 1.
    keys.AddKeyframes({{1.0f, 2.0f}, {2.0f, NAN}, {3.0f, 1.0f}});
    EXPECT_EQ(Times(keys), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(Logs().size(), 1u);
}

}  // namespace
