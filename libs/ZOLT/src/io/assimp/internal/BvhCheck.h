#pragma once
// The check that runs before Assimp reads a BVH file: one walk of the format's grammar, split into words
// as Assimp's reader splits them, that refuses what the reader would mishandle. Used by zolt::AssimpImporter.

#include <string>

namespace ai_utils {

class MappedFile;

// The reason a BVH file must not reach Assimp, or empty when it may.
std::string CheckBvh(const MappedFile& file);

}  // namespace ai_utils
