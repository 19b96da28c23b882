#pragma once
// Writes a skeleton's bone hierarchy as the HIERARCHY section of a BVH file, with rest offsets only and
// an empty MOTION section. Called by hosts; BVH files are read back through the Assimp bridge.

#include <string>

#include "zolt_export.h"

namespace zolt {

class Skeleton;

// False, without a message, when the file cannot be opened for writing; true once it is written.
ZOLT_EXPORT bool ExportBVH(const std::string& path, const Skeleton& skeleton);

}  // namespace zolt
