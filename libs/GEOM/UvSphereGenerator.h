#pragma once
// Vertices and triangles of a sphere tessellated along longitude and latitude (pole axis z); the renderer
// builds its sphere primitive from it.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "geom_export.h"

namespace geom {

class GEOM_EXPORT UvSphereGenerator {
public:
    // n segments around the axis and n from pole to pole; n = 0 gives no vertices and no triangles.
    explicit UvSphereGenerator(std::uint32_t n = 8);

    // (n + 1)^2 points, index (n + 1) * j + i for longitude i and latitude j (j = 0 the south pole); the
    // poles and the seam are repeated, not shared.
    std::vector<glm::vec3> GenVertices(const glm::vec3& center, float radius) const;
    // 2 n^2 counter-clockwise triangles (seen from outside) into the list of GenVertices, cell by cell with
    // latitude fastest; the cells at the poles give zero-area triangles.
    std::vector<glm::uvec3> GenIndices() const;

private:
    std::uint32_t n_;
};

} // namespace geom
