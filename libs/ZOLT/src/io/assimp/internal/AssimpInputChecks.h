#pragma once
// Checks that run before Assimp touches a file or post-processes a scene: they refuse what would make
// the library allocate without bound, recurse too deep or index past its arrays. Used by zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <string>

struct aiScene;

namespace ai_utils {

class MappedFile;
struct PlyHeader;

// Deepest joint nesting a BVH file may have; real skeletons stay far below it, and Assimp's reader
// recurses once per level.
constexpr std::size_t MAX_BVH_NESTING = 256;

// Most corners of one polygon, and most of the sum of the squared corner counts of all polygons with
// more than four corners: what triangulation may cost (a few seconds at most on a desktop).
constexpr std::size_t MAX_POLYGON_CORNERS = 4096;
constexpr std::uint64_t MAX_POLYGON_WORK = std::uint64_t{1} << 30;

// The reason a PLY file with this parsed header must not reach Assimp, or empty when it may: every
// element the header declares must be backed by the bytes that follow (a cut-off file is refused, not
// read short).
std::string CheckPlyBody(const MappedFile& file, const PlyHeader& header);

// The reason a BVH file must not reach Assimp, or empty when it may: braces nest at most
// MAX_BVH_NESTING deep.
std::string CheckBvhNesting(const MappedFile& file);

// Most joints times frames a BVH motion may have. Assimp makes a key for every joint in every frame, those
// without channels too (which take no bytes of the file), and the skeleton import keeps each: a motion at
// this limit costs under a second and about 100 MB beyond reading its values. Real captures stay below it
// (31 joints for nine minutes at 120 frames a second).
constexpr std::uint64_t MAX_BVH_JOINT_FRAMES = std::uint64_t{1} << 21;

// The reason a BVH file must not reach Assimp, or empty when it may. The frame count is read as Assimp
// reads it (sign, fraction, exponent, nan and inf); it must not be nan or -1 and below (Assimp wraps those
// to a machine-dependent count). The frames times the channel values of all joints (at least one) must
// fit the file's size, each value taking at least two bytes of text ("0 "), since Assimp reserves room for
// every declared value before reading one; and the frames times the joints (ROOT and JOINT, with or
// without channels) must stay within MAX_BVH_JOINT_FRAMES.
std::string CheckBvhFrames(const MappedFile& file);

// The reason a freshly read scene must not be post-processed or converted, or empty when it is sound:
// every array a count promises is present, every face, bone weight and node names vertices or meshes
// that exist, and no polygon has more corners than triangulation can take in time (MAX_POLYGON_CORNERS,
// MAX_POLYGON_WORK). Meshes without faces (point clouds) and empty meshes are sound.
std::string CheckSceneBeforeProcessing(const aiScene& scene);

}  // namespace ai_utils
