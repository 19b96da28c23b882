#pragma once
// Smooth normals and vertex joining on a freshly read, triangulated Assimp mesh, in time proportional to
// its data. Used by zolt::AssimpImporter in place of Assimp's own steps, which search space per vertex.

struct aiMesh;

namespace ai_utils {

// For a surface mesh without normals: every vertex gets the normalised sum of the unit normals of all
// triangles that touch its position (vertices at equal positions share one normal; a position that no
// triangle touches, or whose normals cancel, gets the zero vector). Meshes with normals, and meshes of
// only points and lines, are left as they are.
void GenerateSmoothNormals(aiMesh& mesh);

// Vertices equal in every attribute (positions, normals, tangents, colours, texture coordinates and
// those of the morph targets; -0 and +0 count as equal) become one, faces and bone weights follow.
// Vertices that no face uses are dropped. The kept vertices keep their order; a joined group is
// represented by its first used vertex, whose bone weights it keeps. Meshes without faces are left as
// they are.
void JoinIdenticalVertices(aiMesh& mesh);

}  // namespace ai_utils
