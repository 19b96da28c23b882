#pragma once
// Operations over whole meshes: per-vertex tangents for normal mapping, joining meshes, and finding or
// removing vertices no face uses. The mesh renderer computes tangents on upload; hosts call the rest.

#include <vector>

#include <glm/glm.hpp>

#include "ZOLT/src/Mesh.h"
#include "zolt_export.h"

namespace zolt {

// One tangent per vertex: xyz the unit tangent made perpendicular to the vertex normal, w the handedness
// of the texture space (+1 or -1). Faces whose three texture coordinates span no area add nothing. Needs
// "positions", "normals" (vec3) and "uvs" (vec2); a mesh without them, without parts, or with a face
// index past the point count gives a logged failure and an empty list.
ZOLT_EXPORT std::vector<glm::vec4> CalculateTangentArray(const Mesh& mesh);

// A new mesh with the vertices and faces of all inputs in order, face indices shifted past the vertices
// of the meshes before; no material. Properties an input lacks are zero for its vertices. An input with a
// face index past its own point count gives a logged failure and a mesh without parts.
ZOLT_EXPORT Mesh JoinMeshes(const std::vector<Mesh>& meshes);

class ZOLT_EXPORT MeshOperations {
public:
    // Whether some vertex is used by no face; false for a mesh without points. A face index past the
    // point count gives a logged failure and false.
    static bool HasDisconnectedPoints(const Mesh& mesh);
    // Erases the vertices no face uses and renumbers the faces; the survivors' order changes as erasing
    // fills holes from the end. False for a mesh without points, and, with a logged failure and nothing
    // changed, for a face index past the point count.
    static bool RemoveDisconnectedPoints(Mesh& mesh);
};

} // namespace zolt
