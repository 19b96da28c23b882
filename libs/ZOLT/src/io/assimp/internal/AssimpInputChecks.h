#pragma once
// Checks that run before Assimp touches a file or post-processes a scene: they refuse what would make
// the library allocate without bound, recurse too deep or index past its arrays. Used by the checks of each
// format (ModelFileChecks picks among them) and by zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>


struct aiScene;

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

struct PlyElement;
struct PlyHeader;

// Most corners of one polygon, and most of the sum of the squared corner counts of all polygons with
// more than four corners: what triangulation may cost. Measured here (a machine shared by four builds): 64
// polygons of 4,096 corners (2^30) took Assimp 25 s, 128 of them (2^31) 53 s; about a minute at most.
constexpr std::size_t MAX_POLYGON_CORNERS = 4096;
constexpr std::uint64_t MAX_POLYGON_WORK = std::uint64_t{1} << 31;

// Called, in a binary body, after each row of an element with lists: the element's index in the header, the
// row, and the lengths of the row's lists by property (0 for the other properties).
using PlyListRow = std::function<void(std::size_t element, std::uint64_t row, const std::vector<std::uint64_t>& lengths)>;

// The reason a PLY file with this parsed header must not reach Assimp, or empty when it may: every
// element the header declares must be backed by the bytes that follow (a cut-off file is refused, not
// read short). A binary body's rows with lists are also handed to `visit`, when given.
std::string CheckPlyBody(const zolt::io::MappedFile& file, const PlyHeader& header, const PlyListRow& visit = {});

// For a text body: the reason the element cannot have its entries in the `remaining` bytes of the file, each
// value taking at least two, or empty.
std::string PlyTextCountProblem(const PlyElement& element, std::size_t remaining);

// The text body's check of CheckPlyBody from element `first` on, its values starting at the file offset.
std::string CheckPlyTextElements(const zolt::io::MappedFile& file, const PlyHeader& header, std::size_t first,
                                 std::size_t position);

// The reason a freshly read scene must not be post-processed or converted, or empty when it is sound:
// every array a count promises is present, every face, bone weight and node names vertices or meshes
// that exist, and no polygon has more corners than triangulation can take in time (MAX_POLYGON_CORNERS,
// MAX_POLYGON_WORK). Meshes without faces (point clouds) and empty meshes are sound.
std::string CheckSceneBeforeProcessing(const aiScene& scene);

}  // namespace ai_utils
