#pragma once
// One cube of an Octree, stored flat in the octree's node list; only the octree reads and writes it.
// Kept as a plain record so that a node costs no allocation of its own.

#include <glm/vec3.hpp>

#include <cstdint>

namespace zolt {

struct OctreeNode {
    // The cube spans centre - size / 2 ... centre + size / 2 on every axis.
    glm::vec3 centre{0.0f};
    float size = 0.0f;
    // Place of child 0 in the octree's node list; the eight children follow one another. 0 for a leaf
    // (the root, at place 0, is nobody's child).
    std::uint32_t first_child = 0;
    // The node's points are the octree's point entries begin ... end - 1: a leaf's in index order, an
    // inner node's as the leaves below it, child 7 first.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    // Whether every point of the node has three numbers as coordinates (none NaN).
    bool comparable = true;
    // Bounds of the node's comparable points (the empty box when there is none); queries prune with
    // them, since they hold exactly the points while the cube's float edges may be off by rounding.
    glm::vec3 lo{0.0f};
    glm::vec3 hi{0.0f};

    bool IsLeaf() const { return first_child == 0; }
    std::uint32_t GetPointCount() const { return end - begin; }
};

} // namespace zolt
