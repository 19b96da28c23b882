/*
 * Checks zolt::KdTree, which answers box queries over the positions of one or more point clouds
 * with point indices or a plain yes or no. Small hand-made clouds pin down the exact order of the
 * answers, while larger generated ones are compared with a brute-force scan and, where order
 * matters, with a simple pointer-based tree that is built and searched here. The index queries go
 * through one helper, which hands the tree a vector that already holds values. The last tests
 * cover moved trees, a null result, NaN coordinates and clouds that have to be skipped with a
 * logged error.
 */
#include "ZOLT/src/KdTree.h"

#include "Utils/tests/LogTestSupport.h"
#include "SpatialIndexTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using index_test::Box;
using index_test::MakeCloud;

// The tree as a chain of owned nodes built by sorting every sublist: the plain form of the algorithm,
// against which the flat tree's answers and their order are checked.
struct ReferenceKdTree {
    // One point that splits its sublist on axis. Points sorted before it are in lower and those
    // after it in upper, so a point with an equal coordinate may be on either side.
    struct Node {
        glm::vec3 position;
        std::uint32_t index;
        int axis;
        std::unique_ptr<Node> lower;
        std::unique_ptr<Node> upper;
    };
    std::unique_ptr<Node> root;

    explicit ReferenceKdTree(const std::vector<glm::vec3>& positions)
    {
        // Each position carries its input index along, because sorting would otherwise lose the
        // number that a query has to return.
        std::vector<std::pair<std::uint32_t, glm::vec3>> list;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            list.emplace_back(static_cast<std::uint32_t>(i), positions[i]);
        }
        root = Build(list, 0);
    }

    // Takes the list by value, so each call sorts its own copy. The axis cycles through x, y and z
    // by depth, and an empty sublist ends the recursion.
    static std::unique_ptr<Node> Build(std::vector<std::pair<std::uint32_t, glm::vec3>> list, int axis)
    {
        if (list.empty()) {
            return nullptr;
        }
        // std::sort leaves the order of equal keys open, so ties on an axis may give another
        // median and thus another result order.
        std::sort(list.begin(), list.end(), [axis](const auto& a, const auto& b) { return a.second[axis] < b.second[axis]; });
        // Three points give m = 1, with one point on each side. Two also give m = 1, which leaves
        // upper empty.
        const std::size_t m = list.size() / 2;
        auto node = std::make_unique<Node>(Node{list[m].second, list[m].first, axis, nullptr, nullptr});
        node->lower = Build({list.begin(), list.begin() + static_cast<std::ptrdiff_t>(m)}, (axis + 1) % 3);
        node->upper = Build({list.begin() + static_cast<std::ptrdiff_t>(m) + 1, list.end()}, (axis + 1) % 3);
        return node;
    }

    // Appends a node before its subtrees, and lower before upper. This order is part of what the
    // flat tree is compared on.
    static void Query(const Node* node, const Box& box, std::vector<std::uint32_t>& out)
    {
        if (node == nullptr) {
            return;
        }
        const float c = node->position[node->axis];
        // Everything in upper is at or beyond c on this axis, so only lower can still reach the
        // box. The comparison is strict because a point on the face belongs to the box, and its
        // equals may be on both sides.
        if (c > box.max[node->axis]) {
            Query(node->lower.get(), box, out);
            return;
        }
        if (box.min[node->axis] > c) {
            Query(node->upper.get(), box, out);
            return;
        }
        // Passing the two tests above settles only the split axis; the other two coordinates are
        // still unchecked.
        if (index_test::InBox(box, node->position)) {
            out.push_back(node->index);
        }
        Query(node->lower.get(), box, out);
        Query(node->upper.get(), box, out);
    }

    std::vector<std::uint32_t> Query(const Box& box) const
    {
        std::vector<std::uint32_t> out;
        Query(root.get(), box, out);
        return out;
    }
};

// Runs the index query on a vector that is not empty, so a tree that appended to its result would
// fail every comparison made through this helper.
std::vector<std::uint32_t> PointsIn(const zolt::KdTree& tree, const Box& box)
{
    std::vector<std::uint32_t> result{99, 98};  // stale content must go
    tree.GetPointsInRange(box, &result);
    return result;
}

TEST(KdTree, SmallCloudsGiveDepthFirstResultsWithBoundsIncluded)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        Box box;
        std::vector<std::uint32_t> expected;
    };
    // Sorted on x, the median is index 1, with 0 below and 2 above it. A box around all three
    // therefore gives 1, 0, 2.
    const std::vector<glm::vec3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"middle point only", line, Box({0.5f, -1, -1}, {1.5f, 1, 1}), {1}},
        // The root (index 1) comes before its upper subtree; both faces of the box count.
        {"root then upper on the faces", line, Box({1, 0, 0}, {2, 0, 0}), {1, 2}},
        {"root then lower then upper", line, Box({-1, -1, -1}, {3, 1, 1}), {1, 0, 2}},
        {"empty cloud, box around the origin", {}, Box({-1, -1, -1}, {1, 1, 1}), {}},
        {"single point on a box corner", {{1, 2, 3}}, Box({1, 2, 3}, {4, 4, 4}), {0}},
        {"infinite box", line, Box({-inf, -inf, -inf}, {inf, inf, inf}), {1, 0, 2}},
        {"just outside", line, Box({2.0001f, -1, -1}, {3, 1, 1}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps no pointer to the cloud after this statement, so the queries below must
        // not need the caller to hold it.
        const zolt::KdTree tree(*MakeCloud(c.points));
        EXPECT_EQ(PointsIn(tree, c.box), c.expected);
        EXPECT_EQ(tree.IsPointInRange(c.box), !c.expected.empty());
    }
}

TEST(KdTree, InvertedBoxContainsNothing)
{
    // The root is (1, 1, 1), whose x lies inside the box's x range. Splitting on x therefore does
    // not rule it out; the y bounds have to.
    const zolt::KdTree tree(*MakeCloud({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}));
    Box box;
    box.min = {-5, 5, -5};  // min above max on y
    box.max = {5, -5, 5};
    EXPECT_FALSE(tree.IsPointInRange(box));
    EXPECT_TRUE(PointsIn(tree, box).empty());
}

TEST(KdTree, DefaultTreeFindsNothing)
{
    const zolt::KdTree tree;
    const Box everything({-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f});
    EXPECT_FALSE(tree.IsPointInRange(everything));
    EXPECT_TRUE(PointsIn(tree, everything).empty());
}

// Indices run on across the clouds: three points in the first make the second one's points 3 and
// 4.
TEST(KdTree, SecondCloudContinuesTheNumbering)
{
    const auto first = MakeCloud({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const auto second = MakeCloud({{10, 0, 0}, {11, 0, 0}});
    const zolt::KdTree tree({first.get(), second.get()});
    // Sorted because only the set of indices matters here, not the shape of the tree.
    EXPECT_EQ(index_test::Sorted(PointsIn(tree, Box({9, -1, -1}, {12, 1, 1}))), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(PointsIn(tree, Box({10.5f, -1, -1}, {12, 1, 1})), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(index_test::Sorted(PointsIn(tree, Box({-1, -1, -1}, {2, 1, 1}))), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(KdTree, InitializeAgainReplacesTheTree)
{
    zolt::KdTree tree(*MakeCloud({{0, 0, 0}, {1, 0, 0}}));
    tree.Initialize(*MakeCloud({{5, 5, 5}}));
    EXPECT_TRUE(PointsIn(tree, Box({-1, -1, -1}, {2, 1, 1})).empty());
    // The new point is index 0, so numbering starts over and does not continue after the two old
    // points.
    EXPECT_EQ(PointsIn(tree, Box({4, 4, 4}, {6, 6, 6})), (std::vector<std::uint32_t>{0}));
}

TEST(KdTree, EqualCoordinatesOnEitherSideOfASplitAreAllFound)
{
    struct Case {
        const char* name;
        std::function<glm::vec3(int, std::mt19937&)> point;
    };
    // The first case's lambda captures this by reference, so it has to be declared before the
    // table and outlive it.
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const Case cases[] = {
        // Every x is 0.5 or 1, so sorting on x meets long runs of equal keys.
        {"two x values", [&](int i, std::mt19937& r) { return glm::vec3(i % 3 == 0 ? 0.5f : 1.0f, coordinate(r), coordinate(r)); }},
        {"one position", [](int, std::mt19937&) { return glm::vec3(0.5f, 0.5f, 0.5f); }},
        // Rows of a scanner grid arrive sorted on y and x.
        {"sorted grid", [](int i, std::mt19937&) { return glm::vec3((i % 50) / 25.0f - 1, (i / 50) / 25.0f - 1, 0.5f); }},
        {"reversed grid", [](int i, std::mt19937&) { return glm::vec3(1 - (i % 50) / 25.0f, 1 - (i / 50) / 25.0f, 1); }},
    };
    // A fixed seed makes a failure repeatable. All cases draw from the one generator, so extra
    // draws in one case change the boxes of those after it.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec3> points;
        // 2500 points fill the grids exactly: 50 columns by 50 rows.
        for (int i = 0; i < 2500; ++i) {
            points.push_back(c.point(i, random));
        }
        const zolt::KdTree tree(*MakeCloud(points));
        // Some of these boxes have no thickness on x and lie right on the repeated values. The
        // last is the single position (0.5, 0.5, 0.5), which must return all 2500 points of the
        // "one position" case.
        std::vector<Box> boxes = {Box({1, -1, -1}, {1, 1, 1}), Box({0.5f, -1, -1}, {0.5f, 0, 1}),
                                  Box({0, -0.2f, -1}, {2, 0.2f, 1}), Box(glm::vec3(0.5f), glm::vec3(0.5f))};
        for (int q = 0; q < 50; ++q) {
            boxes.push_back(index_test::RandomBox(random, 1.0f));
        }
        for (const Box& box : boxes) {
            ASSERT_EQ(index_test::Sorted(PointsIn(tree, box)), index_test::BruteForceInBox(points, box));
        }
    }
}

TEST(KdTree, RandomCloudsAnswerLikeTheReferenceTreeAndABruteForceScan)
{
    struct Case {
        const char* name;
        std::size_t count;
        bool clustered;
        float max_edge;
    };
    // With 1023 points the median leaves 511 on each side, then 255, and so on evenly down to
    // single points. With 2000 the sides differ: 1000 below and 999 above.
    const Case cases[] = {
        {"tiny uniform, large boxes", 5, false, 2.5f},     {"uniform, small boxes", 2000, false, 0.2f},
        {"uniform, large boxes", 2000, false, 1.5f},       {"clustered, small boxes", 3001, true, 0.1f},
        {"clustered, large boxes", 3001, true, 2.0f},      {"odd size, medium boxes", 1023, false, 0.6f},
    };
    std::mt19937 random(20261213);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec3> points =
            c.clustered ? index_test::ClusteredPositions(c.count, random) : index_test::UniformPositions(c.count, random);
        const zolt::KdTree tree(*MakeCloud(points));
        const ReferenceKdTree reference(points);
        for (int q = 0; q < 200; ++q) {
            const Box box = index_test::RandomBox(random, c.max_edge);
            const std::vector<std::uint32_t> found = PointsIn(tree, box);
            // Compared unsorted, so the depth-first order must match as well as the set.
            ASSERT_EQ(found, reference.Query(box));
            // The scan uses no tree, so it also catches a mistake that both trees might share.
            ASSERT_EQ(index_test::Sorted(found), index_test::BruteForceInBox(points, box));
            ASSERT_EQ(tree.IsPointInRange(box), !found.empty());
        }
    }
}

// Covers move construction and then move assignment onto a default tree. The order 1, 0, 2 shows
// that the structure came along with the points.
TEST(KdTree, MovedTreeKeepsItsPoints)
{
    zolt::KdTree source(*MakeCloud({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    zolt::KdTree moved(std::move(source));
    zolt::KdTree assigned;
    assigned = std::move(moved);
    EXPECT_EQ(PointsIn(assigned, Box({-1, -1, -1}, {3, 1, 1})), (std::vector<std::uint32_t>{1, 0, 2}));
}

// There is nothing to compare: the test passes if the call returns.
TEST(KdTree, NullResultIsIgnored)
{
    const zolt::KdTree tree(*MakeCloud({{0, 0, 0}}));
    tree.GetPointsInRange(Box({-1, -1, -1}, {1, 1, 1}), nullptr);
}

TEST(KdTree, PointsWithNaNAreNeverFoundAndDoNotDisturbTheOthers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(3);
    std::vector<glm::vec3> points = index_test::UniformPositions(500, random);
    // Every seventh point gets one NaN, and the coordinate changes in turn: point 0 in x, 7 in y,
    // 14 in z, 21 in x again.
    for (std::size_t i = 0; i < points.size(); i += 7) {
        points[i][i % 3] = nan;
    }
    const zolt::KdTree tree(*MakeCloud(points));
    for (int q = 0; q < 100; ++q) {
        const Box box = index_test::RandomBox(random, 1.5f);
        // NaN breaks the strict ordering that std::sort needs, so the reference tree's Build could
        // not be used on these points. The scan takes its place.
        ASSERT_EQ(index_test::Sorted(PointsIn(tree, box)), index_test::BruteForceInBox(points, box));
    }
}

class KdTreeInput : public utils::testing::LogCaptureTest {};

TEST_F(KdTreeInput, NullCloudsAndCloudsWithoutPositionsAreReportedAndSkipped)
{
    const auto first = MakeCloud({{0, 0, 0}, {1, 0, 0}});
    const auto broken = MakeCloud({{5, 5, 5}});
    // The cloud still counts one point after this, as the expected message shows; only the
    // positions are gone.
    broken->RemoveProperty("positions");
    const auto last = MakeCloud({{2, 0, 0}});
    const zolt::KdTree tree({first.get(), nullptr, broken.get(), last.get()});

    // Skipped clouds use up no indices, so the last cloud's point is 2. The box also covers (5, 5,
    // 5), where the broken cloud's point was.
    EXPECT_EQ(index_test::Sorted(PointsIn(tree, Box({-1, -1, -1}, {6, 6, 6}))), (std::vector<std::uint32_t>{0, 1, 2}));
    // Stops the test on a wrong count, since the entries are read by position below.
    ASSERT_EQ(Logs().size(), 2u);
    for (const auto& logged : Logs()) {
        EXPECT_EQ(logged.type, utils::LogEntry::Error);
        EXPECT_EQ(logged.caller, "zolt::KdTree::Initialize");
    }
    EXPECT_EQ(Logs()[0].message, "A null point cloud was given; it is skipped.");
    EXPECT_EQ(Logs()[1].message, "A point cloud with 1 points has no positions; it is skipped.");
}

} // namespace
