#pragma once
// Mends the PLY files Assimp's writer makes, so that other tools read what zolt meant: a cloud without
// faces, a mesh whose face list bears the name other readers look for. Used by zolt::AssimpExporter on every
// PLY it writes.

#include <cstddef>
#include <string>
#include <vector>

namespace ai_utils {

// Assimp's PLY writer ends the header with a face element of one list property ("element face N" with
// "property list uchar int vertex_index"), and gives every point of a cloud a face of its one index (in
// binary a count byte 1 and a 4-byte index per face, in text a line "1 index" per face). Mesh readers take
// them for degenerate triangles; a cloud as other tools write it has the vertex element only. This writes the
// file again without that element. Empty with the reason in problem when the bytes are not of that shape (the
// face element not the last, a face of more than one corner, a body too short).
std::vector<char> DropPointFaces(const char* data, std::size_t size, std::string& problem);

// The format's own description, Blender, Open3D and meshio name a face's list of corners "vertex_indices"
// (meshio reads no other name), where Assimp's writer says "vertex_index". This writes the file again with
// the face element's list so named. Empty with the reason in problem when the header does not end in the
// face element Assimp writes.
std::vector<char> NameFaceIndices(const char* data, std::size_t size, std::string& problem);

}  // namespace ai_utils
