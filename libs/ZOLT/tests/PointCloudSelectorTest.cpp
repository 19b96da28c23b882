/*
 * Checks how a selector turns rays, plain indices and index-plus-radius queries into a set of
 * selected point indices. Most tests build it over the ten-point row from Row(), where a point's
 * index equals its x coordinate, so RayAt(3) aims at point 3. Picking and radius searches go
 * through an octree built from the cloud, while plain indices go straight into the selection. The
 * later tests replace, copy, move or empty the selector and then pick again, which shows whether
 * its octree and its hold on the cloud are still right.
 */
#include "ZOLT/src/PointCloudSelector.h"

#include "SpatialIndexTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using index_test::MakeCloud;

// Points on the x axis at 0, 1, ..., 9, seen from (x, 0, -10) looking along +z.
std::shared_ptr<zolt::PointCloud> Row()
{
    std::vector<glm::vec3> points;
    for (int i = 0; i < 10; ++i) {
        points.push_back({static_cast<float>(i), 0, 0});
    }
    return MakeCloud(points);
}

// A whole x from 0 to 9 sends the ray straight through a point of the row. At 4.5 it passes half a
// unit from both neighbours, which the tests count as a miss.
geom::Ray<3> RayAt(float x)
{
    return {{x, 0, -10}, {0, 0, 1}};
}

// Builds the expected set by a call because the assertion macros would split a bare braced list at
// its commas.
std::set<int> Set(std::initializer_list<int> values)
{
    return std::set<int>(values);
}

TEST(PointCloudSelector, PickingAddsAndRemovesTheHitPoint)
{
    zolt::PointCloudSelector selector(Row());
    EXPECT_EQ(selector.SelectPoint(RayAt(3)), 3);
    EXPECT_EQ(selector.SelectPoint(RayAt(3)), 3);
    EXPECT_EQ(selector.SelectPoint(RayAt(7)), 7);
    EXPECT_EQ(selector.SelectPoint(RayAt(4.5f)), -1);  // misses: the selection stays
    EXPECT_EQ(selector.GetSelectedPoints(), Set({3, 7}));
    EXPECT_EQ(selector.CountSelected(), 2u);

    EXPECT_EQ(selector.DeselectPoint(RayAt(3)), 3);
    EXPECT_EQ(selector.DeselectPoint(RayAt(4.5f)), -1);
    EXPECT_EQ(selector.GetSelectedPoints(), Set({7}));
}

TEST(PointCloudSelector, IndicesAreTakenWithoutTestingThem)
{
    zolt::PointCloudSelector selector(Row());
    selector.SelectPoint(8);
    // No point has this index, yet it is stored, so an index in the selection is no proof that the
    // cloud has such a point.
    selector.SelectPoint(-5);
    selector.SelectPoint(2);
    selector.SelectPoint(2);
    EXPECT_EQ(selector.GetSelectedPoints(), Set({-5, 2, 8}));
    EXPECT_EQ(selector.CountSelected(), 3u);
    selector.DeselectPoint(-5);
    selector.DeselectPoint(4);  // not selected: nothing happens
    EXPECT_EQ(selector.GetSelectedPoints(), Set({2, 8}));
    selector.DeselectAllPoints();
    EXPECT_EQ(selector.CountSelected(), 0u);
}

TEST(PointCloudSelector, RadiusOperationsTakePointsStrictlyWithin)
{
    struct Case {
        const char* name;
        int index;
        float radius;
        std::set<int> expected;
    };
    // Neighbours lie exactly 1 apart, so radius 1 around point 4 leaves out 3 and 5, while 1.001
    // takes them in. With radius 0 even the centre fails, as its distance 0 is not less than 0.
    const Case cases[] = {
        {"zero radius selects nothing, not even the point", 4, 0.0f, {}},
        {"small radius selects the point", 4, 0.1f, {4}},
        {"radius 1 leaves the neighbours out", 4, 1.0f, {4}},
        {"radius just over 1", 4, 1.001f, {3, 4, 5}},
        {"first point", 0, 2.5f, {0, 1, 2}},
        {"index past the end", 10, 100.0f, {}},
        {"negative index", -1, 100.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::PointCloudSelector selector(Row());
        selector.SelectPointsAround(c.index, c.radius);
        EXPECT_EQ(selector.GetSelectedPoints(), c.expected);

        // Selecting all ten first makes the removal countable: radius 1.001 around point 4 takes
        // out three and leaves 7, and an index outside the cloud leaves all 10.
        for (int i = 0; i < 10; ++i) {
            selector.SelectPoint(i);
        }
        selector.DeselectPointsAround(c.index, c.radius);
        EXPECT_EQ(selector.CountSelected(), 10u - c.expected.size());
    }
}

TEST(PointCloudSelector, RadiusSelectionMatchesABruteForceScan)
{
    std::mt19937 random(31);
    const std::vector<glm::vec3> points = index_test::ClusteredPositions(3000, random);
    zolt::PointCloudSelector selector(MakeCloud(points));
    for (const int index : {0, 17, 1234, 2999}) {
        // A radius selection adds to what is already selected, so the points of the previous round
        // have to go first.
        selector.DeselectAllPoints();
        selector.SelectPointsAround(index, 0.03f);
        const std::vector<std::uint32_t> expected = index_test::BruteForceInSphere(points, points[index], 0.03f);
        EXPECT_EQ(selector.GetSelectedPoints(), std::set<int>(expected.begin(), expected.end()));
    }
}

TEST(PointCloudSelector, RadiusCentreComesFromTheCloudButPointsFromTheOctree)
{
    const auto cloud = Row();
    zolt::PointCloudSelector selector(cloud);
    cloud->GetPositions()[0] = {9, 0, 0};  // moved after the octree was built
    selector.SelectPointsAround(0, 0.5f);
    // The centre is read from the cloud as (9, 0, 0), but the octree still has point 0 at x = 0,
    // so the search around x = 9 finds point 9 alone.
    EXPECT_EQ(selector.GetSelectedPoints(), Set({9}));
    EXPECT_EQ(selector.SelectPoint(RayAt(0)), 0);  // picking still sees the old position
}

TEST(PointCloudSelector, InitializeForgetsTheOldCloudAndSelection)
{
    zolt::PointCloudSelector selector(Row());
    selector.SelectPoint(RayAt(2));
    selector.Initialize(MakeCloud({{100, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(selector.CountSelected(), 0u);
    EXPECT_EQ(selector.SelectPoint(RayAt(5)), -1);
    // In the new cloud the point at x = 2 has index 1. Getting 2 here would mean that the old
    // octree was still in use.
    EXPECT_EQ(selector.SelectPoint(RayAt(2)), 1);
}

TEST(PointCloudSelector, WithoutACloudNothingIsPickedOrFound)
{
    zolt::PointCloudSelector without;
    zolt::PointCloudSelector with_null(nullptr);
    zolt::PointCloudSelector with_empty(MakeCloud({}));
    zolt::PointCloudSelector reset(Row());
    reset.Initialize(nullptr);
    for (zolt::PointCloudSelector* selector : {&without, &with_null, &with_empty, &reset}) {
        EXPECT_EQ(selector->SelectPoint(RayAt(0)), -1);
        EXPECT_EQ(selector->DeselectPoint(RayAt(0)), -1);
        selector->SelectPointsAround(0, 100.0f);
        selector->DeselectPointsAround(0, 100.0f);
        EXPECT_EQ(selector->CountSelected(), 0u);
    }
}

TEST(PointCloudSelector, CopiesOwnTheirOctreeAndShareTheCloud)
{
    const auto cloud = Row();
    auto original = std::make_unique<zolt::PointCloudSelector>(cloud);
    original->SelectPoint(RayAt(1));

    zolt::PointCloudSelector copied(*original);
    // Starts with a cloud of its own, so the assignment has to replace an existing octree and
    // release that cloud.
    zolt::PointCloudSelector assigned(MakeCloud({{50, 0, 0}}));
    assigned = *original;
    original->Initialize(MakeCloud({{0, 5, 0}}));
    original.reset();  // neither copy may lose its nodes with the original

    for (zolt::PointCloudSelector* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->GetSelectedPoints(), Set({1}));
        EXPECT_EQ(copy->SelectPoint(RayAt(6)), 6);
        copy->SelectPointsAround(2, 1.5f);
        // Point 1 was copied, 6 was picked just now, and radius 1.5 around point 2 adds 2 and 3
        // and meets 1 again.
        EXPECT_EQ(copy->GetSelectedPoints(), Set({1, 2, 3, 6}));
    }
    // The three owners are the local variable, copied and assigned; the original gave up its share
    // when it was initialised with another cloud.
    EXPECT_EQ(cloud.use_count(), 3);

    zolt::PointCloudSelector moved(std::move(copied));
    EXPECT_EQ(moved.SelectPoint(RayAt(9)), 9);
    EXPECT_EQ(copied.SelectPoint(RayAt(9)), -1);  // NOLINT: the source is left without an octree
    zolt::PointCloudSelector move_assigned;
    move_assigned = std::move(assigned);
    EXPECT_EQ(move_assigned.GetSelectedPoints(), Set({1, 2, 3, 6}));
    EXPECT_EQ(assigned.SelectPoint(RayAt(9)), -1);  // NOLINT
}

} // namespace
