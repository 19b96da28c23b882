/*
 * Builds solids from pieces that hold shared points and faces given as point indices, and flattens
 * them into vertex and index arrays. Points are added first, since faces refer to them by index;
 * orienting and transforming work on that indexed form. Normals are not stored: they follow from
 * the corner order when a piece is appended, so whatever changes points or order beforehand shows
 * in the shading.
 */
#include "NEVO_DRAW/src/internal/PolyMesh.h"

#include <algorithm>
#include <map>

#include <glm/geometric.hpp>

namespace nevo::draw::internal {

namespace {

// Newell's normal: robust for any planar polygon, its length twice the area.
glm::vec3 AreaNormal(const std::vector<glm::vec3>& points, const std::vector<std::uint32_t>& corners) {
    glm::vec3 normal(0.0f);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec3& a = points[corners[i]];
        const glm::vec3& b = points[corners[(i + 1) % corners.size()]];
        // The unit square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0, 0, 2); the reversed
        // order gives (0, 0, -2).
        normal += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return normal;
}

glm::vec3 Centre(const std::vector<glm::vec3>& points, const std::vector<std::uint32_t>& corners) {
    glm::vec3 sum(0.0f);
    for (std::uint32_t corner : corners) {
        sum += points[corner];
    }
    // Needs at least one corner, as an empty face would divide by zero.
    return sum / static_cast<float>(corners.size());
}

void Push(std::vector<float>& values, const glm::vec3& v) {
    values.insert(values.end(), {v.x, v.y, v.z});
}

}  // namespace

// Equal points are not merged: each call gives a new index, and smooth shading joins triangles by
// index.
std::uint32_t PolyMesh::AddPoint(const glm::vec3& point) {
    points_.push_back(point);
    return static_cast<std::uint32_t>(points_.size() - 1);
}

void PolyMesh::AddFlat(const std::vector<std::uint32_t>& corners) {
    flats_.push_back(corners);
}

void PolyMesh::AddSmooth(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    smooths_.push_back({a, b, c});
}

void PolyMesh::OrientOutward() {
    glm::vec3 centroid(0.0f);
    for (const glm::vec3& p : points_) {
        centroid += p;
    }
    centroid /= static_cast<float>(points_.size());
    auto orient = [&](std::vector<std::uint32_t>& face) {
        // Reversing the corners flips the normal's sign. A face whose plane passes through the
        // centroid gives about 0, so its order is not reliably decided here.
        if (glm::dot(AreaNormal(points_, face), Centre(points_, face) - centroid) < 0.0f) {
            std::reverse(face.begin(), face.end());
        }
    };
    std::for_each(flats_.begin(), flats_.end(), orient);
    std::for_each(smooths_.begin(), smooths_.end(), orient);
}

// Corner orders stay as they are, so a mirroring map turns the faces inside out unless
// OrientOutward runs after it.
void PolyMesh::Transform(const std::function<glm::vec3(const glm::vec3&)>& map) {
    for (glm::vec3& p : points_) {
        p = map(p);
    }
}

void PolyMesh::AppendTo(std::vector<float>& positions, std::vector<float>& normals,
                        std::vector<std::uint32_t>& indices) const {
    // Counts the vertices already in the arrays, so the indices of a later piece continue after
    // those of earlier ones.
    auto next = [&] { return static_cast<std::uint32_t>(positions.size() / 3); };
    for (const auto& face : flats_) {
        // The face needs a non-zero area, or there is no direction to normalize.
        const glm::vec3 normal = glm::normalize(AreaNormal(points_, face));
        const std::uint32_t first = next();
        for (std::uint32_t corner : face) {
            Push(positions, points_[corner]);
            Push(normals, normal);
        }
        // Four corners with first = 8 give 8, 9, 10 and 8, 10, 11; fewer than three corners give
        // no triangle.
        for (std::uint32_t i = 1; i + 1 < face.size(); ++i) {
            indices.insert(indices.end(), {first, first + i, first + i + 1});
        }
    }
    // Smooth vertices: one per point, normal = area-weighted mean of the touching triangles' normals.
    std::map<std::uint32_t, glm::vec3> smoothNormals;
    for (const auto& triangle : smooths_) {
        // Left unnormalized: its length is twice the area, which is what weights the sum.
        const glm::vec3 normal = AreaNormal(points_, triangle);
        for (std::uint32_t corner : triangle) {
            smoothNormals[corner] += normal;
        }
    }
    std::map<std::uint32_t, std::uint32_t> vertexOf;
    for (const auto& [point, normal] : smoothNormals) {
        vertexOf[point] = next();
        Push(positions, points_[point]);
        Push(normals, glm::normalize(normal));
    }
    for (const auto& triangle : smooths_) {
        indices.insert(indices.end(), {vertexOf[triangle[0]], vertexOf[triangle[1]], vertexOf[triangle[2]]});
    }
}

PolyMesh MakeBox(const glm::vec3& origin, const glm::vec3& e1, const glm::vec3& e2, const glm::vec3& e3) {
    PolyMesh box;
    for (int corner = 0; corner < 8; ++corner) {
        // Corner 5 (binary 101) is origin + e1 + e3.
        box.AddPoint(origin + float(corner & 1) * e1 + float((corner >> 1) & 1) * e2 + float((corner >> 2) & 1) * e3);
    }
    // Faces by corner bits: x = bit 0, y = bit 1, z = bit 2.
    const std::uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& face : faces) {
        box.AddFlat({face[0], face[1], face[2], face[3]});
    }
    // The table's order faces inward for right-handed edges, and left-handed ones swap that; this
    // call settles both.
    box.OrientOutward();
    return box;
}

PolyMesh MakeAxisBox(const glm::vec3& low, const glm::vec3& high) {
    const glm::vec3 size = high - low;
    return MakeBox(low, {size.x, 0.0f, 0.0f}, {0.0f, size.y, 0.0f}, {0.0f, 0.0f, size.z});
}

ShapeData SolidFromPieces(const std::vector<PolyMesh>& pieces) {
    std::vector<float> positions;
    std::vector<float> normals;
    ShapeData shape;
    for (const PolyMesh& piece : pieces) {
        piece.AppendTo(positions, normals, shape.indices);
    }
    // Counted before the next line moves the positions away.
    shape.vertexCount = static_cast<std::uint32_t>(positions.size() / 3);
    shape.attributes = {{0, 3, std::move(positions)}, {1, 3, std::move(normals)}};
    shape.mode = qor::DrawMode::Triangles;
    return shape;
}

}  // namespace nevo::draw::internal
