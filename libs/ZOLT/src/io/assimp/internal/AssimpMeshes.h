#pragma once
// Conversions of Assimp's node tree and meshes into the library's points and faces. Internal to the
// Assimp import bridge (zolt::AssimpImporter); never exported.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <glm/glm.hpp>

#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Triangulation.h"

namespace ai_utils {

// One mesh of a node, with the node's world transform as the walk met it, and its parent's.
struct MeshNode {
    const aiNode* node = nullptr;
    // Index into the scene's meshes, checked against their count.
    unsigned int mesh_index = 0;
    glm::mat4 world = glm::mat4(1.0f);
    glm::mat4 parent_world = glm::mat4(1.0f);
};

// Depth first, a node before its children: one entry per mesh of every node (a node with several meshes
// gives several entries). World transforms are handed down the walk, so nodes of equal names keep their
// own. Mesh indices beyond mesh_count are reported and skipped.
void CollectMeshNodes(const aiNode* root, unsigned int mesh_count, std::vector<MeshNode>& mesh_nodes);

// True when the mesh holds surfaces (triangles or polygons) rather than only points and lines. Uses the
// mesh's primitive types; a mesh that does not set them is judged by its faces.
bool HasSurfaceFaces(const aiMesh& mesh);

// Vertices and their normals, colours (set 0) and uvs (channel 0) into the cloud. Positions go through
// the transformation, normals through its normal matrix and stay unit length.
void ImportPoints(const aiMesh& mesh, const glm::mat4& transformation, zolt::PointCloud& cloud);

// The world transforms of the nodes that the scene's bones name, each from the first node of its name
// (depth first, as Assimp's own lookups find it). One walk of the tree for all skinned meshes.
using BoneNodeWorlds = std::unordered_map<std::string, glm::mat4>;
BoneNodeWorlds CollectBoneNodeWorlds(const aiScene& scene);

// A skinned mesh's vertices (and normals) where its bones place them as the node tree stands: each weighted
// vertex goes through its bones' world transforms times their offset matrices, blended by weight, then
// through `placement` (the import scale, and for COLLADA the skin's space, ColladaSkinSpace). A file's
// binding of mesh to skeleton lives in those offsets (COLLADA's bind shape matrix, which Assimp folds into
// them and leaves out of the vertices; FBX's bind-time mesh transform), so the unposed mesh wraps its
// skeleton as the writing tool shows it. Vertices without weight keep what ImportPoints gave them; bones
// naming no node are left out.
void PlaceSkinnedVertices(const aiMesh& mesh, const BoneNodeWorlds& worlds, const glm::mat4& placement,
                          zolt::PointCloud& cloud);

// Where a COLLADA skin puts its mesh, as Blender writes and reads its files: the skin's result lies in the
// space of the node that holds the skinned mesh's node (a rig's armature), not in the scene's. Blender's
// inverse bind matrices undo the armature's placement with the joints', and its bind shape matrix places
// the mesh within the armature; the skinned node's own matrix (Blender writes the identity) is not used.
// The root's transform, Assimp's change of up axis and unit, is in the joints' worlds already. The
// identity for a mesh whose node sits right below the root.
glm::mat4 ColladaSkinSpace(const MeshNode& mesh_node, const aiNode& root);

// True when the transformation turns space inside out (its linear part has a negative determinant): a
// mirrored node, whose triangles must be taken in reverse order to keep facing out.
bool TurnsInsideOut(const glm::mat4& transformation);

// Whether the part comes inside out where it is drawn, so that its triangles must be taken in reverse order.
// A skinned part is drawn where its bones place it (PlaceSkinnedVertices, with the same `placement`), not by
// its node: it is judged by the first bone that weighs a vertex and names a node. Any other part by the
// transformation its node gives it.
bool PlacedInsideOut(const aiMesh& mesh, const BoneNodeWorlds& worlds, const glm::mat4& transformation,
                     const glm::mat4& placement);

// Triangles of the mesh; faces of fewer than three indices (points, lines) are not triangles and are
// skipped. Degenerate triangles and triangles naming vertices the mesh lacks are dropped and reported.
// With `reversed`, each triangle's corners come in reverse order (for a mesh placed by a mirroring node).
void ImportMesh(const aiMesh& mesh, zolt::Triangulation& triangulation, bool reversed = false);

// ImportMesh in two steps, so that the triangles may be gathered beside other work and reported after
// it: what the first dropped, and the second says.
struct DroppedFaces {
    bool no_faces = false;
    std::uint64_t degenerate = 0;
    std::uint64_t out_of_range = 0;
};
DroppedFaces CollectTriangles(const aiMesh& mesh, std::vector<glm::uvec3>& faces, bool reversed = false);
void ReportDroppedFaces(const aiMesh& mesh, const DroppedFaces& dropped);

}  // namespace ai_utils
