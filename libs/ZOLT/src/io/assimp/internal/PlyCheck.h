#pragma once
// The check that runs before Assimp reads a PLY file that our own reader does not take: the header is read
// line by line as Assimp's reader reads it and refused where that reader would mishandle it. Used by
// zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

class PassedBytes;
struct PlyHeader;

// Assimp's PLY reader reads the file through a cache of this many bytes; the header must end in the first.
constexpr std::size_t ASSIMP_PLY_BLOCK_SIZE = 1024 * 1024;

// Most entries of "material" elements: Assimp builds a whole material (kilobytes) for each one.
constexpr std::uint64_t MAX_PLY_MATERIALS = 1024;

// The reason a PLY file whose header we read as `ours` must not reach Assimp, or empty when it may: the body
// must back the header's counts (CheckPlyBody), Assimp's reader must find the same header (format,
// elements, counts, properties, where the body starts) but for elements after the last it reads, which it
// counts as empty where it does not know their names, at most one vertex and one
// face or tristrips element (it sizes its arrays for the first), faces whose texture coordinates name
// corners they have, list lengths of integer types, and text bodies with each entry on a line of its own
// holding exactly its values as Assimp reads them. `short_entries`, when given, tells whether the problem is
// an entry of a text body that holds values for its first properties only (see FillShortPlyEntries).
// `passed`, when given, learns as the walk goes how far a text body may be read already (PassedBytes);
// ending it is the caller's.
std::string CheckPlyForAssimp(const zolt::io::MappedFile& file, const PlyHeader& ours, bool* short_entries = nullptr,
                              PassedBytes* passed = nullptr);

// A text body's entries that hold values for their first properties only, the others single values, as
// Assimp's own PLY writer writes the rows of meshes without the colours that others have: the file's bytes
// with "0" written for every value such an entry lacks. Assimp's reader gives 0 for a value it finds no text
// for, where earlier lines left nothing in its line buffer, and reads on into what they left otherwise.
// Empty when the file has no such entry, when an entry cannot be read as values (the check says why), or
// when the zeros would more than double the file.
std::vector<char> FillShortPlyEntries(const zolt::io::MappedFile& file, const PlyHeader& header);

// What stands after CheckPlyForAssimp refused a text body for `problem`, with `short_entries` as it told:
// empty, with the zero-filled text in `filled_text`, where the entries were only short and the filled text
// passes whole; the problem otherwise.
std::string PassWithShortEntriesFilled(const zolt::io::MappedFile& file, const PlyHeader& header, std::string problem,
                                       bool short_entries, std::vector<char>& filled_text);

}  // namespace ai_utils
