#pragma once
// The check that runs before Assimp reads a COLLADA file: the XML is parsed as Assimp's reader parses it
// and walked for what that reader would mishandle. Used by zolt::AssimpImporter.

#include <string>

namespace ai_utils {

class MappedFile;

// The reason a COLLADA file must not reach Assimp, or empty when it may.
std::string CheckCollada(const MappedFile& file);

}  // namespace ai_utils
