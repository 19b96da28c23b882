#pragma once
// Smooth normals and vertex joining on a freshly read, triangulated Assimp mesh, in time proportional to
// its data (while few distinct vertices share one position). Used by zolt::AssimpImporter in place of
// Assimp's own steps, which search space around every vertex.

struct aiMesh;

namespace ai_utils {

// For a surface mesh without normals: each vertex takes the mean direction of the triangles that name
// it, then all vertices at one position share the normalised sum of theirs (a position that no triangle
// touches, or whose normals cancel, gets the zero vector). A file with a vertex per corner thus gets the
// plain mean of the triangles around a position, and an indexed file the same. Meshes with normals, and
// meshes of only points and lines, are left as they are.
void GenerateSmoothNormals(aiMesh& mesh);

// Vertices at the same position (-0 and +0 count as equal) whose other attributes (normals, tangents,
// colours, texture coordinates, and positions and attributes of the morph targets) agree within 1e-5
// become one; faces and bone weights follow. Vertices that no face uses are dropped. The kept vertices
// keep their order; each joins the first kept vertex that matches, whose bone weights stay. Meshes
// without faces are left as they are.
void JoinIdenticalVertices(aiMesh& mesh);

}  // namespace ai_utils
