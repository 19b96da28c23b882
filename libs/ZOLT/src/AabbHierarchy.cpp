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

    // Scratch memory of one thread. The item lists of the nodes on the current path live in `stack`:
    // a split appends its two child lists, and a finished child gives its room back.
    struct Workspace {
        std::vector<std::uint32_t> stack;
        std::vector<Keyed> keyed;
    };

    std::vector<glm::vec3> centroids;
    std::vector<glm::vec3> lows;
    std::vector<glm::vec3> highs;

    explicit Builder(const std::vector<geom::Triangle3>& triangles)
    {
        centroids.reserve(triangles.size());
        lows.reserve(triangles.size());
        highs.reserve(triangles.size());
        for (const geom::Triangle3& triangle : triangles) {
            glm::vec3 low;
            glm::vec3 high;
            VertexRange(triangle, low, high);
            centroids.push_back(triangle.GetCentroid());
            lows.push_back(low);
            highs.push_back(high);
        }
    }

    static bool IsLeaf(std::size_t count, std::uint8_t depth, std::uint8_t retry)
    {
        return count <= LEAF_LIMIT || retry >= RETRY_LIMIT || depth >= DEPTH_LIMIT;
    }

    // Builds the node over the `count` items at `first` of the workspace stack.
    void Build(Workspace& work, std::size_t first, std::size_t count, const Box& box, std::uint8_t depth,
               std::uint8_t retry, Subtree& out) const
    {
        if (IsLeaf(count, depth, retry)) {
            AddLeaf(work, first, count, box, depth, out);
            return;
        }

        const int axis = depth % 3;
        const float split = SplitValue(work, first, count, axis);

        glm::vec3 lower_max = box.max;
        lower_max[axis] = split;
        glm::vec3 upper_min = box.min;
        upper_min[axis] = split;
        const Box lower_box(box.min, lower_max);
        const Box upper_box(upper_min, box.max);

        // The lower list, then the upper list, behind everything on the stack.
        std::vector<std::uint32_t>& stack = work.stack;
        const std::size_t lower_first = stack.size();
        stack.resize(lower_first + 2 * count);
        std::uint32_t* items = stack.data() + first;
        std::uint32_t* lower = stack.data() + lower_first;
        std::uint32_t* upper = lower + count;
        std::size_t lower_count = 0;
        std::size_t upper_count = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t item = items[i];
            lower[lower_count] = item;
            lower_count += lows[item][axis] <= split ? 1 : 0;
            upper[upper_count] = item;
            upper_count += highs[item][axis] > split ? 1 : 0;
        }
        const std::size_t upper_first = lower_first + lower_count;
        std::copy(upper, upper + upper_count, stack.begin() + static_cast<std::ptrdiff_t>(upper_first));
        stack.resize(upper_first + upper_count);

        const std::uint8_t child_depth = static_cast<std::uint8_t>(depth + 1);
        const std::uint8_t lower_retry = lower_count < count ? 0 : static_cast<std::uint8_t>(retry + 1);
        const std::uint8_t upper_retry = upper_count < count ? 0 : static_cast<std::uint8_t>(retry + 1);

        const std::size_t self = out.nodes.size();
        out.nodes.push_back(Node{box, 0, Node::INNER});

        const bool parallel =
            count >= PARALLEL_MINIMUM && omp_get_active_level() < omp_get_max_active_levels();
        if (!parallel) {
            Build(work, lower_first, lower_count, lower_box, child_depth, lower_retry, out);
            stack.resize(upper_first + upper_count);
            out.nodes[self].first_or_upper = static_cast<std::uint32_t>(out.nodes.size());
            Build(work, upper_first, upper_count, upper_box, child_depth, upper_retry, out);
            stack.resize(lower_first);
            return;
        }

        // The first section goes on building into this subtree with this workspace; the second builds the
        // upper child into a subtree of its own from a copy of its list, appended afterwards.
        Subtree upper_tree;
        upper_tree.nodes.reserve(out.nodes.capacity() / 2);
        upper_tree.leaf_items.reserve(out.leaf_items.capacity() / 2);
        Workspace upper_work;
        upper_work.stack.reserve(work.stack.capacity() / 2);
        upper_work.stack.assign(stack.begin() + static_cast<std::ptrdiff_t>(upper_first), stack.end());
        stack.resize(upper_first);
#pragma omp parallel sections num_threads(2)
        {
#pragma omp section
            Build(work, lower_first, lower_count, lower_box, child_depth, lower_retry, out);
#pragma omp section
            Build(upper_work, 0, upper_count, upper_box, child_depth, upper_retry, upper_tree);
        }
        stack.resize(lower_first);
        out.nodes[self].first_or_upper = static_cast<std::uint32_t>(out.nodes.size());
        Append(upper_tree, out);
    }

private:
    // The centroid coordinate on the axis of the element at count / 2 in ascending order.
    float SplitValue(Workspace& work, std::size_t first, std::size_t count, int axis) const
    {
        const std::uint32_t* items = work.stack.data() + first;
        work.keyed.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            work.keyed[i] = Keyed{centroids[items[i]][axis], items[i]};
        }
        const auto middle = work.keyed.begin() + static_cast<std::ptrdiff_t>(count / 2);
        std::nth_element(work.keyed.begin(), middle, work.keyed.end());
        return middle->key;
    }

    // A leaf keeps its triangles in the order its parent sorted them in (by the parent's axis); the root
    // leaf keeps the caller's order.
    void AddLeaf(Workspace& work, std::size_t first, std::size_t count, const Box& box, std::uint8_t depth,
                 Subtree& out) const
    {
        const auto begin = work.stack.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = begin + static_cast<std::ptrdiff_t>(count);
        if (depth > 0) {
            const int axis = (depth - 1) % 3;
            std::sort(begin, end, [&](std::uint32_t a, std::uint32_t b) {
                return KeyBefore(centroids[a][axis], a, centroids[b][axis], b);
            });
        }
        out.nodes.push_back(
            Node{box, static_cast<std::uint32_t>(out.leaf_items.size()), static_cast<std::uint32_t>(count)});
        out.leaf_items.insert(out.leaf_items.end(), begin, end);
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
        std::vector<Keyed> keyed;
        keyed.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            keyed.push_back(Keyed{triangles[i].GetCentroid().x, static_cast<std::uint32_t>(i)});
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<geom::Triangle3> sorted;
        sorted.reserve(n);
        for (const Keyed& entry : keyed) {
            sorted.push_back(triangles[entry.index]);
        }
        triangles.swap(sorted);
    }

    Builder::Subtree tree;
    {
        const Builder builder(triangles);
        Builder::Workspace work;
        work.stack.reserve(4 * n);
        work.stack.resize(n);
        std::iota(work.stack.begin(), work.stack.end(), 0u);
        // Splits at centroids copy the triangles crossing them into both halves; surfaces made of small
        // triangles end with a few nodes and about ten leaf entries per triangle.
        tree.nodes.reserve(4 * n + 1);
        tree.leaf_items.reserve(8 * n);
        builder.Build(work, 0, n, box, 0, 0, tree);
    }
    nodes_ = std::move(tree.nodes);
    leaf_items_ = std::move(tree.leaf_items);

    // Store each triangle once, numbered in the order the depth-first walk meets it.
    constexpr std::uint32_t UNSEEN = 0xFFFFFFFFu;
    std::vector<std::uint32_t> position(n, UNSEEN);
    triangles_.reserve(n);
    for (std::uint32_t& item : leaf_items_) {
        if (position[item] == UNSEEN) {
            position[item] = static_cast<std::uint32_t>(triangles_.size());
            const geom::Triangle3& triangle = triangles[item];
            triangles_.push_back(LeafTriangle{triangle.GetNormal(), triangle});
        }
        item = position[item];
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
            const std::uint32_t* item = leaf_items_.data() + node.first_or_upper;
            const std::uint32_t* end = item + node.count;
            for (; item != end; ++item) {
                const LeafTriangle* triangle = &triangles_[*item];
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
