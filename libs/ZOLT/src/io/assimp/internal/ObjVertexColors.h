#pragma once
// Vertex colours of OBJ files whose vertices carry colours or not. Assimp's reader gives the n-th vertex the
// colour of the file's n-th coloured vertex, and every mesh colours once one vertex has them: Blender writes
// colours for the objects that have them only, and the colours of one land on another. Such a file is read
// with every vertex's number in place of its colour, and the colours are set from those numbers after.
// Used by zolt::AssimpImporter on every OBJ file.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <assimp/types.h>

struct aiScene;

namespace ai_utils {

struct ObjVertexColors {
    // Whether some vertex lines carry a colour and others not.
    bool mixed = false;
    // The text Assimp is to read instead of the file: each vertex line's colour replaced by the vertex's
    // number. Empty when the file needs none, or when a mixed file has vertex lines that Assimp's reader would
    // take otherwise than as three or six numbers (a continued line, a fourth coordinate, a comment).
    std::vector<char> numbered_text;
    // Whether the numbered text was made (it may have been handed on since).
    bool numbered = false;
    // Per vertex in file order: its colour, or none.
    std::vector<std::optional<aiColor3D>> colors;
};

// Looks at the vertex lines of an OBJ text as Assimp's reader takes them: a line starting with "v" and a
// blank, its words separated by spaces and tabs.
ObjVertexColors NumberObjVertices(const char* text, std::size_t size);

// For a scene Assimp read from the numbered text: every mesh's colours from its vertices' numbers, none for a
// mesh whose vertices have none, white for the vertices without one of a mesh that has some. Of a mixed file
// without a numbered text, and of numbers that name no vertex, the meshes keep no colours, with a warning.
void SetObjVertexColors(aiScene& scene, const ObjVertexColors& colors, const std::string& path);

}  // namespace ai_utils
