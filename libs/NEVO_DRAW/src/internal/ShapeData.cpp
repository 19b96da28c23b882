/*
 * Builds the vertex data of the built-in shapes on the CPU and hands a finished shape to an array
 * object. Each builder fills a ShapeData with packed float lists by input location, a vertex
 * count, a draw mode and, where corners are shared or reordered, indices. Cube and bone go through
 * the PolyMesh pieces, while the other builders write their lists directly. Only Upload touches
 * GL, so it comes last and needs a current context.
 */
#include "NEVO_DRAW/src/internal/ShapeData.h"

#include <cmath>
#include <map>
#include <tuple>

#include <glm/geometric.hpp>

#include "GEOM/UvSphereGenerator.h"
#include "NEVO_DRAW/src/internal/PolyMesh.h"
#include "ZOLT/src/Color.h"

namespace nevo::draw::internal {

namespace {

// Appends exactly three floats, which is why the builders get a vertex count, or the next free
// index, as size / 3.
void Push(std::vector<float>& values, const glm::vec3& v) {
    values.insert(values.end(), {v.x, v.y, v.z});
}

// The twelve icosahedron corners: poles on Y, the upper ring at longitudes 0, ±72, ±144 degrees and the
// lower ring at ±36, ±108, 180 (longitude = atan2(z, x)).
std::vector<glm::vec3> IcosahedronCorners() {
    const float pi = 3.14159265358979f;
    // Height and radius of a ring lie on the unit sphere: 1/5 + 4/5 = 1.
    const float ringY = 1.0f / std::sqrt(5.0f);
    const float ringRadius = 2.0f / std::sqrt(5.0f);
    // The poles take entries 0 and 1, then upper and lower ring corners alternate from entry 2.
    // IcosahedronFaces relies on entry 0 and entry 2 being neighbours.
    std::vector<glm::vec3> corners = {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    for (int i = 0; i < 5; ++i) {
        const float upper = 2.0f * pi * static_cast<float>(i) / 5.0f;
        const float lower = upper + pi / 5.0f;
        corners.push_back({ringRadius * std::cos(upper), ringY, ringRadius * std::sin(upper)});
        corners.push_back({ringRadius * std::cos(lower), -ringY, ringRadius * std::sin(lower)});
    }
    return corners;
}

// Every triple of mutually nearest corners is a face, wound counter-clockwise seen from outside.
std::vector<glm::uvec3> IcosahedronFaces(const std::vector<glm::vec3>& corners) {
    // Pole to upper ring is one edge, about 1.051. The one percent absorbs rounding and stays far
    // below the next larger corner distance, about 1.701, so no false neighbours get in.
    const float edge = glm::distance(corners[0], corners[2]) * 1.01f;
    auto near = [&](std::size_t a, std::size_t b) { return glm::distance(corners[a], corners[b]) < edge; };
    std::vector<glm::uvec3> faces;
    // With a < b < c each of the 20 faces is found once, whatever its winding.
    for (std::uint32_t a = 0; a < corners.size(); ++a) {
        for (std::uint32_t b = a + 1; b < corners.size(); ++b) {
            for (std::uint32_t c = b + 1; c < corners.size(); ++c) {
                if (near(a, b) && near(b, c) && near(a, c)) {
                    const glm::vec3 normal = glm::cross(corners[b] - corners[a], corners[c] - corners[a]);
                    // The solid is centred on the origin, so the sum of a face's corners points
                    // outwards. A normal against it means a, b, c runs clockwise from outside, and
                    // swapping b and c turns it round.
                    const bool outward = glm::dot(normal, corners[a] + corners[b] + corners[c]) > 0.0f;
                    faces.push_back(outward ? glm::uvec3(a, b, c) : glm::uvec3(a, c, b));
                }
            }
        }
    }
    return faces;
}

}  // namespace

// The pointer leads into the attribute list and is good only until that list changes. With a
// repeated location the first entry wins.
const ShapeData::Attribute* ShapeData::Find(unsigned int location) const {
    for (const Attribute& attribute : attributes) {
        if (attribute.location == location) {
            return &attribute;
        }
    }
    return nullptr;
}

// Edge length 1, centred on the origin.
ShapeData BuildCube() {
    return SolidFromPieces({MakeAxisBox(glm::vec3(-0.5f), glm::vec3(0.5f))});
}

// Each face becomes frequency² triangles: frequency 2 gives 80 triangles over 42 shared vertices
// (12 corners and 30 edge midpoints). Frequency 0 runs no loop and yields an empty shape, so the
// division by f is not reached.
ShapeData BuildIcosphere(std::uint32_t frequency) {
    const std::vector<glm::vec3> corners = IcosahedronCorners();
    const float f = static_cast<float>(frequency);
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    // Points on shared edges are computed once per face; they meet again through their rounded position.
    std::map<std::tuple<long, long, long>, std::uint32_t> known;
    // Returns the index of the point pushed out to the sphere, adding it on first sight. The key
    // is taken after normalizing, in steps of 1e-5, which is much coarser than the float error
    // between two faces' results for one point.
    auto vertex = [&](const glm::vec3& point) {
        const glm::vec3 onSphere = glm::normalize(point);
        const auto key = std::make_tuple(std::lround(onSphere.x * 1e5f), std::lround(onSphere.y * 1e5f),
                                         std::lround(onSphere.z * 1e5f));
        const auto found = known.find(key);
        if (found != known.end()) {
            return found->second;
        }
        const auto index = static_cast<std::uint32_t>(positions.size() / 3);
        Push(positions, onSphere);
        known.emplace(key, index);
        return index;
    };
    for (const glm::uvec3& face : IcosahedronFaces(corners)) {
        const glm::vec3 a = corners[face.x], b = corners[face.y], c = corners[face.z];
        // Grid point (i, j) of the face: (0, 0) is a, (frequency, 0) is b and (0, frequency) is c.
        // The three weights add up to f, hence the division.
        auto at = [&](std::uint32_t i, std::uint32_t j) {
            return vertex((a * (f - float(i) - float(j)) + b * float(i) + c * float(j)) / f);
        };
        for (std::uint32_t i = 0; i < frequency; ++i) {
            for (std::uint32_t j = 0; i + j < frequency; ++j) {
                // The calls to at may grow positions but leave indices alone, so the end iterator
                // passed here stays valid.
                indices.insert(indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
                // The second triangle fills the gap between upright ones and does not exist along
                // the edge from b to c. At frequency 2 a face has three upright triangles and one
                // inverted; both kinds keep the face's winding.
                if (i + j + 1 < frequency) {
                    indices.insert(indices.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
                }
            }
        }
    }
    ShapeData shape;
    shape.vertexCount = static_cast<std::uint32_t>(positions.size() / 3);
    // Must be copied before the next statement moves positions away.
    std::vector<float> normals = positions;
    shape.attributes = {{0, 3, std::move(positions)}, {1, 3, std::move(normals)}};
    shape.indices = std::move(indices);
    shape.mode = qor::DrawMode::Triangles;
    return shape;
}

ShapeData BuildOctahedron() {
    PolyMesh bone;
    const std::uint32_t tail = bone.AddPoint({0.0f, 0.0f, 0.0f});
    const std::uint32_t tip = bone.AddPoint({1.0f, 0.0f, 0.0f});
    // The four points go round the square in order, so that waist[i] and waist[(i + 1) % 4] share
    // a side.
    const std::uint32_t waist[4] = {bone.AddPoint({0.15f, 0.1f, 0.1f}), bone.AddPoint({0.15f, -0.1f, 0.1f}),
                                    bone.AddPoint({0.15f, -0.1f, -0.1f}), bone.AddPoint({0.15f, 0.1f, -0.1f})};
    // Tip and tail faces use the same waist order and so face opposite ways round; OrientOutward
    // is left to settle the winding before the solid is made.
    for (int i = 0; i < 4; ++i) {
        bone.AddFlat({tip, waist[i], waist[(i + 1) % 4]});
        bone.AddFlat({tail, waist[i], waist[(i + 1) % 4]});
    }
    bone.OrientOutward();
    return SolidFromPieces({bone});
}

ShapeData BuildPlane(const glm::vec3& center, float size, geom::Axis axis, bool builtIn) {
    const float h = size / 2.0f;
    glm::vec3 corners[4] = {center, center, center, center};
    // Moves the four corners by half the size along two coordinate indices (0 = x, 1 = y, 2 = z);
    // the third keeps the centre's value.
    auto offset = [&](int first, int second, const float (&signs)[4][2]) {
        for (int i = 0; i < 4; ++i) {
            corners[i][first] += signs[i][0] * h;
            corners[i][second] += signs[i][1] * h;
        }
    };
    // The sign tables run counter-clockwise seen from the positive axis. For Y the order differs
    // because x cross z points to -y: the first step goes along z, the second along x, and z cross
    // x gives +y.
    if (axis == geom::X) {
        offset(1, 2, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    } else if (axis == geom::Y) {
        offset(0, 2, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    } else {
        offset(0, 1, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    }
    ShapeData shape;
    shape.vertexCount = 4;
    std::vector<float> positions;
    for (const glm::vec3& corner : corners) {
        Push(positions, corner);
    }
    // One pair per corner in the order of the sign tables, so u grows from corner 0 to 1 and v
    // from 1 to 2.
    std::vector<float> texCoords = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    shape.attributes.push_back({0, 3, std::move(positions)});
    if (builtIn) {
        std::vector<float> normals;
        for (int i = 0; i < 4; ++i) {
            Push(normals, geom::AxisToVector(axis));
        }
        shape.attributes.push_back({1, 3, std::move(normals)});
        shape.attributes.push_back({2, 2, std::move(texCoords)});
    } else {
        shape.attributes.push_back({1, 2, std::move(texCoords)});
    }
    // The strip gives (1, 2, 0) and, with the flip of every second triangle, (0, 2, 3), both wound
    // like the corners 0, 1, 2, 3.
    shape.indices = {1, 2, 0, 3};
    shape.mode = qor::DrawMode::TriangleStrip;
    return shape;
}

// The unit segment along X, without indices, so Upload adds no element buffer.
ShapeData BuildLine() {
    ShapeData shape;
    shape.vertexCount = 2;
    shape.attributes = {{0, 3, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}};
    shape.mode = qor::DrawMode::Lines;
    return shape;
}

ShapeData BuildAxes() {
    const zolt::Color3f axisColors[3] = {zolt::Color3b{214, 44, 54}, zolt::Color3b{31, 140, 69},
                                         zolt::Color3b{5, 157, 255}};
    std::vector<float> positions;
    std::vector<float> colors;
    // The loop number serves as both geom::Axis value and colour index, so the colours must stand
    // in the order of the enum.
    for (int axis = 0; axis < 3; ++axis) {
        Push(positions, glm::vec3(0.0f));
        Push(positions, geom::AxisToVector(static_cast<geom::Axis>(axis)));
        // Both ends get the same colour, so it does not blend along the line.
        for (int end = 0; end < 2; ++end) {
            colors.insert(colors.end(), {axisColors[axis].r, axisColors[axis].g, axisColors[axis].b});
        }
    }
    ShapeData shape;
    shape.vertexCount = 6;
    shape.attributes = {{0, 3, std::move(positions)}, {1, 3, std::move(colors)}};
    shape.mode = qor::DrawMode::Lines;
    return shape;
}

// The unit square in two dimensions, where each corner's position is also its texture coordinate.
// The strip order is that of BuildPlane.
ShapeData BuildSquare() {
    const std::vector<float> corners = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    ShapeData shape;
    shape.vertexCount = 4;
    shape.attributes = {{0, 2, corners}, {1, 2, corners}};
    shape.indices = {1, 2, 0, 3};
    shape.mode = qor::DrawMode::TriangleStrip;
    return shape;
}

// Vertices and indices must come from the same generator, since the indices refer to the order of
// its points for this segment count.
ShapeData BuildUvSphere(float radius, std::uint32_t segments) {
    const geom::UvSphereGenerator generator(segments);
    std::vector<float> positions;
    for (const glm::vec3& point : generator.GenVertices(glm::vec3(0.0f), radius)) {
        Push(positions, point);
    }
    ShapeData shape;
    shape.vertexCount = static_cast<std::uint32_t>(positions.size() / 3);
    shape.attributes = {{0, 3, std::move(positions)}};
    for (const glm::uvec3& triangle : generator.GenIndices()) {
        shape.indices.insert(shape.indices.end(), {triangle.x, triangle.y, triangle.z});
    }
    shape.mode = qor::DrawMode::Triangles;
    return shape;
}

// Only a pointer is passed per attribute, without a length, so values must hold vertexCount times
// components floats. Any component count other than 2 is taken as 3.
std::shared_ptr<qor::ArrayObject> Upload(const ShapeData& shape) {
    auto array = qor::ArrayObject::Create(shape.vertexCount);
    array->Bind();
    for (const ShapeData::Attribute& attribute : shape.attributes) {
        if (attribute.components == 2) {
            array->AddBufferBinding2f(attribute.location, attribute.values.data());
        } else {
            array->AddBufferBinding3f(attribute.location, attribute.values.data());
        }
    }
    if (!shape.indices.empty()) {
        array->AddElementBuffer(shape.indices.data(), static_cast<std::uint32_t>(shape.indices.size()));
    }
    array->SetDrawMode(shape.mode);
    array->Unbind();
    return array;
}

}  // namespace nevo::draw::internal
