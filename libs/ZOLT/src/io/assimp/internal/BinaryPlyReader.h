#pragma once
// Reads the plain binary PLY files that scanners and mesh tools write (one vertex element, triangles)
// into the very scene Assimp's reader gives for them, at a fraction of its cost. Used by
// zolt::AssimpImporter before it hands a file to Assimp.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct aiScene;

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

struct PlyHeader;

// Frees a scene of the reader, whose large arrays are the reader's own. Its faces share one index block (a
// block per face would cost more than the reading), and its vertex attributes are taken as fresh room that
// is filled at once (see zolt::io::PrepareToFill). The scene lets go of them before it frees the rest, and they go
// last. Faces given indices of their own, and arrays given to the mesh meanwhile, are freed as usual.
struct ReaderArrays {
    unsigned int* block = nullptr;
    std::size_t size = 0;
    std::vector<void*> vertex_arrays;
    void operator()(aiScene* scene) const;
};

using BinaryPlyScene = std::unique_ptr<aiScene, ReaderArrays>;

// The scene Assimp's PLY reader gives for the mapped file with this parsed header: one mesh of the
// file's vertices in file order (and its triangles), on the root node, with Assimp's default PLY
// material. Null when the file is not one this reader takes and Assimp must read it: text bodies, faces
// other than triangles or naming missing vertices, elements besides "vertex" and "face", texture
// comments, vertex properties it does not know, and anything the body does not back.
BinaryPlyScene ReadBinaryPly(const zolt::io::MappedFile& file, const PlyHeader& header);

// The same for a mapped file whose header is not parsed yet; null too when it does not parse.
BinaryPlyScene ReadBinaryPly(const zolt::io::MappedFile& file);

// The same for the file at the path; null too when it is not named like a PLY file, does not open or its
// header does not parse.
BinaryPlyScene ReadBinaryPly(const std::string& path);

}  // namespace ai_utils
