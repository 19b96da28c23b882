#pragma once
// One closed (or open) piece of a solid made of flat polygons and smoothly shaded triangles.
// The cube, the bone octahedron and the camera model are put together from these pieces.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "NEVO_DRAW/src/internal/ShapeData.h"

namespace nevo::draw::internal {

class PolyMesh {
public:
    std::uint32_t AddPoint(const glm::vec3& point);
    // A planar polygon with its own vertices and one face normal, split into a fan of triangles.
    void AddFlat(const std::vector<std::uint32_t>& corners);
    // A triangle whose corners share their vertex (and averaged normal) with every smooth triangle
    // at the same point.
    void AddSmooth(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    // Turns every face so that it faces away from the centroid of the points: outward for the convex
    // pieces this is used for.
    void OrientOutward();
    void Transform(const std::function<glm::vec3(const glm::vec3&)>& map);
    const std::vector<glm::vec3>& GetPoints() const { return points_; }

    // Appends positions (3 floats) and normals (3 floats) and the triangles' indices.
    void AppendTo(std::vector<float>& positions, std::vector<float>& normals, std::vector<std::uint32_t>& indices) const;

private:
    std::vector<glm::vec3> points_;
    std::vector<std::vector<std::uint32_t>> flats_;
    std::vector<std::vector<std::uint32_t>> smooths_;
};

// The six faces of the parallelepiped origin + a·e1 + b·e2 + c·e3 (a, b, c in 0..1).
PolyMesh MakeBox(const glm::vec3& origin, const glm::vec3& e1, const glm::vec3& e2, const glm::vec3& e3);
PolyMesh MakeAxisBox(const glm::vec3& low, const glm::vec3& high);

// Positions and normals of pieces as one solid with a triangle list.
ShapeData SolidFromPieces(const std::vector<PolyMesh>& pieces);

}  // namespace nevo::draw::internal
