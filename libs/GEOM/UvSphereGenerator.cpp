/*
 * Builds a sphere as a square grid of longitude and latitude points, plus the triangles joining
 * them. Vertices and indices are generated independently and fit together only through the shared
 * index formula, so a change of layout must be made in both.
 */
#include "GEOM/UvSphereGenerator.h"

#include <cmath>

namespace geom {

UvSphereGenerator::UvSphereGenerator(std::uint32_t n) : n_(n) {}

std::vector<glm::vec3> UvSphereGenerator::GenVertices(const glm::vec3& center, float radius) const
{
    if (n_ == 0) {
        return {};
    }
    constexpr float PI = 3.1415927f;
    const size_t row = static_cast<size_t>(n_) + 1;
    std::vector<glm::vec3> vertices(row * row);
    const float n = static_cast<float>(n_);
    for (std::uint32_t i = 0; i <= n_; ++i) {
        const float u = static_cast<float>(i) / n;
        const float theta = 2.0f * u * PI;
        const float cos_theta = std::cos(theta);
        const float sin_theta = std::sin(theta);
        for (std::uint32_t j = 0; j <= n_; ++j) {
            const float v = static_cast<float>(j) / n;
            const float phi = (v - 0.5f) * PI;
            const glm::vec3 unit(cos_theta * std::cos(phi), sin_theta * std::cos(phi), std::sin(phi));
            // With n = 8, i = 2 and j = 4, theta is a quarter turn and phi is 0, so index 38 lies
            // on the equator along +y.
            vertices[row * j + i] = center + radius * unit;
        }
    }
    return vertices;
}

std::vector<glm::uvec3> UvSphereGenerator::GenIndices() const
{
    std::vector<glm::uvec3> indices;
    const std::uint32_t n = n_;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t a = (n + 1) * j + i;
            // With n = 8, cell (0, 0) gives (0, 1, 10) and (10, 9, 0).
            indices.emplace_back(a, a + 1, a + n + 2);
            indices.emplace_back(a + n + 2, a + n + 1, a);
        }
    }
    return indices;
}

} // namespace geom
