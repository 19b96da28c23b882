#pragma once
// Static 3D k-d tree over the positions of one point cloud or of several taken together, answering
// axis-aligned box queries. Offered to hosts; nothing else in the library builds one.

#include "GEOM/Geometry.h"
#include "zolt_export.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace zolt {

class PointCloud;

// The tree copies the positions when it is built: later changes to the clouds are not seen until it is
// initialised again. Move-only.
class ZOLT_EXPORT KdTree {
public:
    KdTree();
    explicit KdTree(const PointCloud& cloud);
    explicit KdTree(std::vector<const PointCloud*> clouds);
    KdTree(KdTree&& other) noexcept;
    KdTree& operator=(KdTree&& other) noexcept;
    KdTree(const KdTree&) = delete;
    KdTree& operator=(const KdTree&) = delete;
    ~KdTree();

    // Replaces the tree with one over the cloud's points; point i gets index i.
    void Initialize(const PointCloud& cloud);
    // Replaces the tree with one over the clouds' points taken in list order; each point's index is its
    // place in that concatenated list. Null entries and clouds without positions are reported and skipped.
    void Initialize(std::vector<const PointCloud*> clouds);

    // A point lies in the box when min <= coordinate <= max on every axis (both bounds included).
    bool IsPointInRange(const geom::TAabb<3, float>& box) const;
    // Replaces `result` with the indices of the points in the box, in depth-first order of the tree (a
    // node before its lower subtree, the lower subtree before the upper one). A null `result` is ignored.
    void GetPointsInRange(const geom::TAabb<3, float>& box, std::vector<std::uint32_t>* result) const;

private:
    // One indexed point. The nodes are stored flat in depth-first pre-order: a subtree of n nodes starting
    // at node i holds its lower subtree (n / 2 nodes) from i + 1 and its upper subtree after that, and the
    // split axis is the depth modulo 3, so no links are stored.
    struct Node {
        glm::vec3 position;
        std::uint32_t index;
    };

    std::vector<Node> nodes_;
    // Bounds of all indexed positions; the query narrows them on the way down.
    geom::TAabb<3, float> bounds_;
};

} // namespace zolt
