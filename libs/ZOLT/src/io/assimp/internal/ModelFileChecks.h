#pragma once
// Which check a model file gets before Assimp reads it, or whether our own reader takes it instead: the
// one place that picks among the checks of each format. Used by zolt::AssimpImporter.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/assimp/internal/BinaryPlyReader.h"

namespace ai_utils {

class PlyCheckBeside;

// Reads a plain binary PLY file with our own reader into `own_read`, which gives the scene Assimp would
// and needs neither Assimp's steps nor the checks; other PLY, BVH and COLLADA files are checked instead,
// on the same mapping. The file's type is the one its name gave the import. The reason the file must not
// reach Assimp, or empty when it may. A PLY text whose entries lack their last values passes with those
// values written as zeros into `filled_text` (FillShortPlyEntries), which Assimp must read instead. Given
// `beside`, a PLY text's check is started there instead, on a thread of its own, and passes for now: Assimp
// must then read the file through it and take its outcome (PlyCheckBeside).
std::string ReadOwnOrCheck(const std::string& path, std::optional<file_types::Type> type, BinaryPlyScene& own_read,
                           std::vector<char>& filled_text, std::unique_ptr<PlyCheckBeside>* beside = nullptr);

}  // namespace ai_utils
