/*
 * Checks zolt::Octree by comparing its tree, its answers and their order with a plainly written
 * reference octree and with scans over all points. The reference builds nodes recursively from the
 * same kind of root cube and offers sphere, box and ray queries, a list of its cubes and a text of
 * the whole tree, so one string comparison covers every centre, size and point count. Small
 * hand-made inputs pin down the boundaries: points on faces and centre planes, zero extents, NaN
 * coordinates, coincident points and octrees without a root. Larger random clouds then run the
 * same queries through both trees. Because the order of results is compared too, a change to the
 * traversal order of either side makes these tests fail even where the same points are found.
 */
#include "ZOLT/src/Octree.h"

#include "Utils/tests/LocaleTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "SpatialIndexTestSupport.h"
#include "GEOM/GeometryFunctions.h"
#include "ZOLT/src/internal/SpatialBoxes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

namespace {

using index_test::Box;
using index_test::MakeCloud;

// Six decimals, as "%f" writes them. The decimal sign comes from the current C locale, so expected
// texts must be made before a test switches to another one.
std::string Fixed(float value)
{
    // The widest float needs 39 digits before the point; with a sign, the point, six decimals and
    // the terminator that is 48 characters, so nothing is cut off.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

// The octree in its plain form, a node owning its points and its eight children, with a list scanned for
// its minimum in the nearest-first searches: the flat octree's answers and their order are checked
// against it. It splits as deep as the flat one (the depth bound keeps coincident points finite).
struct ReferenceOctree {
    // Inner nodes keep the points of their whole subtree as well, so only nodes without children
    // may report points. A node has either no children or all eight, empty ones included, and
    // indices[i] is the input position of points[i].
    struct Node {
        glm::vec3 centre;
        float size;
        std::vector<glm::vec3> points;
        std::vector<std::uint32_t> indices;
        std::vector<std::unique_ptr<Node>> children;

        glm::vec3 Min() const { return centre - glm::vec3(size / 2.0f); }
        glm::vec3 Max() const { return centre + glm::vec3(size / 2.0f); }
        // Squared distance from p to the cube, 0 inside it, to be compared with a squared radius.
        // For the cube from 0 to 1 and p = (2, 0.5, 3) the axes give 1, 0 and 2, so the result is
        // 5.
        float Distance(const glm::vec3& p) const
        {
            const glm::vec3 lo = Min();
            const glm::vec3 hi = Max();
            if (Box(lo, hi).Contains(p)) {
                return 0.0f;
            }
            float sum = 0.0f;
            for (int a = 0; a < 3; ++a) {
                const float d = std::max({lo[a] - p[a], 0.0f, p[a] - hi[a]});
                sum += d * d;
            }
            return sum;
        }
    };
    std::unique_ptr<Node> root;

    // One smallest and one largest value are taken over all three axes together, which makes the
    // root a cube whatever the shape of the cloud.
    explicit ReferenceOctree(const std::vector<glm::vec3>& positions)
    {
        float max_extent = std::numeric_limits<float>::lowest();
        float min_extent = FLT_MAX;
        for (const glm::vec3& p : positions) {
            for (int a = 0; a < 3; ++a) {
                // The running extent has to be the first argument: std::max and std::min return it
                // when the comparison is false. A NaN coordinate is thereby passed over, and of
                // two zeros with different signs the earlier one stays.
                max_extent = std::max(max_extent, p[a]);
                min_extent = std::min(min_extent, p[a]);
            }
        }
        std::vector<std::uint32_t> indices(positions.size());
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<std::uint32_t>(i);
        }
        const float c = (min_extent + max_extent) / 2.0f;
        root = Build(max_extent - min_extent, glm::vec3(c), positions, indices, 0);
    }

    // Splits a node holding 64 points or more until the depth bound is reached; 63 points stay a
    // leaf. Points are handed down in input order, so the indices within each leaf ascend, which
    // the order of the query results rests on.
    static std::unique_ptr<Node> Build(float size, glm::vec3 centre, std::vector<glm::vec3> points,
                                       std::vector<std::uint32_t> indices, unsigned depth)
    {
        // The parameters are moved from here, so the loops below have to read the points and
        // indices from the node.
        auto node = std::make_unique<Node>(Node{centre, size, std::move(points), std::move(indices), {}});
        if (node->points.size() >= 64 && depth < zolt::Octree::MAX_DEPTH) {
            for (unsigned k = 0; k < 8; ++k) {
                std::vector<glm::vec3> child_points;
                std::vector<std::uint32_t> child_indices;
                for (std::size_t i = 0; i < node->points.size(); ++i) {
                    const glm::vec3& p = node->points[i];
                    // Bits 0, 1 and 2 of k choose the upper half in x, y and z: child 5 is upper
                    // in x and z and lower in y. A coordinate equal to the centre counts as upper,
                    // and a NaN, failing the comparison, as lower, so each point lands in exactly
                    // one child.
                    if ((p.x >= centre.x) == bool(k & 1) && (p.y >= centre.y) == bool(k & 2) &&
                        (p.z >= centre.z) == bool(k & 4)) {
                        child_points.push_back(p);
                        child_indices.push_back(node->indices[i]);
                    }
                }
                // A child's centre lies a quarter of the parent's size away on each axis: a cube
                // of size 2 around 1 gets children of size 1 around 0.5 and 1.5.
                const float q = size / 4.0f;
                const glm::vec3 offset((k & 1) ? q : -q, (k & 2) ? q : -q, (k & 4) ? q : -q);
                node->children.push_back(Build(size / 2.0f, centre + offset, child_points, child_indices, depth + 1));
            }
        }
        return node;
    }

    // Calls visit with the nearest waiting node until the list is empty or visit returns false.
    // The visitor adds the children it wants to the list itself, so pruning is left to each query.
    template <typename Visit>
    static void NearestFirst(const Node* root, const glm::vec3& from, Visit visit)
    {
        std::vector<std::pair<float, const Node*>> list{{root->Distance(from), root}};
        while (!list.empty()) {
            auto best = list.begin();
            for (auto it = list.begin(); it != list.end(); ++it) {
                // The strict comparison lets the node added earliest win among equal distances,
                // which is common as every cube containing the start has distance 0. With <= the
                // order of the results would change.
                if (it->first < best->first) {
                    best = it;
                }
            }
            // The node is read out before the erase, which invalidates the iterator; the visitor
            // may then grow the list freely.
            const Node* node = best->second;
            list.erase(best);
            if (!visit(node, list)) {
                return;
            }
        }
    }

    // Results come leaf by leaf, the leaf nearest the centre first, and by ascending index within
    // a leaf.
    std::vector<std::uint32_t> Find(const glm::vec3& centre, float radius) const
    {
        std::vector<std::uint32_t> found;
        const float r2 = radius * radius;
        if (root->Distance(centre) > r2) {
            return found;
        }
        NearestFirst(root.get(), centre, [&](const Node* node, auto& list) {
            if (node->children.empty()) {
                for (std::size_t i = 0; i < node->points.size(); ++i) {
                    const glm::vec3 d = node->points[i] - centre;
                    if (glm::dot(d, d) < r2) {
                        found.push_back(node->indices[i]);
                    }
                }
            }
            for (const auto& child : node->children) {
                // A cube that merely touches the sphere is left out, since a point has to lie
                // strictly within the radius to count. With radius 0 no child passes at all.
                if (child->Distance(centre) < r2) {
                    list.emplace_back(child->Distance(centre), child.get());
                }
            }
            return true;
        });
        return found;
    }

    // Walks depth first with a stack, so the child pushed last is taken first: leaves report from
    // child 7 down to child 0. Box faces are closed, and cubes that only touch the box are still
    // entered.
    std::vector<std::uint32_t> Find(const Box& box) const
    {
        std::vector<std::uint32_t> found;
        std::vector<const Node*> stack{root.get()};
        while (!stack.empty()) {
            const Node* node = stack.back();
            stack.pop_back();
            const glm::vec3 lo = node->Min();
            const glm::vec3 hi = node->Max();
            if (!(box.min.x <= hi.x && box.max.x >= lo.x && box.min.y <= hi.y && box.max.y >= lo.y &&
                  box.min.z <= hi.z && box.max.z >= lo.z)) {
                continue;
            }
            // The children test belongs to the loop condition because inner nodes hold their
            // subtree's points too; without it a point would be reported once for every level
            // above it.
            for (std::size_t i = 0; node->children.empty() && i < node->points.size(); ++i) {
                if (index_test::InBox(box, node->points[i])) {
                    found.push_back(node->indices[i]);
                }
            }
            for (const auto& child : node->children) {
                stack.push_back(child.get());
            }
        }
        return found;
    }

    // Intersects the parameter ranges in which the line lies between each pair of faces. The line
    // counts in both directions, so a box behind the origin is met as well.
    static bool LineMeets(const geom::Ray<3>& ray, const glm::vec3& lo, const glm::vec3& hi)
    {
        float t1[3];
        float t2[3];
        for (int a = 0; a < 3; ++a) {
            // A zero direction component divides into infinities, or into NaN when the origin lies
            // exactly in that face's plane. For x = 1, direction x = 0 and a cube from 0 to 1 this
            // gives -infinity and NaN.
            t1[a] = (lo[a] - ray.origin[a]) / ray.direction[a];
            t2[a] = (hi[a] - ray.origin[a]) / ray.direction[a];
            if (t1[a] > t2[a]) {
                std::swap(t1[a], t2[a]);
            }
        }
        // All rejections are written as "greater than" tests, which are false for NaN, so a line
        // lying in a face is not rejected by that axis. Turning them into "less or equal"
        // acceptances would lose such lines.
        if (t1[0] > t2[1] || t1[1] > t2[0]) {
            return false;
        }
        const float start = t1[1] > t1[0] ? t1[1] : t1[0];
        const float end = t2[1] < t2[0] ? t2[1] : t2[0];
        return !(start > t2[2] || t1[2] > end);
    }

    // Returns the index of a picked point, or -1. The search ends at the first leaf, by distance
    // from the origin, that has a hit, so the pick is the smallest t within that leaf and not
    // necessarily along the whole ray. The direction must have unit length for t to be a distance.
    int Pick(const geom::Ray<3>& ray) const
    {
        int answer = -1;
        NearestFirst(root.get(), ray.origin, [&](const Node* node, auto& list) {
            // Cubes are tested when they are taken from the list, not when they are added. As the
            // line test also accepts cubes behind the origin, points there are turned away only by
            // the sign of t in the leaf.
            if (!Box(node->Min(), node->Max()).Contains(ray.origin) && !LineMeets(ray, node->Min(), node->Max())) {
                return true;
            }
            if (node->children.empty()) {
                float best_t = 0.0f;
                for (std::size_t i = 0; i < node->points.size(); ++i) {
                    const glm::vec3 l = node->points[i] - ray.origin;
                    const float t = glm::dot(l, ray.direction);
                    // By Pythagoras, |l|² - t² is the squared distance of the point from the line.
                    // The tolerance grows with the distance from the origin and so forms a cone:
                    // 10 units away the squared limit is 0.001, about 0.03 to the side.
                    const bool hit = t >= 0.0f && !(glm::dot(l, l) - t * t > 1e-5f * glm::dot(l, l));
                    // Requiring t > 0 leaves out a point at the ray's own origin. Of points with
                    // equal t the first one stays, which is the one with the lowest index.
                    if (t > 0.0f && hit && (answer < 0 || t < best_t)) {
                        answer = static_cast<int>(node->indices[i]);
                        best_t = t;
                    }
                }
                return answer < 0;
            }
            for (const auto& child : node->children) {
                list.emplace_back(child->Distance(ray.origin), child.get());
            }
            return true;
        });
        return answer;
    }

    // Lists a node before its children and the children from 0 to 7, the order GetNodeCubes is
    // compared in.
    static void Cubes(const Node* node, std::vector<Box>& out)
    {
        out.emplace_back(node->Min(), node->Max());
        for (const auto& child : node->children) {
            Cubes(child.get(), out);
        }
    }

    // Writes the whole subtree recursively in the format of Octree::ToString; the count given for
    // an inner node covers all points beneath it.
    static std::string Text(const Node* node)
    {
        std::string text = "OctreeNode[center: x=" + Fixed(node->centre.x) + ", y=" + Fixed(node->centre.y) +
                           ", z=" + Fixed(node->centre.z) + ", size: " + Fixed(node->size) +
                           ", points: " + std::to_string(node->points.size()) + ", children= (";
        for (const auto& child : node->children) {
            text += Text(child.get());
        }
        return text + ")]";
    }
};

// Compares in order and without a tolerance: both trees have to reach the same rounded floats, not
// merely close ones.
bool SameBoxes(const std::vector<Box>& a, const std::vector<Box>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].min != b[i].min || a[i].max != b[i].max) {
            return false;
        }
    }
    return true;
}

// The expected text of a node without children, put together from given values so that small cases
// need no reference tree.
std::string LeafText(glm::vec3 centre, float size, std::size_t points)
{
    return "OctreeNode[center: x=" + Fixed(centre.x) + ", y=" + Fixed(centre.y) + ", z=" + Fixed(centre.z) +
           ", size: " + Fixed(size) + ", points: " + std::to_string(points) + ", children= ()]";
}

// The single point's own coordinates span the cube: smallest 1, largest 3, hence centre 2 and size
// 2.
TEST(Octree, FewPointsMakeOneLeaf)
{
    const zolt::Octree octree(std::vector<glm::vec3>{{1, 2, 3}});
    EXPECT_EQ(octree.GetNodeCount(), 1u);
    ASSERT_EQ(octree.GetNodeCubes().size(), 1u);
    EXPECT_EQ(octree.ToString(), LeafText({2, 2, 2}, 2, 1));
}

// Over both points and all axes the smallest coordinate is -4 and the largest -1, which gives size
// 3 around -2.5.
TEST(Octree, RootCubeSpansTheSmallestAndLargestCoordinate)
{
    const zolt::Octree octree(std::vector<glm::vec3>{{-1, -2, -3}, {-2, -1, -4}});
    const std::vector<Box> cubes = octree.GetNodeCubes();
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(cubes[0].min, glm::vec3(-4));
    EXPECT_EQ(cubes[0].max, glm::vec3(-1));
    EXPECT_EQ(octree.ToString(), LeafText(glm::vec3(-2.5f), 3, 2));
}

TEST(Octree, AZeroExtentTakesTheSignOfTheFirstZero)
{
    // The centre is half the sum of both extents. Two minus zeros add up to minus zero, which
    // prints with its sign, while any plus zero among them makes the sum plus zero.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        const char* centre;
    };
    const Case cases[] = {
        {"minus zero first", {{-0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, "x=-0.000000"},
        {"plus zero first", {{0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f}}, "x=0.000000"},
        // The first x that counts comes after the first zero.
        {"first zero behind a NaN", {{nan, -0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, "x=-0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zolt::Octree octree(c.points);
        // The match has to start right behind the opening words, so it is the root's centre that
        // is compared and not a later number.
        EXPECT_EQ(octree.ToString().find(c.centre), std::string("OctreeNode[center: ").size());
        EXPECT_EQ(octree.ToString(), ReferenceOctree::Text(ReferenceOctree(c.points).root.get()));
    }
}

// The texts are the same under a host locale that writes decimal commas; the expected ones are written
// by "%f" in the "C" locale before it is set, up to the widest float.
TEST(Octree, TextIgnoresTheHostLocale)
{
    struct Case {
        glm::vec3 low;
        glm::vec3 high;
        std::string expected;
    };
    const Case cases[] = {
        {{1.25f, -2.5f, 0}, {3, 0, 0}, LeafText({0.25f, 0.25f, 0.25f}, 5.5f, 2)},
        {{-FLT_MAX / 2, 0, 0}, {FLT_MAX / 2, 0, 0}, LeafText(glm::vec3(0), FLT_MAX, 2)},
    };
    // Makes sure the expected texts were really written with a decimal point; otherwise the
    // comparison under the comma locale would prove nothing.
    ASSERT_NE(cases[0].expected.find("size: 5.500000"), std::string::npos);
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    for (const Case& c : cases) {
        const zolt::Octree octree(std::vector<glm::vec3>{c.low, c.high});
        EXPECT_EQ(octree.ToString(), c.expected);
    }
}

TEST(Octree, SixtyFourPointsSplitTheRootAndACentrePointGoesToChildSeven)
{
    std::vector<glm::vec3> points(62, glm::vec3(0.5f));
    points.push_back({0, 0, 0});
    points.push_back({2, 2, 2});
    points.push_back({1, 1, 1});  // exactly the root's centre
    const zolt::Octree octree(points);
    EXPECT_EQ(octree.GetNodeCount(), 9u);

    std::string expected = "OctreeNode[center: x=1.000000, y=1.000000, z=1.000000, size: 2.000000, points: 65, children= (";
    for (unsigned k = 0; k < 8; ++k) {
        const glm::vec3 centre((k & 1) ? 1.5f : 0.5f, (k & 2) ? 1.5f : 0.5f, (k & 4) ? 1.5f : 0.5f);
        expected += LeafText(centre, 1, k == 0 ? 63 : k == 7 ? 2 : 0);
    }
    expected += ")]";
    EXPECT_EQ(octree.ToString(), expected);

    const std::vector<Box> cubes = octree.GetNodeCubes();
    ASSERT_EQ(cubes.size(), 9u);
    // Entry 0 is the root, so child k stands at k + 1.
    EXPECT_EQ(cubes[1].min, glm::vec3(0));
    EXPECT_EQ(cubes[8].max, glm::vec3(2));
}

// Built from an empty list the octree still has one node, unlike a default-constructed one, and no
// query may report anything from it.
TEST(Octree, EmptyInputMakesAnEmptyRoot)
{
    const zolt::Octree octree{std::vector<glm::vec3>{}};
    EXPECT_EQ(octree.GetNodeCount(), 1u);
    EXPECT_FALSE(octree.HasPointIn(glm::vec3(0), 1e30f));
    EXPECT_TRUE(octree.Find(glm::vec3(0), 1e30f).empty());
    EXPECT_FALSE(octree.HasPointIn(Box(glm::vec3(-1e30f), glm::vec3(1e30f))));
    EXPECT_TRUE(octree.Find(Box(glm::vec3(-1e30f), glm::vec3(1e30f))).empty());
    EXPECT_EQ(octree.GetIntersectedPoint({glm::vec3(0), glm::vec3(0, 0, 1)}), -1);
}

TEST(Octree, PointsOnTheCentrePlanesOfDeepNodesGoToTheUpperSide)
{
    // A root whose extents make every centre below it a rounded float, and points lying exactly on the
    // centre planes of nodes down to depth 7: they must be sorted against exactly the centres the nodes
    // get, as the reference octree does.
    const float low = -0.7312f;
    // Both extents are put in as points, so the root gets exactly the centre and size that the
    // loop below starts from.
    const float high = 1.9137f;
    std::vector<glm::vec3> points{glm::vec3(low), glm::vec3(high)};
    std::mt19937 random(23);
    std::uniform_int_distribution<int> octant(0, 7);
    std::uniform_int_distribution<int> depth_of(1, 7);
    std::uniform_real_distribution<float> anywhere(low, high);
    for (int i = 0; i < 20000; ++i) {
        float size = high - low;
        glm::vec3 centre((low + high) / 2.0f);
        // Follows a random path down with the same operations in the same order as
        // ReferenceOctree::Build. Computing the centre in another way could round differently and
        // move the point off the plane it is meant to lie on.
        for (int depth = depth_of(random); depth > 0; --depth) {
            const int k = octant(random);
            const float quarter = size / 4.0f;
            centre += glm::vec3((k & 1) ? quarter : -quarter, (k & 2) ? quarter : -quarter, (k & 4) ? quarter : -quarter);
            size /= 2.0f;
        }
        glm::vec3 p(anywhere(random), anywhere(random), anywhere(random));
        // One axis, changing with i, is put on a centre plane while the others stay random; every
        // fourth point is the node's centre itself and lies on all three planes.
        p[i % 3] = centre[i % 3];
        points.push_back(i % 4 == 0 ? centre : p);
    }
    const zolt::Octree octree(points);
    const ReferenceOctree reference(points);
    EXPECT_EQ(octree.ToString(), ReferenceOctree::Text(reference.root.get()));
    for (int q = 0; q < 100; ++q) {
        const glm::vec3 centre = points[(q * 331) % points.size()];
        ASSERT_EQ(octree.Find(centre, 0.01f), reference.Find(centre, 0.01f));
    }
}

// Without a root there are no nodes and no cubes, and every query has to answer "nothing" instead
// of reading a node.
TEST(Octree, DefaultOctreeHasNoRoot)
{
    const zolt::Octree octree;
    EXPECT_EQ(octree.GetNodeCount(), 0u);
    EXPECT_TRUE(octree.GetNodeCubes().empty());
    EXPECT_EQ(octree.ToString(), "Empty Octree");
    EXPECT_FALSE(octree.HasPointIn(glm::vec3(0), 1.0f));
    EXPECT_TRUE(octree.Find(Box(glm::vec3(-1), glm::vec3(1))).empty());
    EXPECT_EQ(octree.GetIntersectedPoint({glm::vec3(0), glm::vec3(0, 0, 1)}), -1);
}

TEST(Octree, SphereQueriesCountOnlyPointsStrictlyWithinTheRadius)
{
    struct Case {
        const char* name;
        glm::vec3 centre;
        float radius;
        bool found;
    };
    std::mt19937 random(11);
    // 200 points spread over -1 ... 1 and one probe point at (0.3, 0, 0): several levels of leaves.
    std::vector<glm::vec3> points = index_test::UniformPositions(200, random);
    // A position between -1 and 1 ends up between -0.9 and -0.7. That crowds these points into one
    // corner, away from the probe, which then falls into another leaf.
    for (glm::vec3& p : points) {
        p *= 0.1f;
        p += glm::vec3(-0.8f);
    }
    points.push_back({0.3f, 0, 0});
    points.push_back({1, 1, 1});
    // The probe is added after 200 points, so its index is 200.
    const std::uint32_t probe = 200;
    const zolt::Octree octree(points);
    ASSERT_GT(octree.GetNodeCount(), 1u);
    // The probe is at distance 1.0, 0.999, 2.5 and 0 from the four centres. The first and last
    // equal their radius and must not count.
    const Case cases[] = {
        {"exactly at the radius", {-0.7f, 0, 0}, 1.0f, false},
        {"just inside", {-0.699f, 0, 0}, 1.0f, true},
        {"far away in another leaf", {2.8f, 0, 0}, 3.0f, true},
        {"zero radius on the point", {0.3f, 0, 0}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> found = octree.Find(c.centre, c.radius);
        // Counting, rather than searching, also catches a probe that is reported twice.
        EXPECT_EQ(std::count(found.begin(), found.end(), probe) == 1, c.found);
        EXPECT_EQ(index_test::Sorted(found), index_test::BruteForceInSphere(points, c.centre, c.radius));
    }
    // The same boundary again on a tree that is a single leaf, this time through HasPointIn.
    const zolt::Octree lone(std::vector<glm::vec3>{{0.3f, 0, 0}});
    EXPECT_FALSE(lone.HasPointIn(glm::vec3(-0.7f, 0, 0), 1.0f));
    EXPECT_TRUE(lone.HasPointIn(glm::vec3(-0.699f, 0, 0), 1.0f));
}

TEST(Octree, BoxTouchingAPointOnItsFaceFindsIt)
{
    const zolt::Octree octree(std::vector<glm::vec3>{{1, 1, 1}, {3, 3, 3}});
    // The point (1, 1, 1) lies in the plane of the face x = 1; moving that face to 1.001 loses it.
    const Box face({1, 0, 0}, {2, 2, 2});
    EXPECT_EQ(octree.Find(face), (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(octree.HasPointIn(face));
    EXPECT_FALSE(octree.HasPointIn(Box({1.001f, 0, 0}, {2, 2, 2})));
}

TEST(Octree, RayPicksWithinAConeOrTheGivenTolerance)
{
    const zolt::Octree octree(std::vector<glm::vec3>{{10, 0.001f, 0}, {-5, 0, 0}});
    const geom::Ray<3> forward{{0, 0, 0}, {1, 0, 0}};
    const geom::Ray<3> backward{{0, 0, 0}, {-1, 0, 0}};
    const geom::Ray<3> aside{{0, 0, 0}, {0, 1, 0}};
    // Squared hit radius 1e-5 * 100 = 0.001 against a squared miss distance of 0.000001.
    EXPECT_EQ(octree.GetIntersectedPoint(forward), 0);
    EXPECT_EQ(octree.GetIntersectedPoint(backward), 1);
    // The origin is inside the root cube, so nothing is pruned here: the points themselves are
    // refused, each lying far to the side of the ray.
    EXPECT_EQ(octree.GetIntersectedPoint(aside), -1);
    // Passed at 0.01: a squared miss distance of 1e-4, inside the default 1e-3; a given tolerance is
    // taken as the squared hit radius.
    const zolt::Octree aside_point(std::vector<glm::vec3>{{10, 0.01f, 0}});
    EXPECT_EQ(aside_point.GetIntersectedPoint(forward), 0);
    EXPECT_EQ(aside_point.GetIntersectedPoint(forward, 1e-5f), -1);
    EXPECT_EQ(aside_point.GetIntersectedPoint(forward, 2e-4f), 0);
    const zolt::Octree behind(std::vector<glm::vec3>{{-5, 0, 0}});
    // The point lies exactly on the line but at t = -5, behind the origin.
    EXPECT_EQ(behind.GetIntersectedPoint(forward), -1);
}

// The octree prunes with a test of the whole line against each cube, zero direction components dividing
// into infinities; geom's line-box test looks ahead of the origin only and replaces near-zero
// components by +1e-5. Both agree on ordinary rays and split on the boundaries listed here, which is why
// the octree keeps its own test.
TEST(Octree, LineBoxTestAgainstGeomsOnEdgeRays)
{
    const glm::vec3 lo(0), hi(1);
    const float diagonal = std::sqrt(0.5f);
    struct Case {
        const char* ray;
        glm::vec3 origin;
        glm::vec3 direction;
        bool octree;
        bool geom;
    };
    // The last two rows differ only in where the tiny drift leads. At x = 1 with direction 1e-7
    // the x range is -1e7 to 0 while z is entered at t = 1, so the ranges do not overlap and the
    // octree's test says no. In the final row geom's test turns -1e-7 into +1e-5, which leads into
    // the box instead of out of it.
    const Case cases[] = {
        {"through the middle", {0.5f, 0.5f, -1}, {0, 0, 1}, true, true},
        {"origin inside", {0.5f, 0.5f, 0.5f}, {diagonal, diagonal, 0}, true, true},
        {"parallel outside", {2, 0.5f, -1}, {0, 0, 1}, false, false},
        {"touching a corner", {-1, 1, 0.5f}, {diagonal, -diagonal, 0}, true, true},
        {"along an edge of the lower faces", {0, 0, -1}, {0, 0, 1}, true, true},
        {"in the lower x face", {0, 0.5f, -1}, {0, 0, 1}, true, true},
        {"box behind the origin", {0.5f, 0.5f, 5}, {0, 0, 1}, true, false},
        {"in the upper x face", {1, 0.5f, -1}, {0, 0, 1}, true, false},
        {"along an edge of the upper faces", {1, 1, -1}, {0, 0, 1}, true, false},
        {"tiny x drifting out of the upper face", {1, 0.5f, -1}, {1e-7f, 0, 1}, false, false},
        {"tiny x drifting out of the lower face", {0, 0.5f, -1}, {-1e-7f, 0, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ray);
        EXPECT_EQ(zolt::internal::LineMeetsBox({c.origin, c.direction}, lo, hi), c.octree);
        geom::Line<3> line;  // the constructor would normalise
        line.point = c.origin;
        line.direction = c.direction;
        EXPECT_EQ(geom::GetIntersection(line, Box(lo, hi)), c.geom);
    }
}

// Rays lying in the planes of the root's faces find the points on them, on either face.
TEST(Octree, RaysAlongTheFacesOfTheRootFindTheirPoints)
{
    const zolt::Octree octree(std::vector<glm::vec3>{{0, 0, 0}, {1, 0.5f, 0.5f}, {1, 1, 1}, {0, 0.5f, 0.25f}});
    struct Case {
        geom::Ray<3> ray;
        int point;
    };
    // In the last case the line runs through point 1, but from z = 2 upwards, so t is -1.5 and
    // nothing is picked.
    const Case cases[] = {
        {{{1, 0.5f, -1}, {0, 0, 1}}, 1},
        {{{1, 1, -1}, {0, 0, 1}}, 2},
        {{{0, 0.5f, -1}, {0, 0, 1}}, 3},
        {{{0, 0, 2}, {0, 0, -1}}, 0},
        {{{1, 0.5f, 2}, {0, 0, 1}}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(octree.GetIntersectedPoint(c.ray), c.point) << c.ray.origin.x << " " << c.ray.origin.y;
    }
}

TEST(Octree, IncludeNumbersTheNewPointsAfterTheOld)
{
    // Starts without a root, so the first Include has to create the tree and the second has to
    // rebuild it for a larger extent.
    zolt::Octree octree;
    octree.Include(*MakeCloud({{0, 0, 0}, {1, 1, 1}}));
    octree.Include(*MakeCloud({{5, 5, 5}, {6, 6, 6}}));
    EXPECT_EQ(octree.Find(Box({4, 4, 4}, {7, 7, 7})), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(octree.Find(Box({-1, -1, -1}, {2, 2, 2})), (std::vector<std::uint32_t>{0, 1}));

    // A rebuild over many points keeps every old index on its old position.
    std::mt19937 random(5);
    const std::vector<glm::vec3> first = index_test::UniformPositions(500, random);
    const std::vector<glm::vec3> second = index_test::UniformPositions(300, random);
    zolt::Octree grown(first);
    const auto cloud = MakeCloud(second);
    grown.Include(std::vector<const zolt::PointCloud*>{cloud.get()});
    // Old points first, then the new ones: growing an octree must give the same tree and order as
    // building it from this joined list at once.
    std::vector<glm::vec3> all = first;
    all.insert(all.end(), second.begin(), second.end());
    const ReferenceOctree reference(all);
    EXPECT_EQ(grown.ToString(), ReferenceOctree::Text(reference.root.get()));
    for (int q = 0; q < 50; ++q) {
        const Box box = index_test::RandomBox(random, 0.8f);
        ASSERT_EQ(grown.Find(box), reference.Find(box));
    }
}

TEST(Octree, CoincidentPointsStopSplittingAtTheDepthBound)
{
    for (const std::size_t count : {64u, 100u, 5000u}) {
        SCOPED_TRACE(count);
        std::vector<glm::vec3> points(count, glm::vec3(0.25f, -3, 7));
        points.push_back({9, 9, 9});
        const zolt::Octree octree(points);
        // The coincident points all go to the same child at every level, so each of the MAX_DEPTH
        // levels adds eight nodes to the root. The point at 9 leaves them at the first split.
        EXPECT_EQ(octree.GetNodeCount(), 1u + 8u * zolt::Octree::MAX_DEPTH);

        std::vector<std::uint32_t> all(count);
        // All of them share one leaf that keeps the input order, so the expected indices simply
        // count up from 0.
        std::iota(all.begin(), all.end(), 0u);
        EXPECT_EQ(octree.Find(glm::vec3(0.25f, -3, 7), 0.5f), all);
        // A box without extent still finds the points at its position, because its faces are
        // closed.
        EXPECT_EQ(octree.Find(Box(glm::vec3(0.25f, -3, 7), glm::vec3(0.25f, -3, 7))), all);
        // Every coincident point is hit at the same t, and the lowest index has to win.
        EXPECT_EQ(octree.GetIntersectedPoint({{0.25f, -3, 0}, {0, 0, 1}}), 0);
    }
    // Only one position at all: the root has size 0.
    const zolt::Octree single(std::vector<glm::vec3>(70, glm::vec3(1)));
    EXPECT_EQ(single.GetNodeCount(), 1u + 8u * zolt::Octree::MAX_DEPTH);
    // Even where every cube has shrunk to a single position the points must remain reachable
    // through the distance test.
    EXPECT_TRUE(single.HasPointIn(glm::vec3(1), 0.1f));
}

TEST(Octree, CopyAssignmentDuplicatesTheTree)
{
    std::mt19937 random(9);
    const std::vector<glm::vec3> points = index_test::UniformPositions(400, random);
    auto original = std::make_unique<zolt::Octree>(points);
    zolt::Octree copy;
    copy = *original;
    const zolt::Octree& same = copy;
    copy = same;  // self-assignment keeps the tree
    // Taken before the original grows, so the later comparison also shows that the Include did not
    // reach into the copy.
    const std::string text = original->ToString();
    original->Include(*MakeCloud({{3, 3, 3}}));
    original.reset();  // the copy's nodes must outlive the original's
    EXPECT_EQ(copy.ToString(), text);
    EXPECT_EQ(index_test::Sorted(copy.Find(glm::vec3(0), 0.5f)), index_test::BruteForceInSphere(points, glm::vec3(0), 0.5f));

    zolt::Octree taken;
    taken = std::move(copy);
    EXPECT_EQ(taken.ToString(), text);
    EXPECT_EQ(copy.GetNodeCount(), 0u);  // NOLINT: the source is left without a root
    EXPECT_EQ(copy.ToString(), "Empty Octree");
}

TEST(Octree, CloudsOfEveryKindAnswerLikeTheReferenceOctreeAndABruteForceScan)
{
    enum class Kind { Uniform, Clustered, Scan };
    struct Case {
        const char* name;
        Kind kind;
        std::size_t count;  // the side of the camera for a scan
        float max_edge;
        float max_radius;
    };
    // Large clouds are sorted several levels down per pass, at the root and again below it.
    const Case cases[] = {
        {"few points", Kind::Uniform, 40, 1.0f, 1.0f},
        {"uniform, small queries", Kind::Uniform, 3000, 0.2f, 0.15f},
        {"uniform, large queries", Kind::Uniform, 3000, 1.5f, 1.2f},
        {"clustered, small queries", Kind::Clustered, 4000, 0.1f, 0.05f},
        {"clustered, large queries", Kind::Clustered, 4000, 2.0f, 1.0f},
        {"large uniform", Kind::Uniform, 60000, 0.3f, 0.1f},
        {"large clustered", Kind::Clustered, 60000, 0.1f, 0.03f},
        {"range scan, small queries", Kind::Scan, 220, 0.1f, 0.03f},
        {"range scan, large queries", Kind::Scan, 220, 1.5f, 0.5f},
    };
    std::mt19937 random(424242);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec3> points =
            c.kind == Kind::Scan        ? index_test::ScanPositions(static_cast<int>(c.count), random)
            : c.kind == Kind::Clustered ? index_test::ClusteredPositions(c.count, random)
                                        : index_test::UniformPositions(c.count, random);
        const zolt::Octree octree(*MakeCloud(points));
        const ReferenceOctree reference(points);

        // The structure is compared before the queries, so a wrongly built tree shows up here as
        // well as in the answers it gives.
        std::vector<Box> reference_cubes;
        ReferenceOctree::Cubes(reference.root.get(), reference_cubes);
        EXPECT_TRUE(SameBoxes(octree.GetNodeCubes(), reference_cubes));
        EXPECT_EQ(octree.GetNodeCount(), reference_cubes.size());
        EXPECT_EQ(octree.ToString(), ReferenceOctree::Text(reference.root.get()));

        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int q = 0; q < 150; ++q) {
            const Box box = index_test::RandomBox(random, c.max_edge);
            const std::vector<std::uint32_t> in_box = octree.Find(box);
            // The reference checks the order of the indices; the scan over all points on the next
            // line checks the set, and does not depend on any tree being right.
            ASSERT_EQ(in_box, reference.Find(box));
            ASSERT_EQ(index_test::Sorted(in_box), index_test::BruteForceInBox(points, box));
            ASSERT_EQ(octree.HasPointIn(box), !in_box.empty());

            // Centres near the points, so that spheres hold some of them.
            const glm::vec3 centre = points[(q * 7919) % points.size()] + (box.min - glm::vec3(0.0f)) * 0.05f;
            const float radius = unit(random) * c.max_radius;
            const std::vector<std::uint32_t> in_sphere = octree.Find(centre, radius);
            ASSERT_EQ(in_sphere, reference.Find(centre, radius));
            ASSERT_EQ(index_test::Sorted(in_sphere), index_test::BruteForceInSphere(points, centre, radius));
            ASSERT_EQ(octree.HasPointIn(centre, radius), !in_sphere.empty());

            // Rays from outside towards a point, and rays in random directions.
            const glm::vec3 origin(unit(random) * 4 - 2, unit(random) * 4 - 2, 3.0f);
            const glm::vec3 target = points[(q * 7) % points.size()];
            const geom::Ray<3> aimed{origin, glm::normalize(target - origin)};
            const int picked = octree.GetIntersectedPoint(aimed);
            ASSERT_EQ(picked, reference.Pick(aimed));
            // The ray is aimed at a point of the cloud, so something must be hit, though another
            // point near the ray may be picked in place of the target.
            ASSERT_GE(picked, 0);
            const geom::Ray<3> wild{origin, glm::normalize(box.max - origin)};
            ASSERT_EQ(octree.GetIntersectedPoint(wild), reference.Pick(wild));
        }
    }
}

TEST(Octree, PointsWithNaNKeepTheirIndicesButAreNeverFound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(17);
    std::vector<glm::vec3> points = index_test::UniformPositions(6000, random);  // sorted several levels per pass
    // Every fifth point, 1200 of 6000, gets a NaN in an axis that changes with i, so each axis is
    // affected.
    for (std::size_t i = 0; i < points.size(); i += 5) {
        points[i][i % 3] = nan;
    }
    zolt::Octree octree(points);
    octree.Include(*MakeCloud({{5, 5, 5}}));
    // The added point has index 6000: points with a NaN are never found but still take up their
    // numbers.
    EXPECT_EQ(octree.Find(Box(glm::vec3(4), glm::vec3(6))), (std::vector<std::uint32_t>{6000}));
    for (int q = 0; q < 50; ++q) {
        const Box box = index_test::RandomBox(random, 1.5f);
        // The scanned list does not contain the point added at (5, 5, 5), so the two sides agree
        // only as long as the queries stay clear of it.
        ASSERT_EQ(index_test::Sorted(octree.Find(box)), index_test::BruteForceInBox(points, box));
        const glm::vec3 centre = box.GetCenter();
        ASSERT_EQ(index_test::Sorted(octree.Find(centre, 0.6f)), index_test::BruteForceInSphere(points, centre, 0.6f));
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite box holds every point without a NaN: 4800 of the first cloud and the added one.
    EXPECT_EQ(octree.Find(Box(glm::vec3(-inf), glm::vec3(inf))).size(), 6000u - 1200u + 1u);
}

// Provides Logs(), the messages captured while a test runs.
class OctreeInput : public utils::testing::LogCaptureTest {};

TEST_F(OctreeInput, NullCloudsAreReportedAndSkipped)
{
    zolt::Octree octree;
    const auto cloud = MakeCloud({{1, 1, 1}});
    octree.Include(std::vector<const zolt::PointCloud*>{nullptr, cloud.get()});
    // The null cloud comes first in the list and takes no index, so the real cloud's point is
    // number 0.
    EXPECT_EQ(octree.Find(Box(glm::vec3(0), glm::vec3(2))), (std::vector<std::uint32_t>{0}));
    ASSERT_EQ(Logs().size(), 1u);
    EXPECT_EQ(Logs()[0].caller, "zolt::Octree::Include");
    EXPECT_EQ(Logs()[0].message, "A null point cloud was given; it is skipped.");
}

} // namespace
