#pragma once
// Vertex data of one shape on the CPU, before it becomes a qor::ArrayObject: the primitive database's
// built-in shapes and its factories fill one, the tests read it without any GL context.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "GEOM/Geometry.h"
#include "QOR/ArrayObject.h"
#include "nevo_draw_export.h"

namespace nevo::draw::internal {

struct NEVO_DRAW_EXPORT ShapeData {
    // One tightly packed float buffer read by one shader input location.
    struct Attribute {
        unsigned int location;
        int components;
        std::vector<float> values;
    };

    std::uint32_t vertexCount = 0;
    std::vector<Attribute> attributes;
    // Empty: drawn without an element buffer.
    std::vector<std::uint32_t> indices;
    qor::DrawMode mode = qor::DrawMode::Triangles;

    // Null when the shape has no attribute at that location.
    const Attribute* Find(unsigned int location) const;
};

// The solids: positions at 0, normals at 1; counter-clockwise triangles seen from the normals' side.
NEVO_DRAW_EXPORT ShapeData BuildCube();
// The icosahedron with its poles on the Y axis, each face split at `frequency` (1, 2, 4, ...) and
// pushed out to the unit sphere; normal = position.
NEVO_DRAW_EXPORT ShapeData BuildIcosphere(std::uint32_t frequency);
// The bone from (0, 0, 0) to (1, 0, 0) with its square waist at x = 0.15.
NEVO_DRAW_EXPORT ShapeData BuildOctahedron();
// A film camera on a tripod standing on z = 0, twelve separate parts.
NEVO_DRAW_EXPORT ShapeData BuildCameraModel();

// Square of side `size` around `center`, normal to the axis (X, Y, anything else Z), drawn as a strip
// of two triangles facing the positive axis. Built-in planes carry normals at 1 and texture coordinates
// at 2; generated planes texture coordinates at 1 and no normals.
NEVO_DRAW_EXPORT ShapeData BuildPlane(const glm::vec3& center, float size, geom::Axis axis, bool builtIn);

NEVO_DRAW_EXPORT ShapeData BuildLine();
NEVO_DRAW_EXPORT ShapeData BuildAxes();
NEVO_DRAW_EXPORT ShapeData BuildSquare();
// Positions only, around the origin, pole axis Z.
NEVO_DRAW_EXPORT ShapeData BuildUvSphere(float radius, std::uint32_t segments);

// Uploads the shape into a new array object; needs a current context.
std::shared_ptr<qor::ArrayObject> Upload(const ShapeData& shape);

}  // namespace nevo::draw::internal
