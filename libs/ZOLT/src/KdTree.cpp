#include "ZOLT/src/KdTree.h"

#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/internal/PositionSpans.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zolt {

namespace {

using Box = geom::TAabb<3, float>;

// Subtrees this small are scanned in memory order, which is their depth-first order: cheaper than
// descending into them and giving the same indices in the same order.
constexpr std::size_t SCAN_SIZE = 12;

unsigned NextAxis(unsigned axis)
{
    return axis == 2 ? 0 : axis + 1;
}

bool InBox(const Box& box, const glm::vec3& p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

// Whether the box holds the whole cell lo..hi, so that every point of the subtree lies in it.
bool Encloses(const Box& box, const glm::vec3& lo, const glm::vec3& hi)
{
    return box.min.x <= lo.x && hi.x <= box.max.x && box.min.y <= lo.y && hi.y <= box.max.y && box.min.z <= lo.z &&
           hi.z <= box.max.z;
}

template <unsigned Axis, typename Node>
void SelectMedian(Node* first, std::size_t lower, std::size_t n)
{
    std::nth_element(first, first + lower, first + n,
                     [](const Node& a, const Node& b) { return a.position[Axis] < b.position[Axis]; });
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

template <typename Node>
void CollectInBox(const Node* node, std::size_t n, unsigned axis, glm::vec3 lo, glm::vec3 hi, const Box& box,
                  std::vector<std::uint32_t>& out)
{
    while (n > 0) {
        if (Encloses(box, lo, hi)) {
            const std::size_t start = out.size();
            out.resize(start + n);
            for (std::size_t i = 0; i < n; ++i) {
                out[start + i] = node[i].index;
            }
            return;
        }
        if (n <= SCAN_SIZE) {
            for (std::size_t i = 0; i < n; ++i) {
                if (InBox(box, node[i].position)) {
                    out.push_back(node[i].index);
                }
            }
            return;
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
                out.push_back(node->index);
            }
            glm::vec3 lower_hi = hi;
            lower_hi[axis] = split;
            CollectInBox(node + 1, lower, next, lo, lower_hi, box, out);
            lo[axis] = split;
            node += lower + 1;
            n -= lower + 1;
        }
        axis = next;
    }
}

template <typename Node>
bool AnyInBox(const Node* node, std::size_t n, unsigned axis, glm::vec3 lo, glm::vec3 hi, const Box& box)
{
    while (n > 0) {
        if (Encloses(box, lo, hi)) {
            return true;
        }
        if (n <= SCAN_SIZE) {
            for (std::size_t i = 0; i < n; ++i) {
                if (InBox(box, node[i].position)) {
                    return true;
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
                return true;
            }
            glm::vec3 lower_hi = hi;
            lower_hi[axis] = split;
            if (AnyInBox(node + 1, lower, next, lo, lower_hi, box)) {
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

bool HasNaN(const glm::vec3& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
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
    return AnyInBox(nodes_.data(), nodes_.size(), 0, bounds_.min, bounds_.max, box);
}

void KdTree::GetPointsInRange(const geom::TAabb<3, float>& box, std::vector<std::uint32_t>* result) const
{
    if (result == nullptr) {
        return;
    }
    result->clear();
    CollectInBox(nodes_.data(), nodes_.size(), 0, bounds_.min, bounds_.max, box, *result);
    result->shrink_to_fit();
}

} // namespace zolt
