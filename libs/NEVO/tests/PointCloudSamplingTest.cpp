/*
 * Checks how a large point cloud is thinned to a limited number of samples, and how a centre and
 * radius are worked out from them. SamplingStep turns a point count into a stride, and
 * SampleCloudExtent is given the points and their count. The tests compare its result with values
 * worked out by hand or recomputed in double precision, including clouds that are empty or hold
 * NaN or infinite points.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/PointCloudSampling.h"

namespace {

using nevo::modules::internal::SampleCloudExtent;
using nevo::modules::internal::SamplingStep;

TEST(PointCloudSampling, StepsKeepAboutAThousandSamples)
{
    struct Case {
        std::uint32_t count, step;
    };
    // The step is the count divided by 1000 in whole numbers, but at least 1, which also covers a
    // count of 0. Rounding down means 1999 points are all sampled, while 2000 points give 1000
    // samples.
    const Case cases[] = {{0, 1},    {1, 1},    {999, 1},  {1000, 1},       {1999, 1},
                          {2000, 2}, {2500, 2}, {3000, 3}, {1000000, 1000}, {4294967295u, 4294967}};
    for (const Case& c : cases) EXPECT_EQ(SamplingStep(c.count), c.step) << c.count;
}

// Point i lies at (i, 0, 0), so the samples and their mean are easy to predict.
std::vector<glm::vec3> Line(std::uint32_t count)
{
    std::vector<glm::vec3> points(count);
    for (std::uint32_t i = 0; i < count; ++i) points[i] = glm::vec3(static_cast<float>(i), 0, 0);
    return points;
}

TEST(PointCloudSampling, CentreAndRadiusComeFromTheSamplesOnly)
{
    struct Case {
        std::uint32_t count;
        std::uint32_t samples;
    };
    // 999 points: every point; 2500 points: 0, 2, ... 2498, 1250 samples; 3001 points: step 3, 1001 samples.
    const Case cases[] = {{1, 1}, {999, 999}, {2500, 1250}, {3001, 1001}};
    // Using every point would fail here. For 2500 points the sampled centre is 1249, not 1249.5;
    // for 3001 points both centres are 1500, but the sampled radius is about 866.9 instead of
    // 866.3.
    for (const Case& c : cases) {
        const std::vector<glm::vec3> points = Line(c.count);
        const std::uint32_t step = SamplingStep(c.count);
        double sum = 0.0;
        for (std::uint32_t k = 0; k < c.samples; ++k) sum += static_cast<double>(k) * step;
        const double mean = sum / c.samples;
        double squares = 0.0;
        for (std::uint32_t k = 0; k < c.samples; ++k) {
            const double d = static_cast<double>(k) * step - mean;
            squares += d * d;
        }
        const auto extent = SampleCloudExtent(points.data(), c.count);
        EXPECT_NEAR(extent.centre.x, mean, 1e-3) << c.count;
        EXPECT_EQ(extent.centre.y, 0.0f);
        EXPECT_NEAR(extent.radius, std::sqrt(squares / c.samples), 1e-3) << c.count;
    }
}

TEST(PointCloudSampling, RadiusIsTheRootMeanSquareDistance)
{
    // Four points at distance 1, 1, 3 and 3 from their centre (0, 0, 0): sqrt((1 + 1 + 9 + 9) / 4).
    const std::vector<glm::vec3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 3, 0}, {0, -3, 0}};
    const auto extent = SampleCloudExtent(points.data(), 4);
    EXPECT_EQ(extent.centre, glm::vec3(0.0f));
    // A plain mean of the distances would give 2 and the largest distance 3, so neither can pass
    // for the root mean square, about 2.236.
    EXPECT_FLOAT_EQ(extent.radius, std::sqrt(5.0f));
}

TEST(PointCloudSampling, NoPointsGiveTheOriginAndRadiusZero)
{
    // With a count of 0 the pointer may be null, and the result must not come from dividing by
    // zero samples.
    const auto extent = SampleCloudExtent(nullptr, 0);
    EXPECT_EQ(extent.centre, glm::vec3(0.0f));
    EXPECT_EQ(extent.radius, 0.0f);
}

// A broken point among the samples neither moves the centre nor turns the size into NaN.
TEST(PointCloudSampling, BrokenPointsAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        glm::vec3 centre;
        float radius;
    };
    // A point with one bad coordinate is dropped whole and no longer counts in the divisor: in the
    // first case dividing by 5 instead of 4 would give a radius of 2. With nothing finite left,
    // the result is the same as for no points.
    const Case cases[] = {
        {"one NaN among four", {{1, 0, 0}, {nan, 0, 0}, {-1, 0, 0}, {0, 3, 0}, {0, -3, 0}}, {0, 0, 0}, std::sqrt(5.0f)},
        {"an infinite point", {{2, 2, 2}, {0, -inf, 0}, {4, 2, 2}}, {3, 2, 2}, 1.0f},
        {"nothing finite", {{nan, nan, nan}, {inf, 0, 0}}, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        const auto extent = SampleCloudExtent(c.points.data(), static_cast<std::uint32_t>(c.points.size()));
        EXPECT_EQ(extent.centre, c.centre) << c.what;
        EXPECT_FLOAT_EQ(extent.radius, c.radius) << c.what;
    }
}

}  // namespace
