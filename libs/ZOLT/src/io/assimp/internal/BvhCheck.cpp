#include "ZOLT/src/io/assimp/internal/BvhCheck.h"

#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"
#include "ZOLT/src/io/assimp/internal/MappedFile.h"

namespace ai_utils {

std::string CheckBvh(const MappedFile& file)
{
    std::string problem = CheckBvhNesting(file);
    return problem.empty() ? CheckBvhFrames(file) : problem;
}

}  // namespace ai_utils
