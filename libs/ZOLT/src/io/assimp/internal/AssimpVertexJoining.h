#pragma once
// Smooth normals and vertex joining on a freshly read, triangulated Assimp mesh, in time proportional to
// its data (while few distinct vertices share one position). Used by zolt::AssimpImporter in place of
// Assimp's own steps, which search space around every vertex.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <assimp/vector3.h>

struct aiAnimMesh;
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
// without faces or of nothing but points (clouds, every point of which counts) are left as they are, and
// so are meshes whose faces name a vertex they lack (but for the signs of zero coordinates, in large
// ones).
void JoinIdenticalVertices(aiMesh& mesh);

// Both steps above for the meshes of one file, one after the other, with working tables kept from mesh
// to mesh: a file of thousands of small parts would otherwise pay a dozen allocations for every part.
// SmoothAndJoin numbers a mesh's vertices by position once for both steps. Meshes of up to
// small_mesh_vertices vertices number their positions by comparing each vertex with the positions found
// before it, which for a handful of vertices is cheaper than a hash table and numbers them the same.
// Meshes of at least marked_beside_faces faces mark the vertices their faces use on a thread of their own
// while the positions are numbered: both walks go through far more memory than the caches hold.
class VertexJoiner {
public:
    static constexpr unsigned int SMALL_MESH_VERTICES = 16;
    static constexpr unsigned int MARKED_BESIDE_FACES = 1u << 16;

    explicit VertexJoiner(unsigned int small_mesh_vertices = SMALL_MESH_VERTICES,
                          unsigned int marked_beside_faces = MARKED_BESIDE_FACES);

    // GenerateSmoothNormals, then JoinIdenticalVertices.
    void SmoothAndJoin(aiMesh& mesh);
    void GenerateSmoothNormals(aiMesh& mesh);
    void JoinIdenticalVertices(aiMesh& mesh);

private:
    // True when it numbered the mesh's positions (used_ and position_of_ then describe the mesh).
    bool Smooth(aiMesh& mesh);
    // With `numbered`, takes used_ and position_of_ as they are: smoothing moves no vertex and changes no face.
    void Join(aiMesh& mesh, bool numbered);
    // Marks the vertices that faces use into used_; false when a face names a vertex the mesh lacks.
    bool MarkUsedVertices(const aiMesh& mesh);
    // MarkUsedVertices and NumberPositions, at once for large meshes (where false comes after the
    // numbering cleared the mesh's -0s).
    bool MarkAndNumber(aiMesh& mesh);
    // Fills position_of_ and position_count_ for the mesh's positions, clearing their -0s.
    void NumberPositions(aiMesh& mesh);
    void NumberPositionsByTable(aiMesh& mesh);
    void NumberPositionsByScan(aiMesh& mesh);
    // Whether vertices a and b agree within the tolerance in every array of compared_.
    bool VerticesMatch(unsigned int a, unsigned int b) const;

    // An attribute array of the mesh or of a morph target, as floats, `width` of them per vertex.
    struct ComparedArray {
        const float* values;
        std::size_t width;
    };

    unsigned int small_mesh_vertices_;
    unsigned int marked_beside_faces_;
    std::vector<bool> used_;
    // Every vertex's position number, until Join puts its new index in its place.
    std::vector<unsigned int> position_of_;
    std::size_t position_count_ = 0;
    // The open-addressing table, or for small meshes the first vertex of every position number; in Join,
    // the first kept vertex of every position.
    std::vector<unsigned int> first_vertex_;
    // With the table, the first vertex of every position number (Join takes its memory for kept_).
    std::vector<unsigned int> firsts_;
    // A position met lately, by its bits, and its number (the largest unsigned value in an empty slot).
    struct RecentPosition {
        std::uint32_t bits[3];
        unsigned int number;
    };
    std::vector<RecentPosition> recent_;
    std::vector<aiVector3D> sums_;
    std::vector<ComparedArray> compared_;
    std::vector<unsigned int> next_kept_;
    std::vector<unsigned int> kept_;
};

}  // namespace ai_utils
