#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"

#include "ZOLT/src/io/assimp/internal/MappedFile.h"

namespace ai_utils {

// Filled in by the walk of the COLLADA document; every file may reach Assimp until then.
std::string CheckCollada(const MappedFile&)
{
    return {};
}

}  // namespace ai_utils
