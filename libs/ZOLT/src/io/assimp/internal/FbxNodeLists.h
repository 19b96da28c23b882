#pragma once
// Mends the binary FBX files Assimp's writer makes so that FBX readers (Assimp's own, Blender's) take them.
// Used by zolt::AssimpExporter on every FBX it writes.

#include <cstddef>
#include <string>
#include <vector>

namespace ai_utils {

// A binary FBX file is a list of node records, each "end offset, property count, property bytes, name
// length" (32-bit fields before version 7500, 64-bit from it), the name and the properties, then its
// nested records; a nested list ends with a null record (a record header of zeros), and so does the
// top-level list, followed by the footer. Assimp 5.2's writer ends no nested list with its null record,
// so readers run into the next record where they look for it. This writes the records again, each nested
// list closed by its null record and every end offset moved to match; null records already in place
// stay, and the footer keeps its 16-byte alignment. Empty with the reason in problem when the bytes are
// no node tree of that shape.
std::vector<char> CloseFbxNodeLists(const char* data, std::size_t size, std::string& problem);

}  // namespace ai_utils
