/*
 * Finds shortest paths from one node with Dijkstra's method, scanning linearly for the nearest
 * node instead of keeping a heap, so time grows with the square of the node count. Both public
 * overloads end in the same routine, the plain one passing null for the weights. That routine
 * settles one node per step and then relaxes the edges leaving it.
 */
#include "GEOM/Graph.h"

#include <cfloat>

namespace geom {

namespace {

void RunDijkstra(const Graph& graph, unsigned int source, const std::vector<float>* weights,
                 std::vector<float>& distances, std::vector<unsigned int>& previous)
{
    const size_t n = graph.nodes.size();
    if (source >= n) {
        return;
    }
    distances.resize(n, FLT_MAX);
    distances[source] = 0.0f;
    previous.resize(n, 0u);

    // Visiting in index order among equal distances is the same as scanning an ordered unvisited list.
    std::vector<bool> visited(n, false);
    for (size_t step = 0; step < n; ++step) {
        // n means that no candidate has been found yet. Each of the n steps settles one node, so
        // an unvisited one remains to be found and u is a valid index after the scan.
        size_t u = n;
        float best = FLT_MAX;
        for (size_t i = 0; i < n; ++i) {
            if (visited[i]) {
                continue;
            }
            if (u == n) {
                u = i; // the first unvisited node when every remaining one is unreached
            }
            if (distances[i] < best) {
                best = distances[i];
                u = i;
            }
        }
        visited[u] = true;

        if (distances[u] == FLT_MAX || u >= graph.adjacency.size()) {
            continue;
        }
        const std::vector<bool>& edges = graph.adjacency[u];
        // Cutting a row longer than the node count keeps v a valid node index.
        const size_t row = edges.size() < n ? edges.size() : n;
        for (size_t v = 0; v < row; ++v) {
            if (visited[v] || !edges[v]) {
                continue;
            }
            float w = glm::distance(graph.nodes[u], graph.nodes[v]);
            if (weights != nullptr) {
                // Weights 1 and 2 at the ends of an edge of length 3 give 3 * (1 + 2) = 9.
                w *= (*weights)[u] + (*weights)[v];
            }
            const float alt = distances[u] + w;
            if (distances[v] > alt) {
                distances[v] = alt;
                previous[v] = static_cast<unsigned int>(u);
            }
        }
    }
}

} // namespace

void DijkstraAlgorithm(const Graph& graph, unsigned int source, std::vector<float>& distances,
                       std::vector<unsigned int>& previous)
{
    RunDijkstra(graph, source, nullptr, distances, previous);
}

void DijkstraAlgorithm(const Graph& graph, unsigned int source, const std::vector<float>& weights,
                       std::vector<float>& distances, std::vector<unsigned int>& previous)
{
    if (weights.size() < graph.nodes.size()) {
        return;
    }
    RunDijkstra(graph, source, &weights, distances, previous);
}

} // namespace geom
