/*
 * Tells which of a mesh's shared parts are set and, for points and faces, not empty.
 */
#include "ZOLT/src/Mesh.h"

namespace zolt {

Mesh::~Mesh() = default;

bool Mesh::HasPoints() const
{
    return points && points->GetSize() != 0;
}

bool Mesh::HasFaces() const
{
    return triangulation && triangulation->GetFaceCount() != 0;
}

bool Mesh::HasMaterial() const
{
    return material != nullptr;
}

} // namespace zolt
