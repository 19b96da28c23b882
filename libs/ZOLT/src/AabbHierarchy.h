#pragma once
// Two-way bounding-box tree over a triangle list that reports where a line crosses the triangles.
// Hosts use it to pick on meshes or to cast lines through triangle soups.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "zolt_export.h"

namespace zolt {

class ZOLT_EXPORT AabbHierarchy {
public:
    // Builds the tree over the triangles inside the given box, which becomes the root box unchanged.
    // When the root splits, the caller's vector is left sorted by centroid x.
    AabbHierarchy(std::vector<geom::Triangle3>& triangles, const geom::TAabb<3, float>& box);
    AabbHierarchy(AabbHierarchy&& other) noexcept;
    AabbHierarchy& operator=(AabbHierarchy&& other) noexcept;
    AabbHierarchy(const AabbHierarchy&) = delete;
    AabbHierarchy& operator=(const AabbHierarchy&) = delete;
    ~AabbHierarchy();

    // Appends the points where the line crosses triangles that do not face against its direction
    // (dot(direction, normal) >= 0), depth first, lower child before upper, in leaf order. A triangle kept
    // in several entered leaves is reported once per leaf. Existing entries of `hits` stay in front; a
    // null `hits` is refused with a logged failure. Safe to call from several threads at once.
    void GetIntersections(const geom::Line<3>& line, std::vector<glm::vec3>* hits) const;

    // A node holding at most this many triangles is a leaf.
    static constexpr std::uint8_t LEAF_LIMIT = 10;
    // Successive splits that separate nothing before a branch ends in a leaf anyway.
    static constexpr std::uint8_t RETRY_LIMIT = 3;
    // Depth of the deepest node; a branch reaching it ends in a leaf.
    static constexpr std::uint8_t DEPTH_LIMIT = 255;

private:
    // Nodes are stored depth first: the lower child of an inner node directly follows it, the upper child
    // sits at `first_or_upper`. A leaf's triangles are the `count` entries of `leaf_items_` from
    // `first_or_upper`.
    struct Node {
        geom::TAabb<3, float> box;
        std::uint32_t first_or_upper = 0;
        std::uint32_t count = INNER;

        static constexpr std::uint32_t INNER = 0xFFFFFFFFu;
    };

    // A triangle with the normal of its vertex order, kept together for the facing test.
    struct LeafTriangle {
        glm::vec3 normal;
        geom::Triangle3 triangle;
    };

    struct Builder;

    std::vector<Node> nodes_;
    // Leaves may share triangles, so they hold indices; the triangles are stored once, in the order in
    // which a depth-first walk first meets them.
    std::vector<std::uint32_t> leaf_items_;
    std::vector<LeafTriangle> triangles_;
};

} // namespace zolt
