#pragma once
// Point octree over one or more point clouds or a plain list of positions: radius, box and ray queries.
// The point selector picks points with it; hosts may use it directly.

#include "GEOM/Geometry.h"
#include "ZOLT/src/OctreeNode.h"
#include "ZOLT/src/detail/DefaultInitAllocator.h"
#include "zolt_export.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolt {

class PointCloud;

namespace internal {
struct PositionSpan;
}

// The tree copies the positions when it is built; later changes to the clouds are not seen until the
// points are included again. Point i of the positions it was built from has index i. Copy assignment
// duplicates the tree; there is no copy or move construction.
class ZOLT_EXPORT Octree {
public:
    // A node holding this many points or more is split into eight children...
    static constexpr std::uint8_t POINTS_THRESHOLD = 64;
    // ...unless it lies this many levels below the root: points at one position could never be split
    // apart, so the depth is bounded and such a node stays a leaf.
    static constexpr std::uint8_t MAX_DEPTH = 24;

    Octree();
    explicit Octree(const PointCloud& cloud);
    explicit Octree(const std::vector<glm::vec3>& positions);
    Octree(const Octree&) = delete;
    Octree(Octree&&) = delete;
    Octree& operator=(const Octree& other);
    // Takes over the other tree; the other octree is left without a root.
    Octree& operator=(Octree&& other) noexcept;
    ~Octree();

    // Rebuilds the tree over its points followed by the cloud's: old points keep their indices and the
    // cloud's points get the next ones.
    void Include(const PointCloud& cloud);
    // The same with the points of every cloud in list order. Null entries and clouds without positions
    // are reported and skipped.
    void Include(const std::vector<const PointCloud*>& clouds);

    // Points strictly within the radius of the centre. Find visits leaves nearest first (by their cube's
    // distance to the centre, ties in the order they were reached) and lists each leaf's points in index
    // order.
    bool HasPointIn(const glm::vec3& centre, float radius) const;
    std::vector<std::uint32_t> Find(const glm::vec3& centre, float radius) const;
    // Points in the box, bounds included. Find lists leaves depth first, child 7 before child 0, and each
    // leaf's points in index order.
    bool HasPointIn(const geom::TAabb<3, float>& box) const;
    std::vector<std::uint32_t> Find(const geom::TAabb<3, float>& box) const;

    // Index of the point the ray hits, or -1. A point is hit when the ray passes it, in front of the
    // origin, within a squared radius of `tolerance`, or without one of 1e-5 times its squared distance
    // from the origin. Leaves are searched nearest first; the nearest hit of the first leaf with one wins.
    // The ray's direction is taken to be of unit length.
    int GetIntersectedPoint(const geom::Ray<3>& ray, std::optional<float> tolerance = std::nullopt) const;

    // 0 without a root, else the number of nodes, root included.
    std::uint64_t GetNodeCount() const;
    // Every node's cube, a node before the cubes of its children 0 ... 7.
    std::vector<geom::TAabb<3, float>> GetNodeCubes() const;
    // "Empty Octree", or the text of the root node with its children nested in it.
    std::string ToString() const;

private:
    struct Entry {
        glm::vec3 position;
        std::uint32_t index;
    };

    void InitializeRoot(const std::vector<internal::PositionSpan>& positions);
    float GetMaximumExtent(const std::vector<internal::PositionSpan>& positions) const;
    float GetMinimumExtent(const std::vector<internal::PositionSpan>& positions) const;
    bool RayIntersectsPoint(const geom::Ray<3>& ray, const glm::vec3& point, std::optional<float> tolerance) const;

    // Working memory of one build; see Octree.cpp.
    struct Build;

    static bool IsSplit(const OctreeNode& node, unsigned depth);
    // Sorts the root's points, given in index order, into their places several levels down at once.
    void SplitRoot(const std::vector<internal::PositionSpan>& positions, Build& build);
    // The same for a node below, whose points are already one run in index order.
    void SplitNode(std::uint32_t node, unsigned depth, Build& build);
    void StartPass(std::uint32_t node, unsigned depth, Build& build);
    // After the counting: creates the nodes of the pass's levels below `node` and gives every bucket its
    // place in the point list.
    void LayOutPass(std::uint32_t node, unsigned depth, Build& build);
    void LayOut(std::uint32_t node, unsigned depth, unsigned level, std::uint32_t prefix, Build& build);
    // Appends the eight children of the node, with the given numbers of points; returns child 0's place.
    std::uint32_t AddChildren(std::uint32_t node, const std::uint32_t counts[8]);
    void SetLeafBounds(std::uint32_t node);
    // Gives every inner node the bounds of its children's points, deepest nodes first.
    void SetInnerBounds();
    void IncludeSpans(const std::vector<internal::PositionSpan>& spans);
    // Depth-first box walk. Without `found` it stops at the first point in the box and answers whether
    // there was one; with it, it appends every index found and answers false.
    bool VisitInBox(const geom::TAabb<3, float>& box, std::vector<std::uint32_t>* found) const;
    void AppendText(std::uint32_t node, std::string& text) const;
    void AppendCubes(std::uint32_t node, std::vector<geom::TAabb<3, float>>& cubes) const;

    // Flat node list, root first; empty without a root.
    std::vector<OctreeNode> nodes_;
    // Every point once, grouped so that each node's points are one run (see OctreeNode). A build writes
    // each entry once, so the list is sized without being zero-filled.
    std::vector<Entry, internal::DefaultInitAllocator<Entry>> entries_;
};

} // namespace zolt
