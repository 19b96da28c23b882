#pragma once
// Checks that run before Assimp touches a file or post-processes a scene: they refuse what would make
// the library allocate without bound, recurse too deep or index past its arrays. Used by zolt::AssimpImporter.

#include <cstddef>
#include <string>

struct aiScene;

namespace ai_utils {

// Deepest joint nesting a BVH file may have; real skeletons stay far below it, and Assimp's reader
// recurses once per level.
constexpr std::size_t MAX_BVH_NESTING = 256;

// The reason a file must not reach Assimp, or empty when it may. PLY: the header must parse and every
// element it declares must be backed by the bytes that follow (a cut-off file is refused, not read
// short). BVH: braces nest at most MAX_BVH_NESTING deep. Other formats pass unchecked.
std::string CheckFileBeforeImport(const std::string& path);

// The reason a freshly read scene must not be post-processed or converted, or empty when it is sound:
// every array a count promises is present, every face, bone weight and node names vertices or meshes
// that exist. Meshes without faces (point clouds) and empty meshes are sound.
std::string CheckSceneBeforeProcessing(const aiScene& scene);

}  // namespace ai_utils
