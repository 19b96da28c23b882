#include "ZOLT/src/KdTree.h"

#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/internal/PositionSpans.h"
#include "ZOLT/src/internal/SpatialBoxes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zolt {

namespace {

using Box = geom::TAabb<3, float>;
using internal::Encloses;
using internal::HasNaN;
using internal::InBox;

// Subtrees this small are scanned in memory order, which is their depth-first order: cheaper than
// descending into them and giving the same indices in the same order.
constexpr std::size_t SCAN_SIZE = 12;

unsigned NextAxis(unsigned axis)
{
    return axis == 2 ? 0 : axis + 1;
}

// Moves the elements whose coordinate passes the test to the front, keeping none of the order. The swap
// is unconditional so that random data costs no mispredicted branches.
template <unsigned Axis, typename Node, typename Test>
Node* PartitionBy(Node* first, Node* last, Test goes_first)
{
    Node* store = first;
    for (Node* it = first; it != last; ++it) {
        const bool moves = goes_first(it->position[Axis]);
        std::swap(*store, *it);
        store += moves;
    }
    return store;
}

// Quickselect: afterwards *kth holds the element a full sort on Axis would put there, with no larger
// coordinate before it and no smaller one after it.
template <unsigned Axis, typename Node>
void SelectMedian(Node* first, std::size_t lower, std::size_t n)
{
    auto less = [](const Node& a, const Node& b) { return a.position[Axis] < b.position[Axis]; };
    Node* lo = first;
    Node* hi = first + n;
    Node* const kth = first + lower;
    // Median-of-three pivots can be led astray by crafted input: after this many rounds the library's
    // introselect finishes the job.
    int rounds_left = 64;
    while (hi - lo > 16) {
        if (--rounds_left == 0) {
            std::nth_element(lo, kth, hi, less);
            return;
        }
        const float a = lo->position[Axis];
        const float b = lo[(hi - lo) / 2].position[Axis];
        const float c = hi[-1].position[Axis];
        const float pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        Node* middle = PartitionBy<Axis>(lo, hi, [pivot](float v) { return v < pivot; });
        if (middle == lo) {
            // The pivot is the smallest coordinate: split off all its equals instead, so that runs of
            // equal coordinates cannot stall the search.
            middle = PartitionBy<Axis>(lo, hi, [pivot](float v) { return v <= pivot; });
            if (kth < middle) {
                return;
            }
            lo = middle;
        } else if (kth < middle) {
            hi = middle;
        } else {
            lo = middle;
        }
    }
    for (Node* i = lo + 1; i < hi; ++i) {
        const Node value = *i;
        Node* j = i;
        for (; j > lo && less(value, j[-1]); --j) {
            *j = j[-1];
        }
        *j = value;
    }
}

// Puts the (upper) median on `axis` first, the points at or below it after it and the points at or above
// it behind those, then does the same for both halves with the next axis.
template <typename Node>
void BuildSubtree(Node* first, std::size_t n, unsigned axis)
{
    while (n > 1) {
        const std::size_t lower = n / 2;
        switch (axis) {
        case 0:
            SelectMedian<0>(first, lower, n);
            break;
        case 1:
            SelectMedian<1>(first, lower, n);
            break;
        default:
            SelectMedian<2>(first, lower, n);
            break;
        }
        // The rest of the lower half keeps no order that matters: it is partitioned again one level down.
        std::swap(first[0], first[lower]);
        const unsigned next = NextAxis(axis);
        BuildSubtree(first + 1, lower, next);
        first += lower + 1;
        n -= lower + 1;
        axis = next;
    }
}

// Walks the subtree in depth-first order, pruning what the box cannot reach. Without `out` it stops at
// the first point in the box and answers whether there was one; with it, it appends every index found
// and answers false.
template <typename Node>
bool VisitInBox(const Node* node, std::size_t n, unsigned axis, glm::vec3 lo, glm::vec3 hi, const Box& box,
                std::vector<std::uint32_t>* out)
{
    while (n > 0) {
        if (Encloses(box, lo, hi)) {
            if (out == nullptr) {
                return true;
            }
            const std::size_t start = out->size();
            out->resize(start + n);
            for (std::size_t i = 0; i < n; ++i) {
                (*out)[start + i] = node[i].index;
            }
            return false;
        }
        if (n <= SCAN_SIZE) {
            for (std::size_t i = 0; i < n; ++i) {
                if (InBox(box, node[i].position)) {
                    if (out == nullptr) {
                        return true;
                    }
                    out->push_back(node[i].index);
                }
            }
            return false;
        }
        const float split = node->position[axis];
        const std::size_t lower = n / 2;
        const unsigned next = NextAxis(axis);
        if (split > box.max[axis]) {
            hi[axis] = split;
            node += 1;
            n = lower;
        } else if (box.min[axis] > split) {
            lo[axis] = split;
            node += lower + 1;
            n -= lower + 1;
        } else {
            if (InBox(box, node->position)) {
                if (out == nullptr) {
                    return true;
                }
                out->push_back(node->index);
            }
            glm::vec3 lower_hi = hi;
            lower_hi[axis] = split;
            if (VisitInBox(node + 1, lower, next, lo, lower_hi, box, out)) {
                return true;
            }
            lo[axis] = split;
            node += lower + 1;
            n -= lower + 1;
        }
        axis = next;
    }
    return false;
}

} // namespace

KdTree::KdTree() = default;

KdTree::KdTree(const PointCloud& cloud)
{
    Initialize(cloud);
}

KdTree::KdTree(std::vector<const PointCloud*> clouds)
{
    Initialize(std::move(clouds));
}

KdTree::KdTree(KdTree&& other) noexcept = default;
KdTree& KdTree::operator=(KdTree&& other) noexcept = default;
KdTree::~KdTree() = default;

void KdTree::Initialize(const PointCloud& cloud)
{
    Initialize(std::vector<const PointCloud*>{&cloud});
}

void KdTree::Initialize(std::vector<const PointCloud*> clouds)
{
    const std::vector<internal::PositionSpan> spans = internal::GetPositionSpans(clouds, "zolt::KdTree::Initialize");
    std::vector<Node> nodes;
    nodes.reserve(internal::CountPositions(spans));
    Box bounds;
    std::uint32_t index = 0;
    for (const internal::PositionSpan& span : spans) {
        for (std::uint32_t i = 0; i < span.count; ++i, ++index) {
            const glm::vec3& p = span.data[i];
            // A point with a NaN coordinate lies in no box and has no place in a sorted order: it is kept
            // out of the tree, while the indices of the others stay as numbered.
            if (HasNaN(p)) {
                continue;
            }
            bounds.Extend(p);
            nodes.push_back({p, index});
        }
    }
    BuildSubtree(nodes.data(), nodes.size(), 0);
    nodes_ = std::move(nodes);
    bounds_ = bounds;
}

bool KdTree::IsPointInRange(const geom::TAabb<3, float>& box) const
{
    return VisitInBox(nodes_.data(), nodes_.size(), 0, bounds_.min, bounds_.max, box, nullptr);
}

void KdTree::GetPointsInRange(const geom::TAabb<3, float>& box, std::vector<std::uint32_t>* result) const
{
    if (result == nullptr) {
        return;
    }
    result->clear();
    VisitInBox(nodes_.data(), nodes_.size(), 0, bounds_.min, bounds_.max, box, result);
    result->shrink_to_fit();
}

} // namespace zolt
