#include "ZOLT/src/AabbHierarchy.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include <omp.h>

#include "GEOM/GeometryFunctions.h"
#include "Utils/Log.h"

namespace zolt {

namespace {

using Box = geom::TAabb<3, float>;

// Lists shorter than this are split on the calling thread: opening a parallel region costs more than
// building such a subtree.
constexpr std::size_t PARALLEL_MINIMUM = 16384;

// Total order on centroid coordinates: numbers ascending, then NaN; equal keys by triangle index. Sorting
// with plain `<` is undefined for NaN coordinates and may run past the range.
inline bool KeyBefore(float key_a, std::uint32_t index_a, float key_b, std::uint32_t index_b)
{
    const bool nan_a = std::isnan(key_a);
    const bool nan_b = std::isnan(key_b);
    if (nan_a != nan_b) {
        return nan_b;
    }
    if (!nan_a && key_a != key_b) {
        return key_a < key_b;
    }
    return index_a < index_b;
}

struct Keyed {
    float key;
    std::uint32_t index;

    bool operator<(const Keyed& other) const { return KeyBefore(key, index, other.key, other.index); }
};

// The smallest and the largest vertex coordinate per axis, NaN vertices ignored: "some vertex <= s" is
// then low <= s and "some vertex > s" is high > s, as with a vertex-by-vertex test.
void VertexRange(const geom::Triangle3& triangle, glm::vec3& low, glm::vec3& high)
{
    const glm::vec3* v = triangle.vertices;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::fmin(std::fmin(v[0][axis], v[1][axis]), v[2][axis]);
        high[axis] = std::fmax(std::fmax(v[0][axis], v[1][axis]), v[2][axis]);
    }
}

} // namespace

// Builds the tree into flat arrays. Per triangle (by its index in the caller's vector after the root
// sort) it keeps the centroid and the vertex range, so a split never touches the triangles themselves.
struct AabbHierarchy::Builder {
    // Nodes and leaf entries of one subtree, with indices relative to its own arrays.
    struct Subtree {
        std::vector<Node> nodes;
        std::vector<std::uint32_t> leaf_items;
    };

    std::vector<glm::vec3> centroids;
    std::vector<glm::vec3> lows;
    std::vector<glm::vec3> highs;

    explicit Builder(const std::vector<geom::Triangle3>& triangles)
        : centroids(triangles.size()), lows(triangles.size()), highs(triangles.size())
    {
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            centroids[i] = triangles[i].GetCentroid();
            VertexRange(triangles[i], lows[i], highs[i]);
        }
    }

    static bool IsLeaf(std::size_t count, std::uint8_t depth, std::uint8_t retry)
    {
        return count <= LEAF_LIMIT || retry >= RETRY_LIMIT || depth >= DEPTH_LIMIT;
    }

    void Build(std::vector<std::uint32_t> items, const Box& box, std::uint8_t depth, std::uint8_t retry,
               Subtree& out) const
    {
        if (IsLeaf(items.size(), depth, retry)) {
            AddLeaf(items, box, depth, out);
            return;
        }

        const int axis = depth % 3;
        const std::size_t n = items.size();
        const float split = SplitValue(items, axis);

        glm::vec3 lower_max = box.max;
        lower_max[axis] = split;
        glm::vec3 upper_min = box.min;
        upper_min[axis] = split;
        const Box lower_box(box.min, lower_max);
        const Box upper_box(upper_min, box.max);

        std::vector<std::uint32_t> lower;
        std::vector<std::uint32_t> upper;
        lower.reserve(n);
        upper.reserve(n);
        for (const std::uint32_t item : items) {
            if (lows[item][axis] <= split) {
                lower.push_back(item);
            }
            if (highs[item][axis] > split) {
                upper.push_back(item);
            }
        }
        std::vector<std::uint32_t>().swap(items);
        lower.shrink_to_fit();
        upper.shrink_to_fit();

        const std::uint8_t child_depth = static_cast<std::uint8_t>(depth + 1);
        const std::uint8_t lower_retry = lower.size() < n ? 0 : static_cast<std::uint8_t>(retry + 1);
        const std::uint8_t upper_retry = upper.size() < n ? 0 : static_cast<std::uint8_t>(retry + 1);

        const std::size_t self = out.nodes.size();
        out.nodes.push_back(Node{box, 0, Node::INNER});

        const bool parallel = n >= PARALLEL_MINIMUM && omp_get_active_level() < omp_get_max_active_levels();
        if (!parallel) {
            Build(std::move(lower), lower_box, child_depth, lower_retry, out);
            out.nodes[self].first_or_upper = static_cast<std::uint32_t>(out.nodes.size());
            Build(std::move(upper), upper_box, child_depth, upper_retry, out);
            return;
        }

        // Each section writes only its own subtree and reads lists that no longer change.
        Subtree lower_tree;
        Subtree upper_tree;
#pragma omp parallel sections num_threads(2)
        {
#pragma omp section
            Build(std::move(lower), lower_box, child_depth, lower_retry, lower_tree);
#pragma omp section
            Build(std::move(upper), upper_box, child_depth, upper_retry, upper_tree);
        }
        Append(lower_tree, out);
        out.nodes[self].first_or_upper = static_cast<std::uint32_t>(out.nodes.size());
        Append(upper_tree, out);
    }

private:
    // The centroid coordinate on the axis of the element at n / 2 in ascending order.
    float SplitValue(const std::vector<std::uint32_t>& items, int axis) const
    {
        std::vector<Keyed> keyed(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            keyed[i] = Keyed{centroids[items[i]][axis], items[i]};
        }
        const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(keyed.size() / 2);
        std::nth_element(keyed.begin(), middle, keyed.end());
        return middle->key;
    }

    // A leaf keeps its triangles in the order its parent sorted them in (by the parent's axis); the root
    // leaf keeps the caller's order.
    void AddLeaf(std::vector<std::uint32_t>& items, const Box& box, std::uint8_t depth, Subtree& out) const
    {
        if (depth > 0) {
            const int axis = (depth - 1) % 3;
            std::sort(items.begin(), items.end(), [&](std::uint32_t a, std::uint32_t b) {
                return KeyBefore(centroids[a][axis], a, centroids[b][axis], b);
            });
        }
        out.nodes.push_back(Node{box, static_cast<std::uint32_t>(out.leaf_items.size()),
                                 static_cast<std::uint32_t>(items.size())});
        out.leaf_items.insert(out.leaf_items.end(), items.begin(), items.end());
    }

    static void Append(const Subtree& part, Subtree& out)
    {
        const auto node_base = static_cast<std::uint32_t>(out.nodes.size());
        const auto item_base = static_cast<std::uint32_t>(out.leaf_items.size());
        out.nodes.reserve(out.nodes.size() + part.nodes.size());
        for (Node node : part.nodes) {
            node.first_or_upper += node.count == Node::INNER ? node_base : item_base;
            out.nodes.push_back(node);
        }
        out.leaf_items.insert(out.leaf_items.end(), part.leaf_items.begin(), part.leaf_items.end());
    }
};

AabbHierarchy::AabbHierarchy(std::vector<geom::Triangle3>& triangles, const geom::TAabb<3, float>& box)
{
    const std::size_t n = triangles.size();
    if (!Builder::IsLeaf(n, 0, 0)) {
        // The root sorts the caller's list by centroid x.
        std::vector<Keyed> keyed(n);
        for (std::size_t i = 0; i < n; ++i) {
            keyed[i] = Keyed{triangles[i].GetCentroid().x, static_cast<std::uint32_t>(i)};
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<geom::Triangle3> sorted(n);
        for (std::size_t i = 0; i < n; ++i) {
            sorted[i] = triangles[keyed[i].index];
        }
        triangles.swap(sorted);
    }

    Builder::Subtree tree;
    {
        const Builder builder(triangles);
        std::vector<std::uint32_t> items(n);
        std::iota(items.begin(), items.end(), 0u);
        builder.Build(std::move(items), box, 0, 0, tree);
    }

    nodes_ = std::move(tree.nodes);
    triangles_.resize(tree.leaf_items.size());
    for (std::size_t i = 0; i < tree.leaf_items.size(); ++i) {
        const geom::Triangle3& triangle = triangles[tree.leaf_items[i]];
        triangles_[i] = LeafTriangle{triangle.GetNormal(), triangle};
    }
}

AabbHierarchy::AabbHierarchy(AabbHierarchy&& other) noexcept = default;
AabbHierarchy& AabbHierarchy::operator=(AabbHierarchy&& other) noexcept = default;
AabbHierarchy::~AabbHierarchy() = default;

void AabbHierarchy::GetIntersections(const geom::Line<3>& line, std::vector<glm::vec3>* hits) const
{
    if (hits == nullptr) {
        ulog::Fail("No vector for the intersection points was given.", "zolt::AabbHierarchy::GetIntersections");
        return;
    }
    if (nodes_.empty()) {
        return;
    }

    // Upper children waiting while the lower subtree is walked: at most one per level.
    std::uint32_t pending[DEPTH_LIMIT + 1];
    std::size_t pending_count = 0;
    bool leaf_visited = false;
    std::uint32_t current = 0;
    for (;;) {
        const Node& node = nodes_[current];
        if (geom::GetIntersection(line, node.box)) {
            if (node.count == Node::INNER) {
                pending[pending_count++] = node.first_or_upper;
                ++current;
                continue;
            }
            leaf_visited = true;
            const LeafTriangle* triangle = triangles_.data() + node.first_or_upper;
            const LeafTriangle* end = triangle + node.count;
            for (; triangle != end; ++triangle) {
                // Triangles facing against the line are skipped.
                if (glm::dot(line.direction, triangle->normal) < 0.0f) {
                    continue;
                }
                glm::vec3 hit(0.0f);
                if (geom::LineTriangleIntersection(triangle->triangle, line, hit)) {
                    hits->push_back(hit);
                }
            }
        }
        if (pending_count == 0) {
            break;
        }
        current = pending[--pending_count];
    }
    // The storage of the hits is trimmed to their count once a leaf was reached.
    if (leaf_visited) {
        hits->shrink_to_fit();
    }
}

} // namespace zolt
