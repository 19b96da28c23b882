// The mesh module's arithmetic: the centre from every tenth vertex, the range of a float channel and the
// mapping of a channel onto a colour map with its range correction.

#include <cmath>
#include <limits>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "NEVO/modules/internal/MeshChannels.h"

namespace nevo::modules::internal {
namespace {

std::vector<glm::vec3> Positions(std::uint32_t count)
{
    std::vector<glm::vec3> positions;
    for (std::uint32_t i = 0; i < count; ++i) {
        positions.emplace_back(static_cast<float>(i), 2.0f * static_cast<float>(i), -1.0f);
    }
    return positions;
}

TEST(MeshChannelsTest, CentreAveragesEveryTenthVertex)
{
    struct Case {
        std::uint32_t count;
        glm::vec3 centre;
    };
    const Case cases[] = {
        {1, {0, 0, -1}},
        {3, {0, 0, -1}},        // vertex 0 only
        {10, {0, 0, -1}},
        {11, {5, 10, -1}},      // (p0 + p10) / 2
        {25, {10, 20, -1}},     // (p0 + p10 + p20) / 3
        {30, {10, 20, -1}},
        {31, {15, 30, -1}},
    };
    for (const Case& c : cases) {
        const std::vector<glm::vec3> positions = Positions(c.count);
        EXPECT_EQ(CenterOfEveryTenthVertex(positions.data(), c.count), c.centre) << c.count;
    }
    EXPECT_EQ(CenterOfEveryTenthVertex(nullptr, 0), glm::vec3(0.0f));
}

TEST(MeshChannelsTest, RangeStartsAtZeroAndWidensToEveryValue)
{
    struct Case {
        std::vector<float> values;
        float min;
        float max;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{2, 4, 6}, 0, 6},
        {{-3, -1, -7}, -7, 0},
        {{-2, 5}, -2, 5},
        {{0, 0, 0}, 0, 0},
        {{nan, 3}, 0, 3},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const MeshResource::DataRecord record =
            MakeDataRecord(c.values.data(), static_cast<std::uint32_t>(c.values.size()));
        EXPECT_EQ(record.min, c.min);
        EXPECT_EQ(record.max, c.max);
        ASSERT_EQ(record.values.size(), c.values.size());
    }
}

TEST(MeshChannelsTest, MappingScalesFromTheMinimumAndTopsOutAtOne)
{
    struct Case {
        std::vector<float> values;
        float rangeCorrection;
        std::vector<float> mapped;
    };
    const Case cases[] = {
        {{2, 4, 6}, 1.0f, {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {{2, 4, 6}, 2.0f, {2.0f / 3.0f, 1.0f, 1.0f}},     // the upper half gets the top colour
        {{-2, 0, 2}, 1.0f, {0.0f, 0.5f, 1.0f}},
        {{0, 0, 0}, 1.0f, {1.0f, 1.0f, 1.0f}},            // no extent: everything maps to 1
        {{1, 5}, 4.0f, {0.8f, 1.0f}},                      // range 0..5 shrunk to 0..1.25
    };
    for (const Case& c : cases) {
        const MeshResource::DataRecord record =
            MakeDataRecord(c.values.data(), static_cast<std::uint32_t>(c.values.size()));
        const auto mapping = MakeRangeMapping(record, c.rangeCorrection);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_FLOAT_EQ(mapping(c.values[i]), c.mapped[i]) << "value " << c.values[i];
        }
    }
}

}  // namespace
}  // namespace nevo::modules::internal
