/*
 * Builds the built-in shapes on the CPU, uploads them once and draws them by name. Upload fills
 * two vectors whose positions equal the enum values, so that a lookup is a plain index. Release
 * empties the array pointers but keeps the entries, and the next GetSingleton call with a current
 * context fills them again. The two Generate functions bypass the store and hand the new array to
 * the caller.
 */
#include "NEVO_DRAW/src/PrimitiveDatabase.h"

#include "NEVO_DRAW/src/internal/ShapeData.h"
#include "QOR/OpenGlInfo.h"

namespace nevo::draw {

namespace {

internal::ShapeData BuildGeometry(GeometryName name) {
    switch (name) {
        case GeometryName::Cube: return internal::BuildCube();
        case GeometryName::SphereSubdiv0: return internal::BuildIcosphere(1);
        case GeometryName::SphereSubdiv1: return internal::BuildIcosphere(2);
        case GeometryName::SphereSubdiv2: return internal::BuildIcosphere(4);
        case GeometryName::Octahedron: return internal::BuildOctahedron();
        case GeometryName::Camera: return internal::BuildCameraModel();
        // The final true gives the stored planes normals at attribute 1, which moves the texture
        // coordinates to 2; GeneratePlane passes false and has them at 1.
        case GeometryName::PlaneX: return internal::BuildPlane(glm::vec3(0.0f), 1.0f, geom::X, true);
        case GeometryName::PlaneY: return internal::BuildPlane(glm::vec3(0.0f), 1.0f, geom::Y, true);
        case GeometryName::PlaneZ: return internal::BuildPlane(glm::vec3(0.0f), 1.0f, geom::Z, true);
    }
    // Reached only by a value outside the enumerators, which yields an empty shape.
    return {};
}

// A strip of n indices holds n - 2 triangles, a list n / 3.
std::uint32_t TriangleCount(const internal::ShapeData& shape) {
    const auto indices = static_cast<std::uint32_t>(shape.indices.size());
    if (shape.mode == qor::DrawMode::TriangleStrip) {
        // The guard keeps the unsigned subtraction from wrapping: one index would otherwise count
        // 4294967295 triangles. A plane's four-index strip gives 2.
        return indices < 3 ? 0 : indices - 2;
    }
    return indices / 3;
}

// Shared by all four draw methods. The null test is what makes a freed or released shape draw
// nothing instead of failing.
void DrawArray(const std::shared_ptr<qor::ArrayObject>& array, std::uint32_t instances) {
    if (!array) {
        return;
    }
    array->Bind();
    array->DrawInstanced(instances);
    array->Unbind();
}

}  // namespace

std::string ToString(GeometryName name) {
    switch (name) {
        case GeometryName::Cube: return "Cube";
        case GeometryName::SphereSubdiv0: return "Sphere-subdiv0";
        case GeometryName::SphereSubdiv1: return "Sphere-subdiv1";
        case GeometryName::SphereSubdiv2: return "Sphere-subdiv2";
        case GeometryName::Octahedron: return "Octahedron";
        case GeometryName::Camera: return "Camera";
        case GeometryName::PlaneX: return "Plane x=0";
        case GeometryName::PlaneY: return "Plane y=0";
        case GeometryName::PlaneZ: return "Plane z=0";
    }
    return "Unknown Geometry";
}

std::string ToString(PrimitiveName name) {
    switch (name) {
        case PrimitiveName::Line: return "Line";
        case PrimitiveName::Axes: return "Axes";
        case PrimitiveName::Square: return "Square";
    }
    return "Unknown Primitive";
}

PrimitiveDatabase& PrimitiveDatabase::GetSingleton() {
    // Never destroyed: at exit its context is gone, and the driver frees the shapes with it.
    static PrimitiveDatabase* database = new PrimitiveDatabase();
    // On the first call the constructor has just uploaded and released is false, so the shapes are
    // not uploaded twice. Without a current context the released store is returned as it is, and
    // its draws do nothing.
    if (database->released && qor::CurrentContext() != nullptr) {
        database->Upload();
    }
    return *database;
}

PrimitiveDatabase::PrimitiveDatabase() {
    Upload();
}

void PrimitiveDatabase::Upload() {
    released = false;
    // The order of these three must follow PrimitiveName, because Get indexes the vector with the
    // enum value.
    primitives.resize(3);
    primitives[0] = internal::Upload(internal::BuildLine());
    primitives[1] = internal::Upload(internal::BuildAxes());
    primitives[2] = internal::Upload(internal::BuildSquare());
    geometries.resize(9);
    // The loop index is also the GeometryName, 0 for Cube up to 8 for PlaneZ. A new enumerator
    // needs a larger size here and a case in BuildGeometry, or GetGeometry throws for it.
    for (std::uint32_t i = 0; i < geometries.size(); ++i) {
        const auto name = static_cast<GeometryName>(i);
        const internal::ShapeData shape = BuildGeometry(name);
        // The counts are taken from the CPU shape, which is dropped after the upload; that is why
        // they outlive a Release.
        geometries[i] = {name, shape.vertexCount, TriangleCount(shape), internal::Upload(shape)};
    }
}

PrimitiveDatabase::~PrimitiveDatabase() = default;

void PrimitiveDatabase::Draw(PrimitiveName name) const {
    DrawArray(Get(name), 1);
}

void PrimitiveDatabase::Draw(GeometryName name) const {
    DrawArray(GetGeometry(name).arrayObject, 1);
}

void PrimitiveDatabase::DrawInstanced(std::uint32_t instances, PrimitiveName name) const {
    DrawArray(Get(name), instances);
}

void PrimitiveDatabase::DrawInstanced(std::uint32_t instances, GeometryName name) const {
    DrawArray(GetGeometry(name).arrayObject, instances);
}

// The reference points into the store: after Free or Release it refers to a null pointer, and a
// later Upload puts a new array in the same place.
const std::shared_ptr<qor::ArrayObject>& PrimitiveDatabase::Get(PrimitiveName name) const {
    return primitives.at(static_cast<std::size_t>(name));
}

const Geometry& PrimitiveDatabase::GetGeometry(GeometryName name) const {
    return geometries.at(static_cast<std::size_t>(name));
}

// Leaves the vector at its three entries, so Get still finds a null pointer rather than throwing.
// The released flag is not touched, so Free by itself does not make GetSingleton upload again.
void PrimitiveDatabase::Free() {
    for (auto& primitive : primitives) {
        primitive.reset();
    }
}

void PrimitiveDatabase::Release() {
    released = true;
    Free();
    for (Geometry& geometry : geometries) {
        geometry.arrayObject.reset();
    }
}

std::shared_ptr<qor::ArrayObject> PrimitiveDatabase::GenerateUvSphere(float radius, std::uint32_t segments) {
    return internal::Upload(internal::BuildUvSphere(radius, segments));
}

std::shared_ptr<qor::ArrayObject> PrimitiveDatabase::GeneratePlane(const glm::vec3& center, float size,
                                                                   geom::Axis axis) {
    return internal::Upload(internal::BuildPlane(center, size, axis, false));
}

}  // namespace nevo::draw
