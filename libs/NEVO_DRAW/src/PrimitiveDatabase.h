#pragma once
// The process-wide store of built-in shapes (solids, line, axis tripod, unit square) uploaded once.
// The render system, the glyph drawing and the element renderers draw or share these shapes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "GEOM/Geometry.h"
#include "QOR/ArrayObject.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

enum class GeometryName : std::uint32_t {
    Cube = 0,
    SphereSubdiv0 = 1,
    SphereSubdiv1 = 2,
    SphereSubdiv2 = 3,
    Octahedron = 4,
    Camera = 5,
    PlaneX = 6,
    PlaneY = 7,
    PlaneZ = 8,
};

enum class PrimitiveName : std::uint32_t {
    Line = 0,
    Axes = 1,
    Square = 2,
};

// Display names; values outside the tables give "Unknown Geometry" / "Unknown Primitive".
NEVO_DRAW_EXPORT std::string ToString(GeometryName name);
NEVO_DRAW_EXPORT std::string ToString(PrimitiveName name);

// One uploaded solid: positions at attribute 0, normals at 1 (planes: texture coordinates at 2).
struct Geometry {
    GeometryName name = GeometryName::Cube;
    std::uint32_t vertexCount = 0;
    // Triangles drawn: a third of the indices of a list, two for the planes' four-index strip.
    std::uint32_t triangleCount = 0;
    std::shared_ptr<qor::ArrayObject> arrayObject;
};

class NEVO_DRAW_EXPORT PrimitiveDatabase {
public:
    // The one instance, built (uploaded) on the first call: the context must be current then. After
    // Release the next call with a context current uploads the shapes again, into that context.
    static PrimitiveDatabase& GetSingleton();

    PrimitiveDatabase& operator=(const PrimitiveDatabase& other) = default;

    // Bind, draw once or `instances` times with the shape's own draw mode, unbind. A name outside the
    // tables throws std::out_of_range; a released shape draws nothing.
    void Draw(PrimitiveName name) const;
    void Draw(GeometryName name) const;
    void DrawInstanced(std::uint32_t instances, PrimitiveName name) const;
    void DrawInstanced(std::uint32_t instances, GeometryName name) const;

    // Throw std::out_of_range for a name outside the tables.
    const std::shared_ptr<qor::ArrayObject>& Get(PrimitiveName name) const;
    const Geometry& GetGeometry(GeometryName name) const;

    // Releases the line, the tripod and the square; the geometries stay.
    void Free();
    // Releases every GPU object while the context is still current (the records keep their names and
    // counts); the engine calls it at tear-down, and a host that draws without the engine calls it
    // before destroying its context, since the store itself lives until exit.
    void Release();

    // New array objects the database does not keep. The UV sphere has positions only (pole axis Z); the
    // plane has positions at 0 and texture coordinates at 1, and its axis X or Y selects that plane,
    // any other value the z plane.
    static std::shared_ptr<qor::ArrayObject> GenerateUvSphere(float radius, std::uint32_t segments);
    static std::shared_ptr<qor::ArrayObject> GeneratePlane(const glm::vec3& center, float size, geom::Axis axis);

private:
    PrimitiveDatabase();
    ~PrimitiveDatabase();
    PrimitiveDatabase(const PrimitiveDatabase&) = delete;
    void Upload();

    std::vector<std::shared_ptr<qor::ArrayObject>> primitives;
    std::vector<Geometry> geometries;
    bool released = false;
};

}  // namespace nevo::draw
