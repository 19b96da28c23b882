#pragma once
// Takes the faces of one corner out of the PLY files Assimp's writer makes of point clouds, so that other
// tools read a cloud and no mesh. Used by zolt::AssimpExporter on every PLY of point clouds it writes.

#include <cstddef>
#include <string>
#include <vector>

namespace ai_utils {

// Assimp's PLY writer gives every point a face of its one index, as a face element after the vertices
// ("element face N" with "property list uchar int vertex_index"; in binary a count byte 1 and a 4-byte
// index per face, in text a line "1 index" per face). Mesh readers take them for degenerate triangles; a
// cloud as other tools write it has the vertex element only. This writes the file again without that
// element. Empty with the reason in problem when the bytes are not of that shape (the face element not the
// last, a face of more than one corner, a body too short).
std::vector<char> DropPointFaces(const char* data, std::size_t size, std::string& problem);

}  // namespace ai_utils
