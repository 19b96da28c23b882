/*
 * Checks the shortest-path search on small directed graphs whose nodes are positions and whose
 * edges are a matrix of flags. Edge costs come from the distance between nodes, optionally scaled
 * by node weights. The search fills a distance and a predecessor per node, and it reads what those
 * vectors already hold, so the tests cover fresh vectors, preset ones and inputs that must leave
 * them alone.
 */
#include "GEOM/Graph.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <utility>

namespace {

// Graph with the given nodes and directed edges.
geom::Graph MakeGraph(const std::vector<glm::vec3>& nodes, const std::vector<std::pair<unsigned, unsigned>>& edges)
{
    geom::Graph graph;
    graph.nodes = nodes;
    // The matrix is square and starts without edges. The row is the node an edge leaves and the
    // column the one it enters, so a two-way link needs both pairs.
    graph.adjacency.assign(nodes.size(), std::vector<bool>(nodes.size(), false));
    for (const auto& edge : edges) {
        graph.adjacency[edge.first][edge.second] = true;
    }
    return graph;
}

const std::vector<glm::vec3> CHAIN = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

TEST(GraphTest, ShortestPaths)
{
    struct Case {
        const char* name;
        geom::Graph graph;
        unsigned int source;
        // One weight per node; an edge costs its length times the sum of the weights at its two
        // ends.
        std::vector<float> weights; // empty: the unweighted form
        // FLT_MAX marks a node that was not reached.
        std::vector<float> distances;
        // The source and unreached nodes hold 0 in fresh vectors, the same as a real predecessor
        // 0, so only the distance tells them apart.
        std::vector<unsigned int> previous;
    };
    // Only a strictly shorter path replaces an earlier one: 1 + 1 equals the direct edge of 2, and
    // in the last row 3 + 3 + 4 equals the direct 10, so both keep predecessor 0. With weights,
    // going through node 1 starts with (0.5 + 10) times the root of 2, while both steps through
    // node 3 cost the root of 2, so node 2 is reached from 3.
    const Case cases[] = {
        {"chain", MakeGraph(CHAIN, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}), 0, {}, {0, 1, 2}, {0, 0, 1}},
        {"equal detour keeps the direct edge", MakeGraph(CHAIN, {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {0, 2}, {2, 0}}), 0,
         {}, {0, 1, 2}, {0, 0, 0}},
        {"chain from its end", MakeGraph(CHAIN, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}), 2, {}, {2, 1, 0}, {1, 2, 0}},
        {"unreached node", MakeGraph({{0, 0, 0}, {1, 0, 0}, {5, 5, 5}}, {{0, 1}, {1, 0}}), 0, {}, {0, 1, FLT_MAX},
         {0, 0, 0}},
        {"edge only towards the source", MakeGraph({{0, 0, 0}, {1, 0, 0}}, {{1, 0}}), 0, {}, {0, FLT_MAX}, {0, 0}},
        {"weighted chain", MakeGraph(CHAIN, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}), 0, {1, 1, 1}, {0, 2, 4}, {0, 0, 1}},
        {"weights steer the path", MakeGraph({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, -1, 0}}, {{0, 1}, {1, 2}, {0, 3}, {3, 2}}),
         0, {0.5f, 10.0f, 0.5f, 0.5f}, {0, 10.5f * std::sqrt(2.0f), 2 * std::sqrt(2.0f), std::sqrt(2.0f)},
         {0, 0, 3, 0}},
        {"longer hop count, shorter path", MakeGraph({{0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {6, 0, 0}},
                                                     {{0, 1}, {0, 2}, {2, 3}, {3, 1}}),
         0, {}, {0, 10, 3, 6}, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<float> distances;
        std::vector<unsigned int> previous;
        if (c.weights.empty()) {
            geom::DijkstraAlgorithm(c.graph, c.source, distances, previous);
        } else {
            geom::DijkstraAlgorithm(c.graph, c.source, c.weights, distances, previous);
        }
        // Stops before the loop would index the expected values out of range.
        ASSERT_EQ(c.distances.size(), distances.size()) << c.name;
        for (size_t i = 0; i < distances.size(); ++i) {
            EXPECT_FLOAT_EQ(c.distances[i], distances[i]) << c.name << " node " << i;
        }
        EXPECT_EQ(c.previous, previous) << c.name;
    }
}

TEST(GraphTest, SourceOutsideOrShortInputsLeaveOutputsAlone)
{
    const geom::Graph chain = MakeGraph(CHAIN, {{0, 1}, {1, 2}});
    struct Case {
        const char* name;
        geom::Graph graph;
        unsigned int source;
        bool weighted;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {"source equal to n", chain, 3, false, {}},
        {"source far out", chain, 1000, true, {1, 1, 1}},
        {"empty graph", geom::Graph(), 0, false, {}},
        {"fewer weights than nodes", chain, 0, true, {1, 1}},
    };
    for (const Case& c : cases) {
        // One element does not match any graph here, so even resizing the outputs without writing
        // results would be noticed.
        std::vector<float> distances = {-1.0f};
        std::vector<unsigned int> previous = {7u};
        if (c.weighted) {
            geom::DijkstraAlgorithm(c.graph, c.source, c.weights, distances, previous);
        } else {
            geom::DijkstraAlgorithm(c.graph, c.source, distances, previous);
        }
        EXPECT_EQ(std::vector<float>{-1.0f}, distances) << c.name;
        EXPECT_EQ(std::vector<unsigned int>{7u}, previous) << c.name;
    }
}

TEST(GraphTest, ExistingEntriesAreKeptAndShortMatricesHaveNoExtraEdges)
{
    const geom::Graph chain = MakeGraph(CHAIN, {{0, 1}, {1, 0}, {1, 2}, {2, 1}});
    // The vectors are shorter than the graph and grow to three entries. The source is set to 0,
    // but its predecessor stays 9 because no edge improved it. Callers that want a fresh search
    // have to pass empty vectors.
    std::vector<float> distances = {5.0f, 0.5f};
    std::vector<unsigned int> previous = {9u, 9u};
    geom::DijkstraAlgorithm(chain, 0, distances, previous);
    // Node 1 already held 0.5, shorter than its edge: it keeps it and relaxes node 2 from there.
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.5f}), distances);
    EXPECT_EQ((std::vector<unsigned int>{9u, 9u, 1u}), previous);

    geom::Graph short_matrix = chain;
    // Row 2 and the last column of row 1 are gone. Missing entries must read as no edge, so node 2
    // stays unreached although node 1 used to lead to it.
    short_matrix.adjacency.resize(2);
    short_matrix.adjacency[1].resize(2);
    std::vector<float> d;
    std::vector<unsigned int> p;
    geom::DijkstraAlgorithm(short_matrix, 0, d, p);
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f, FLT_MAX}), d);
}

TEST(GraphTest, GraphIsAValue)
{
    geom::Graph graph = MakeGraph(CHAIN, {{0, 1}});
    geom::Graph copy = graph;
    // Changing the copy must not show in the original, so nodes and matrix may not be shared.
    copy.adjacency[0][1] = false;
    copy.nodes[0].x = 9.0f;
    EXPECT_TRUE(graph.adjacency[0][1]);
    EXPECT_EQ(0.0f, graph.nodes[0].x);
    geom::Graph moved = std::move(copy);
    EXPECT_EQ(9.0f, moved.nodes[0].x);
}

} // namespace
