/*
 * Indexes points in a tree of cubes and answers sphere, box and ray queries on it. The nodes lie
 * in one flat list, eight siblings in a row, and each node names a run of the entry list, so a
 * subtree's points are contiguous. Including points rebuilds the whole tree: IncludeSpans puts the
 * old points first, InitializeRoot makes the root, passes split it, and tight point bounds are set
 * for leaves first and inner nodes last. Sphere and box queries prune by those bounds, ray queries
 * by the cubes; results are indices in input order.
 */
#include "ZOLT/src/Octree.h"

#include "Utils/GlmToString.h"
#include "Utils/Log.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/internal/OctantPass.h"
#include "ZOLT/src/internal/PositionSpans.h"
#include "ZOLT/src/internal/SpatialBoxes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace zolt {

namespace {

using Box = geom::TAabb<3, float>;
using internal::Encloses;
using internal::HasNaN;
using internal::InBox;
using internal::LineMeetsBox;
using internal::Meets;

glm::vec3 CubeMin(const OctreeNode& node)
{
    return node.centre - glm::vec3(node.size / 2.0f);
}

glm::vec3 CubeMax(const OctreeNode& node)
{
    return node.centre + glm::vec3(node.size / 2.0f);
}

// Squared distance from p to the box lo..hi; 0 inside it (bounds included).
float SquaredDistance(const glm::vec3& lo, const glm::vec3& hi, const glm::vec3& p)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        float d = 0.0f;
        if (p[axis] < lo[axis]) {
            d = lo[axis] - p[axis];
        } else if (p[axis] > hi[axis]) {
            d = p[axis] - hi[axis];
        }
        sum += d * d;
    }
    return sum;
}

float CubeDistance(const OctreeNode& node, const glm::vec3& p)
{
    return SquaredDistance(CubeMin(node), CubeMax(node), p);
}

// Distance to the node's points' bounds: never more than the distance to any of its points.
float PointsDistance(const OctreeNode& node, const glm::vec3& p)
{
    return SquaredDistance(node.lo, node.hi, p);
}

// Nodes waiting in a nearest-first search: the smallest distance comes out first and, among equal
// distances, the one added first.
class NearestFirstQueue {
public:
    void Push(float distance, std::uint32_t node) { Push({distance, next_order_++, node}); }
    bool IsEmpty() const { return heap_.empty(); }
    std::uint32_t Pop()
    {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        const std::uint32_t node = heap_.back().node;
        heap_.pop_back();
        return node;
    }

private:
    struct Item {
        float distance;
        std::uint64_t order;
        std::uint32_t node;
    };

    // The standard heap keeps the greatest item in front, so ordering by "comes later" puts the
    // next node to visit there. Of (distance 2, order 0), (1, order 1) and (1, order 2), the
    // second comes out first.
    static bool Later(const Item& a, const Item& b)
    {
        return a.distance > b.distance || (a.distance == b.distance && a.order > b.order);
    }

    void Push(const Item& item)
    {
        heap_.push_back(item);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }

    std::vector<Item> heap_;
    std::uint64_t next_order_ = 0;
};

// The most extreme coordinate of all positions: the first one that no later one `passes` (a strict
// comparison, so NaN coordinates are passed over), starting from `start`. Each axis keeps its own running
// extreme, so the three comparisons of a point do not wait on one another.
template <typename Passes>
float FindExtent(const std::vector<internal::PositionSpan>& positions, float start, Passes passes)
{
    float x = start;
    float y = start;
    float z = start;
    for (const internal::PositionSpan& span : positions) {
        for (std::uint32_t i = 0; i < span.count; ++i) {
            const glm::vec3& p = span.data[i];
            x = passes(p.x, x) ? p.x : x;
            y = passes(p.y, y) ? p.y : y;
            z = passes(p.z, z) ? p.z : z;
        }
    }
    float extent = x;
    extent = passes(y, extent) ? y : extent;
    extent = passes(z, extent) ? z : extent;
    if (extent != 0.0f) {
        return extent;
    }
    // Equal coordinates are the same value, except for +0 and -0: the sign of a zero extent is that of the
    // first zero in position order.
    for (const internal::PositionSpan& span : positions) {
        for (std::uint32_t i = 0; i < span.count; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                if (span.data[i][axis] == 0.0f) {
                    return span.data[i][axis];
                }
            }
        }
    }
    return extent;
}

// Room for the node list: surface scans come to about one node per 11 points, uniform clouds to one per
// 27; a denser tree grows the list.
std::size_t EstimatedNodeCount(std::uint32_t points)
{
    return 1 + points / 8;
}

} // namespace

// A build sorts the points down the tree in passes (see OctantPass). A node that is still to be split at
// the last level of its parent's pass gets a pass of its own.
struct Octree::Build {
    struct Pending {
        std::uint32_t node;
        unsigned depth;
    };

    explicit Build(std::uint32_t points) : pass(points) {}

    internal::OctantPass pass;
    // Leaves made by the current pass, and nodes waiting for a pass of their own.
    std::vector<std::uint32_t> leaves;
    std::vector<Pending> pending;
    // Room for the points of the largest node the root's pass leaves to be split.
    std::unique_ptr<Entry[]> scratch;
};

Octree::Octree() = default;

Octree::Octree(const PointCloud& cloud)
{
    Include(cloud);
}

Octree::Octree(const std::vector<glm::vec3>& positions)
{
    if (positions.size() > std::numeric_limits<std::uint32_t>::max()) {
        ulog::Fail("More positions than 32-bit indices can name; nothing is indexed.", "zolt::Octree::Octree");
        return;
    }
    InitializeRoot({{positions.data(), static_cast<std::uint32_t>(positions.size())}});
}

Octree& Octree::operator=(const Octree& other) = default;

Octree& Octree::operator=(Octree&& other) noexcept
{
    if (this != &other) {
        nodes_ = std::move(other.nodes_);
        entries_ = std::move(other.entries_);
        // Clearing the source after the move leaves it an empty octree with both lists in
        // agreement.
        other.nodes_.clear();
        other.entries_.clear();
    }
    return *this;
}

Octree::~Octree() = default;

void Octree::Include(const PointCloud& cloud)
{
    Include(std::vector<const PointCloud*>{&cloud});
}

void Octree::Include(const std::vector<const PointCloud*>& clouds)
{
    IncludeSpans(internal::GetPositionSpans(clouds, "zolt::Octree::Include"));
}

// Rebuilds from scratch with the old points and the new spans; the limit is checked before
// anything changes, so a refused call leaves the tree as it was.
void Octree::IncludeSpans(const std::vector<internal::PositionSpan>& spans)
{
    std::uint64_t total = entries_.size();
    for (const internal::PositionSpan& span : spans) {
        total += span.count;
    }
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        ulog::Fail("The octree would hold more points than 32-bit indices can name; it is left unchanged.",
                   "zolt::Octree::Include");
        return;
    }
    // The old points, back in index order, come first so that they keep their indices.
    std::vector<glm::vec3> old(entries_.size());
    // Entries lie in leaf order, so the stored index puts each position back. The copy is also
    // needed because InitializeRoot clears the entries before it has finished reading the spans.
    for (const Entry& entry : entries_) {
        old[entry.index] = entry.position;
    }
    std::vector<internal::PositionSpan> all;
    all.reserve(spans.size() + 1);
    all.push_back({old.data(), static_cast<std::uint32_t>(old.size())});
    all.insert(all.end(), spans.begin(), spans.end());
    InitializeRoot(all);
}

float Octree::GetMaximumExtent(const std::vector<internal::PositionSpan>& positions) const
{
    return FindExtent(positions, std::numeric_limits<float>::lowest(), std::greater<float>());
}

float Octree::GetMinimumExtent(const std::vector<internal::PositionSpan>& positions) const
{
    return FindExtent(positions, FLT_MAX, std::less<float>());
}

// Takes one minimum and one maximum over all three axes, which gives a cube with the same centre
// value on each axis. For x in 0..10, y in 2..4 and z in -2..0 the centre is (4, 4, 4) and the
// size 12.
void Octree::InitializeRoot(const std::vector<internal::PositionSpan>& positions)
{
    const float max_extent = GetMaximumExtent(positions);
    const float min_extent = GetMinimumExtent(positions);
    const float c = (min_extent + max_extent) / 2.0f;
    const std::uint32_t count = internal::CountPositions(positions);

    nodes_.clear();
    nodes_.reserve(EstimatedNodeCount(count));
    OctreeNode root;
    root.centre = glm::vec3(c);
    root.size = max_extent - min_extent;
    root.begin = 0;
    root.end = count;
    nodes_.push_back(root);
    // Emptied first, so that growing the list moves none of the old entries.
    entries_.clear();
    entries_.resize(count);

    if (!IsSplit(root, 0)) {
        std::uint32_t i = 0;
        for (const internal::PositionSpan& span : positions) {
            for (std::uint32_t j = 0; j < span.count; ++j, ++i) {
                entries_[i] = {span.data[j], i};
            }
        }
        SetLeafBounds(0);
        return;
    }
    Build build(count);
    SplitRoot(positions, build);
    // Every later pass splits a node the root's pass left pending, or a part of one.
    std::uint32_t largest = 0;
    for (const Build::Pending& pending : build.pending) {
        largest = std::max(largest, nodes_[pending.node].GetPointCount());
    }
    build.scratch.reset(new Entry[largest]);
    while (!build.pending.empty()) {
        // Copied and popped first, since SplitNode may push onto the same list.
        const Build::Pending pending = build.pending.back();
        build.pending.pop_back();
        SplitNode(pending.node, pending.depth, build);
    }
    // Must follow the last split: it works from children to parents and needs every leaf's bounds.
    SetInnerBounds();
}

// The depth limit ends the splitting of many equal points, which fall into the same octant at each
// level and would never drop below the threshold.
bool Octree::IsSplit(const OctreeNode& node, unsigned depth)
{
    return node.GetPointCount() >= POINTS_THRESHOLD && depth < MAX_DEPTH;
}

// Counts the points per octant, lays out the nodes, then scatters the points to their places. The
// order is fixed: the layout needs the counts, and the scatter needs the places the layout
// assigned.
void Octree::SplitRoot(const std::vector<internal::PositionSpan>& positions, Build& build)
{
    StartPass(0, 0, build);
    std::uint32_t i = 0;
    for (const internal::PositionSpan& span : positions) {
        build.pass.Count(i, span.count, [&span](std::uint32_t j) -> const glm::vec3& { return span.data[j]; });
        i += span.count;
    }
    LayOutPass(0, 0, build);
    // The points go from the given positions straight to their places.
    i = 0;
    for (const internal::PositionSpan& span : positions) {
        build.pass.Scatter(i, span.count, [this, &span, i](std::uint32_t j, std::uint32_t place) {
            entries_[place] = {span.data[j], i + j};
        });
        i += span.count;
    }
    // Leaf bounds are read from the entries, so they wait for the scatter; pending nodes become
    // inner nodes and get theirs from SetInnerBounds.
    for (const std::uint32_t leaf : build.leaves) {
        SetLeafBounds(leaf);
    }
}

void Octree::SplitNode(std::uint32_t id, unsigned depth, Build& build)
{
    // A copy, because LayOutPass appends to the node list and may move it. The entry list does not
    // grow, so run stays valid.
    const OctreeNode node = nodes_[id];
    StartPass(id, depth, build);
    const Entry* run = entries_.data() + node.begin;
    build.pass.Count(0, node.GetPointCount(), [run](std::uint32_t j) -> const glm::vec3& { return run[j].position; });
    LayOutPass(id, depth, build);
    Entry* scratch = build.scratch.get();
    build.pass.Scatter(0, node.GetPointCount(), [scratch, run, &node](std::uint32_t j, std::uint32_t place) {
        // Places count from the start of the whole entry list, scratch from the start of the run:
        // with begin 500, place 512 goes to scratch slot 12.
        scratch[place - node.begin] = run[j];
    });
    // The detour through scratch keeps the scatter from overwriting entries of the run it has not
    // moved yet.
    std::copy(scratch, scratch + node.GetPointCount(), entries_.begin() + node.begin);
    for (const std::uint32_t leaf : build.leaves) {
        SetLeafBounds(leaf);
    }
}

void Octree::StartPass(std::uint32_t id, unsigned depth, Build& build)
{
    const OctreeNode& node = nodes_[id];
    // As many levels as the points fill, at about POINTS_THRESHOLD or more per bucket.
    unsigned levels = 1;
    // One more level for each factor of 8 in the count: from 8 times the threshold two levels,
    // from 64 times three, up to MAX_LEVELS.
    while (levels < internal::OctantPass::MAX_LEVELS &&
           node.GetPointCount() >= (std::uint32_t{POINTS_THRESHOLD} << (3 * levels))) {
        ++levels;
    }
    build.pass.Start(node.centre, node.size, std::min(levels, MAX_DEPTH - depth));
    build.leaves.clear();
}

void Octree::LayOutPass(std::uint32_t id, unsigned depth, Build& build)
{
    build.pass.SumPrefixes();
    LayOut(id, depth, 0, 0, build);
}

// Walks the levels of the current pass and creates the nodes. prefix is the path of octants taken
// inside the pass, one base-8 digit per level: octant 3 and then 5 gives 3 * 8 + 5 = 29.
void Octree::LayOut(std::uint32_t id, unsigned depth, unsigned level, std::uint32_t prefix, Build& build)
{
    const OctreeNode& node = nodes_[id];
    const bool split = IsSplit(node, depth);
    if (level == build.pass.GetLevels() || !split) {
        build.pass.AssignPlace(level, prefix, node.begin);
        // Still too full when the pass has no finer level: a later pass starts at this node.
        if (split) {
            build.pending.push_back({id, depth});
        } else {
            build.leaves.push_back(id);
        }
        return;
    }
    std::uint32_t counts[8];
    for (std::uint32_t k = 0; k < 8; ++k) {
        counts[k] = build.pass.GetCount(level + 1, prefix * 8 + k);
    }
    // The list may move here, so node must not be used after this call.
    const std::uint32_t first = AddChildren(id, counts);
    for (std::uint32_t k = 0; k < 8; ++k) {
        LayOut(first + k, depth + 1, level + 1, prefix * 8 + k, build);
    }
}

std::uint32_t Octree::AddChildren(std::uint32_t id, const std::uint32_t counts[8])
{
    // Copied because the push_back below may move the node list.
    const OctreeNode node = nodes_[id];
    // Child 7's run comes first: an inner node's run then lists its leaves in the order a box query
    // visits them.
    std::uint32_t starts[8];
    // With begin 10 and counts of 2 for child 7 and 3 for child 6, the runs start at 10, 12 and,
    // for child 5, 15.
    std::uint32_t next = node.begin;
    for (int k = 7; k >= 0; --k) {
        starts[k] = next;
        next += counts[k];
    }
    const std::uint32_t first = static_cast<std::uint32_t>(nodes_.size());
    const float quarter = node.size / 4.0f;
    for (unsigned k = 0; k < 8; ++k) {
        OctreeNode child;
        child.size = node.size / 2.0f;
        // Bits 0, 1 and 2 of k choose the upper half in x, y and z: child 5 lies at +x, -y, +z. A
        // parent of size 8 has children of size 4, their centres 2 away on each axis.
        child.centre = node.centre + glm::vec3((k & 1u) ? quarter : -quarter, (k & 2u) ? quarter : -quarter,
                                               (k & 4u) ? quarter : -quarter);
        child.begin = starts[k];
        child.end = starts[k] + counts[k];
        nodes_.push_back(child);
    }
    nodes_[id].first_child = first;
    return first;
}

// An empty leaf keeps lo at the largest and hi at the lowest float, which changes nothing when
// SetInnerBounds merges it.
void Octree::SetLeafBounds(std::uint32_t id)
{
    OctreeNode& leaf = nodes_[id];
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    bool comparable = true;
    for (std::uint32_t i = leaf.begin; i < leaf.end; ++i) {
        const glm::vec3& p = entries_[i].position;
        // A NaN point stays out of the bounds, so the flag must tell VisitInBox that the bounds do
        // not speak for the whole run.
        if (HasNaN(p)) {
            comparable = false;
            continue;
        }
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    leaf.lo = lo;
    leaf.hi = hi;
    leaf.comparable = comparable;
}

void Octree::SetInnerBounds()
{
    // Children always come after their parent in the list.
    for (std::size_t id = nodes_.size(); id-- > 0;) {
        OctreeNode& node = nodes_[id];
        if (node.IsLeaf()) {
            continue;
        }
        glm::vec3 lo(std::numeric_limits<float>::max());
        glm::vec3 hi(std::numeric_limits<float>::lowest());
        bool comparable = true;
        for (std::uint32_t k = 0; k < 8; ++k) {
            const OctreeNode& child = nodes_[node.first_child + k];
            lo = glm::min(lo, child.lo);
            hi = glm::max(hi, child.hi);
            comparable = comparable && child.comparable;
        }
        node.lo = lo;
        node.hi = hi;
        node.comparable = comparable;
    }
}

bool Octree::HasPointIn(const glm::vec3& centre, float radius) const
{
    if (nodes_.empty()) {
        return false;
    }
    const float r2 = radius * radius;
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const OctreeNode& node = nodes_[stack.back()];
        stack.pop_back();
        // The empty test comes first because an empty node's bounds are inverted. Written as a
        // negated less-than, the test also prunes everything when the radius is NaN.
        if (node.GetPointCount() == 0 || !(PointsDistance(node, centre) < r2)) {
            continue;
        }
        if (node.IsLeaf()) {
            for (std::uint32_t i = node.begin; i < node.end; ++i) {
                const glm::vec3 d = entries_[i].position - centre;
                // Strictly less: a point exactly at the radius is outside, and a radius of 0 finds
                // nothing.
                if (glm::dot(d, d) < r2) {
                    return true;
                }
            }
            continue;
        }
        for (std::uint32_t k = 0; k < 8; ++k) {
            stack.push_back(node.first_child + k);
        }
    }
    return false;
}

// Hits come leaf by leaf, nearest cube first, and in run order inside a leaf; they are not sorted
// by their own distance.
std::vector<std::uint32_t> Octree::Find(const glm::vec3& centre, float radius) const
{
    std::vector<std::uint32_t> found;
    if (nodes_.empty()) {
        return found;
    }
    const float r2 = radius * radius;
    // Nodes are pruned by the bounds of their points (exact), but queued by their cube's distance, which
    // fixes the order in which leaves give their points.
    if (!(PointsDistance(nodes_[0], centre) < r2)) {
        return found;
    }
    NearestFirstQueue queue;
    queue.Push(CubeDistance(nodes_[0], centre), 0);
    while (!queue.IsEmpty()) {
        const OctreeNode& node = nodes_[queue.Pop()];
        if (node.IsLeaf()) {
            for (std::uint32_t i = node.begin; i < node.end; ++i) {
                const glm::vec3 d = entries_[i].position - centre;
                if (glm::dot(d, d) < r2) {
                    found.push_back(entries_[i].index);
                }
            }
            continue;
        }
        for (std::uint32_t k = 0; k < 8; ++k) {
            const OctreeNode& child = nodes_[node.first_child + k];
            if (child.GetPointCount() != 0 && PointsDistance(child, centre) < r2) {
                queue.Push(CubeDistance(child, centre), node.first_child + k);
            }
        }
    }
    return found;
}

bool Octree::HasPointIn(const geom::TAabb<3, float>& box) const
{
    return VisitInBox(box, nullptr);
}

std::vector<std::uint32_t> Octree::Find(const geom::TAabb<3, float>& box) const
{
    std::vector<std::uint32_t> found;
    VisitInBox(box, &found);
    return found;
}

// Shared walk of both box queries. A null list asks for a yes or no and stops at the first hit;
// with a list the return is false whatever was found, so the caller must read the list.
bool Octree::VisitInBox(const geom::TAabb<3, float>& box, std::vector<std::uint32_t>* found) const
{
    if (nodes_.empty()) {
        return false;
    }
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
        const OctreeNode& node = nodes_[stack.back()];
        stack.pop_back();
        if (node.GetPointCount() == 0 || !Meets(box, node.lo, node.hi)) {
            continue;
        }
        // All points of such a node are hits and need no test of their own. NaN points are not
        // covered by the bounds, so a node holding one is searched down to its leaves.
        if (node.comparable && Encloses(box, node.lo, node.hi)) {
            if (found == nullptr) {
                return true;
            }
            // The node's run already lists its leaves in visiting order.
            for (std::uint32_t i = node.begin; i < node.end; ++i) {
                found->push_back(entries_[i].index);
            }
            continue;
        }
        if (node.IsLeaf()) {
            for (std::uint32_t i = node.begin; i < node.end; ++i) {
                if (InBox(box, entries_[i].position)) {
                    if (found == nullptr) {
                        return true;
                    }
                    found->push_back(entries_[i].index);
                }
            }
            continue;
        }
        // Child 7 is visited first.
        for (std::uint32_t k = 0; k < 8; ++k) {
            // The last pushed is popped first. This order must match the runs laid out by
            // AddChildren, or results would change order between enclosed nodes and ones searched
            // leaf by leaf.
            stack.push_back(node.first_child + k);
        }
    }
    return false;
}

// Works with squares by Pythagoras: squared distance minus squared length along the ray is the
// squared distance from the ray, which holds for a direction of unit length.
bool Octree::RayIntersectsPoint(const geom::Ray<3>& ray, const glm::vec3& point,
                                std::optional<float> tolerance) const
{
    const glm::vec3 to_point = point - ray.origin;
    const float squared_distance = glm::dot(to_point, to_point);
    // The tolerance is a squared distance: 0.04 accepts points up to 0.2 from the ray. Without one
    // the radius grows with distance; a point 100 away gives 1e-5 * 10000 = 0.1, about 0.32 off
    // the ray.
    const float squared_radius = tolerance ? *tolerance : 1e-5f * squared_distance;
    const float t = glm::dot(to_point, ray.direction);
    if (t < 0.0f) {
        return false;
    }
    return !(squared_distance - t * t > squared_radius);
}

// Returns the hit with the smallest distance along the ray in the first leaf that has one, leaves
// taken by the distance of their cube from the ray's origin; -1 when there is none.
int Octree::GetIntersectedPoint(const geom::Ray<3>& ray, std::optional<float> tolerance) const
{
    if (nodes_.empty()) {
        return -1;
    }
    NearestFirstQueue queue;
    queue.Push(CubeDistance(nodes_[0], ray.origin), 0);
    while (!queue.IsEmpty()) {
        const OctreeNode& node = nodes_[queue.Pop()];
        const Box cube(CubeMin(node), CubeMax(node));
        if (!cube.Contains(ray.origin) && !LineMeetsBox(ray, cube.min, cube.max)) {
            continue;
        }
        if (node.IsLeaf()) {
            int best = -1;
            float best_t = 0.0f;
            for (std::uint32_t i = node.begin; i < node.end; ++i) {
                const glm::vec3& p = entries_[i].position;
                const float t = glm::dot(ray.direction, p - ray.origin);
                // Points behind or level with the origin are passed over, and so are NaN
                // positions, for which t > 0 fails. On equal t the first in the run stays.
                if (t > 0.0f && (best < 0 || t < best_t) && RayIntersectsPoint(ray, p, tolerance)) {
                    best = static_cast<int>(entries_[i].index);
                    best_t = t;
                }
            }
            if (best >= 0) {
                return best;
            }
            continue;
        }
        for (std::uint32_t k = 0; k < 8; ++k) {
            const std::uint32_t child = node.first_child + k;
            queue.Push(CubeDistance(nodes_[child], ray.origin), child);
        }
    }
    return -1;
}

// Counts inner nodes and empty leaves too: a root split once gives 9.
std::uint64_t Octree::GetNodeCount() const
{
    return nodes_.size();
}

// Cubes come depth first, each parent before its children, which can differ from the order of the
// node list.
std::vector<geom::TAabb<3, float>> Octree::GetNodeCubes() const
{
    std::vector<geom::TAabb<3, float>> cubes;
    if (!nodes_.empty()) {
        cubes.reserve(nodes_.size());
        AppendCubes(0, cubes);
    }
    return cubes;
}

void Octree::AppendCubes(std::uint32_t id, std::vector<geom::TAabb<3, float>>& cubes) const
{
    const OctreeNode& node = nodes_[id];
    cubes.emplace_back(CubeMin(node), CubeMax(node));
    if (!node.IsLeaf()) {
        for (std::uint32_t k = 0; k < 8; ++k) {
            AppendCubes(node.first_child + k, cubes);
        }
    }
}

std::string Octree::ToString() const
{
    if (nodes_.empty()) {
        return "Empty Octree";
    }
    std::string text;
    AppendText(0, text);
    return text;
}

// Each node writes its children inside its own brackets, one after another without a separator; a
// leaf ends in "children= ()]".
void Octree::AppendText(std::uint32_t id, std::string& text) const
{
    const OctreeNode& node = nodes_[id];
    // Numbers as "%f" writes them in the "C" locale, whatever locale the host has set.
    text += "OctreeNode[center: x=" + glm_ext::ToFixedText(node.centre.x);
    text += ", y=" + glm_ext::ToFixedText(node.centre.y);
    text += ", z=" + glm_ext::ToFixedText(node.centre.z);
    text += ", size: " + glm_ext::ToFixedText(node.size);
    text += ", points: " + std::to_string(node.GetPointCount()) + ", children= (";
    if (!node.IsLeaf()) {
        for (std::uint32_t k = 0; k < 8; ++k) {
            AppendText(node.first_child + k, text);
        }
    }
    text += ")]";
}

} // namespace zolt
