#pragma once
// Graph of points in space with edges from an adjacency matrix, and the shortest paths from one node;
// exported for hosts that walk surfaces or skeleton-like structures.

#include <vector>

#include <glm/glm.hpp>

#include "geom_export.h"

namespace geom {

struct GEOM_EXPORT Graph {
    // Node i sits at nodes[i].
    std::vector<glm::vec3> nodes;
    // adjacency[u][v] is an edge from u to v; an undirected graph sets both directions. Entries missing
    // from a short matrix count as no edge.
    std::vector<std::vector<bool>> adjacency;
};

// Shortest path lengths from source (edge length = Euclidean distance of the nodes) into distances, the
// node before each one on its path into previous. Unreached nodes keep the largest float and previous 0.
// The vectors are grown to the node count (existing entries are kept); a source outside the node range
// changes nothing.
GEOM_EXPORT void DijkstraAlgorithm(const Graph& graph, unsigned int source, std::vector<float>& distances,
                                   std::vector<unsigned int>& previous);

// The same with the edge u-v lengthened to (weights[u] + weights[v]) * distance. Fewer weights than nodes
// change nothing.
GEOM_EXPORT void DijkstraAlgorithm(const Graph& graph, unsigned int source, const std::vector<float>& weights,
                                   std::vector<float>& distances, std::vector<unsigned int>& previous);

} // namespace geom
