#include <cfloat>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/SkeletonPlayback.h"

namespace nevo::modules {
namespace {

using internal::AdvanceAnimationTime;
using internal::IsPlayableDuration;

constexpr float INF = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(SkeletonPlayback, LoopsAnActionFrameByFrame)
{
    // Duration 2 with frames of 0.5: the end of the period stays, the next frame starts over.
    const std::vector<float> expected = {0.5f, 1.0f, 1.5f, 2.0f, 0.5f, 1.0f, 1.5f, 2.0f, 0.5f};
    float time = 0.0f;
    for (float want : expected) {
        time = AdvanceAnimationTime(time, 0.5f, 2.0f);
        EXPECT_FLOAT_EQ(time, want);
    }
}

TEST(SkeletonPlayback, WrapsEveryTimeIntoThePeriodInOneStep)
{
    struct Case {
        float time, frame, duration, expected;
    };
    const Case cases[] = {
        {0.0f, 7.25f, 2.0f, 1.25f},    // a frame longer than several periods
        {1.0f, 1.0f, 2.0f, 2.0f},      // landing on the end stays there
        {0.0f, 6.0f, 2.0f, 2.0f},      // so does a whole number of periods
        {1e30f, 0.5f, 2.0f, 2.0f},     // far beyond: an even number of periods
        {-0.75f, 0.25f, 2.0f, 1.5f},   // a negative time from a state file wraps forward
        {-6.0f, 0.0f, 2.0f, 0.0f},
        {0.0f, 0.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float result = AdvanceAnimationTime(c.time, c.frame, c.duration);
        EXPECT_FLOAT_EQ(result, c.expected) << c.time << " + " << c.frame << " in " << c.duration;
        EXPECT_GE(result, 0.0f);
        EXPECT_LE(result, c.duration);
    }
}

TEST(SkeletonPlayback, ActionsWithoutAPeriodAndCorruptTimesEndAtZero)
{
    // These would count down forever with a loop that subtracts the duration.
    struct Case {
        float time, frame, duration, expected;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 0.0f},
        {1.0f, 0.5f, -2.0f, 0.0f},
        {1.0f, 0.5f, FLT_EPSILON / 2.0f, 0.0f},
        {1.0f, 0.5f, NaN, 0.0f},
        {1.0f, 0.5f, INF, 0.0f},
        {INF, 0.5f, 2.0f, 0.5f},
        {-INF, 0.5f, 2.0f, 0.5f},
        {NaN, 0.5f, 2.0f, 0.5f},
        {NaN, NaN, 2.0f, 0.0f},
        {1.0f, INF, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AdvanceAnimationTime(c.time, c.frame, c.duration), c.expected)
            << c.time << " + " << c.frame << " in " << c.duration;
    }
}

TEST(SkeletonPlayback, PlayableDurations)
{
    struct Case {
        float duration;
        bool playable;
    };
    const Case cases[] = {{FLT_EPSILON, true}, {2.0f, true},  {0.0f, false}, {FLT_EPSILON * 0.99f, false},
                          {-1.0f, false},      {INF, false},  {NaN, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlayableDuration(c.duration), c.playable) << c.duration;
    }
}

}  // namespace
}  // namespace nevo::modules
