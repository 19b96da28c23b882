#pragma once
// The data and view shared by the element benchmarks and their references: random coloured point
// clouds in the unit cube and a UV sphere of a million triangles, seen at 1280 x 720 from one camera.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "GEOM/UvSphereGenerator.h"

namespace bench {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
const glm::vec3 EYE(2.2f, -2.6f, 1.8f);
const glm::vec3 TARGET(0.0f);
const glm::vec3 UP(0.0f, 0.0f, 1.0f);
constexpr float FOV_Y = 0.8f;  // radians
constexpr float NEAR = 0.1f;
constexpr float FAR = 20.0f;

struct Cloud {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colors;
};

inline Cloud RandomCloud(std::uint32_t count) {
    Cloud cloud;
    cloud.positions.resize(count);
    cloud.colors.resize(count);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (std::uint32_t i = 0; i < count; ++i) {
        cloud.positions[i] = {coordinate(random), coordinate(random), coordinate(random)};
        cloud.colors[i] = cloud.positions[i] * 0.5f + 0.5f;
    }
    return cloud;
}

struct Sphere {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::uvec3> triangles;
};

// 2 n^2 triangles: n = 708 gives just over a million.
inline Sphere MillionTriangleSphere() {
    const std::uint32_t segments = 708;
    geom::UvSphereGenerator generator(segments);
    Sphere sphere;
    sphere.positions = generator.GenVertices(glm::vec3(0.0f), 1.0f);
    sphere.normals.reserve(sphere.positions.size());
    for (const glm::vec3& p : sphere.positions) {
        sphere.normals.push_back(glm::length(p) > 0.0f ? glm::normalize(p) : glm::vec3(0.0f, 0.0f, 1.0f));
    }
    sphere.triangles = generator.GenIndices();
    return sphere;
}

}  // namespace bench
