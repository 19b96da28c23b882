// The mesh module's arithmetic: the centre from every tenth vertex, the range of a float channel and the
// mapping of a channel onto a colour map with its range correction, on the mesh's own records.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/internal/MeshCenter.h"
#include "NEVO/modules/internal/ModuleSupport.h"
#include "ZOLT/src/ColorMap.h"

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

    // A broken sampled vertex is left out instead of turning the centre into NaN.
    std::vector<glm::vec3> broken = Positions(21);
    broken[10].y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(CenterOfEveryTenthVertex(broken.data(), 21), glm::vec3(10, 20, -1));  // (p0 + p20) / 2
    broken[0].x = std::numeric_limits<float>::infinity();
    broken[20].z = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(CenterOfEveryTenthVertex(broken.data(), 21), glm::vec3(0.0f));
}

// A cloud of one float property "values" holding the given values.
zolt::PointCloud FloatCloud(const std::vector<float>& values)
{
    zolt::PointCloud cloud;
    cloud.Resize(static_cast<std::uint32_t>(values.size()));
    cloud.AddProperty("values", zolt::DataType::Float);
    std::copy(values.begin(), values.end(), cloud.GetPropertyData<float>("values"));
    return cloud;
}

TEST(MeshChannelsTest, FloatChannelRangeStartsAtZeroAndWidensToEveryValue)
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
    };
    for (const Case& c : cases) {
        std::vector<MeshResource::DataRecord> records;
        std::vector<std::string> names;
        CopyFloatChannels(FloatCloud(c.values), records, names);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(names, std::vector<std::string>{"values"});
        EXPECT_EQ(records[0].min, c.min);
        EXPECT_EQ(records[0].max, c.max);
        EXPECT_EQ(records[0].values.size(), c.values.size());
    }
}

TEST(MeshChannelsTest, FloatMappingScalesFromTheMinimumAndTopsOutAtOne)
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
        std::vector<MeshResource::DataRecord> records;
        std::vector<std::string> names;
        CopyFloatChannels(FloatCloud(c.values), records, names);
        ASSERT_EQ(records.size(), 1u);
        const MeshResource::DataRecord& r = records[0];
        const std::vector<zolt::Color3f> colors =
            MapFloatChannel(r.values, r.min, r.max, c.rangeCorrection, static_cast<int>(zolt::ColorMap::GrayScale));
        ASSERT_EQ(colors.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const zolt::Color3f expected = zolt::MapValueToColor(c.mapped[i], zolt::ColorMap::GrayScale);
            EXPECT_NEAR(colors[i].r, expected.r, 1e-5f) << "value " << c.values[i];
            EXPECT_NEAR(colors[i].g, expected.g, 1e-5f) << "value " << c.values[i];
        }
    }
}

}  // namespace
}  // namespace nevo::modules::internal
