#pragma once
// Clouds, random boxes and brute-force answers for the tests of the k-d tree, the octree and the point
// selector.

#include "GEOM/Geometry.h"
#include "ZOLT/src/PointCloud.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace index_test {

using Box = geom::TAabb<3, float>;

inline std::shared_ptr<zolt::PointCloud> MakeCloud(const std::vector<glm::vec3>& positions)
{
    auto cloud = std::make_shared<zolt::PointCloud>();
    cloud->Resize(static_cast<std::uint32_t>(positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        cloud->GetPositions()[i] = positions[i];
    }
    return cloud;
}

// Uniform in the cube -1 ... 1.
inline std::vector<glm::vec3> UniformPositions(std::size_t count, std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<glm::vec3> positions(count);
    for (glm::vec3& p : positions) {
        p = {coordinate(random), coordinate(random), coordinate(random)};
    }
    return positions;
}

// A few dense blobs, so that trees get deep and unbalanced.
inline std::vector<glm::vec3> ClusteredPositions(std::size_t count, std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::normal_distribution<float> spread(0.0f, 0.02f);
    std::vector<glm::vec3> centres(5);
    for (glm::vec3& c : centres) {
        c = {coordinate(random), coordinate(random), coordinate(random)};
    }
    std::vector<glm::vec3> positions(count);
    for (std::size_t i = 0; i < count; ++i) {
        positions[i] = centres[i % centres.size()] + glm::vec3(spread(random), spread(random), spread(random));
    }
    return positions;
}

// A range scan: a side x side camera at the origin looking along +z at a floor, a back wall and a ball,
// with a little depth noise, scaled into about -1 ... 1. The points lie on surfaces, dense near the
// camera and sparse far from it, in scan order.
inline std::vector<glm::vec3> ScanPositions(int side, std::mt19937& random)
{
    std::normal_distribution<float> noise(0.0f, 0.002f);
    const float half_fov = 0.58f;
    const glm::vec3 ball(0.3f, 0.0f, 4.0f);
    std::vector<glm::vec3> positions;
    for (int v = 0; v < side; ++v) {
        for (int u = 0; u < side; ++u) {
            const glm::vec3 d = glm::normalize(glm::vec3((2.0f * (u + 0.5f) / side - 1.0f) * half_fov,
                                                         (2.0f * (v + 0.5f) / side - 1.0f) * half_fov, 1.0f));
            float t = 8.0f / d.z;  // the wall
            if (d.y < 0.0f) {
                t = std::min(t, -1.5f / d.y);  // the floor
            }
            const float b = glm::dot(d, ball);
            const float disc = b * b - glm::dot(ball, ball) + 1.0f;
            if (disc >= 0.0f) {
                t = std::min(t, b - std::sqrt(disc));
            }
            positions.push_back(d * (t + noise(random)) * 0.25f - glm::vec3(0.0f, 0.0f, 1.0f));
        }
    }
    return positions;
}

// A box inside -1.2 ... 1.2 with edges up to `max_edge`.
inline Box RandomBox(std::mt19937& random, float max_edge)
{
    std::uniform_real_distribution<float> corner(-1.2f, 1.2f);
    std::uniform_real_distribution<float> edge(0.0f, max_edge);
    const glm::vec3 min(corner(random), corner(random), corner(random));
    return Box(min, min + glm::vec3(edge(random), edge(random), edge(random)));
}

// min <= p <= max on every axis; a NaN coordinate is in no box.
inline bool InBox(const Box& box, const glm::vec3& p)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!(box.min[axis] <= p[axis] && p[axis] <= box.max[axis])) {
            return false;
        }
    }
    return true;
}

// Indices of the points in the box (bounds included), ascending.
inline std::vector<std::uint32_t> BruteForceInBox(const std::vector<glm::vec3>& positions, const Box& box)
{
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (InBox(box, positions[i])) {
            found.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return found;
}

// Indices of the points strictly within the radius, ascending.
inline std::vector<std::uint32_t> BruteForceInSphere(const std::vector<glm::vec3>& positions, const glm::vec3& centre,
                                                      float radius)
{
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 d = positions[i] - centre;
        if (glm::dot(d, d) < radius * radius) {
            found.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return found;
}

inline std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> indices)
{
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace index_test
