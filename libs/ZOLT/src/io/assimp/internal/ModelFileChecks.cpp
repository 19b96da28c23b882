/*
 * Maps the file once and passes that one mapping to whichever check or reader its type selects;
 * other types, or none, pass unopened. For PLY the parsed header steers the rest: a filled
 * `own_read` ends the work, and otherwise the text is checked beside or here. An empty answer
 * therefore covers three outcomes, told apart by the out-parameters.
 */
#include "ZOLT/src/io/assimp/internal/ModelFileChecks.h"

#include "ZOLT/src/io/assimp/internal/BvhCheck.h"
#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"
#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/assimp/internal/PlyCheckBeside.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

std::string ReadOwnOrCheck(const std::string& path, std::optional<file_types::Type> type, BinaryPlyScene& own_read,
                           std::vector<char>& filled_text, std::unique_ptr<PlyCheckBeside>* beside)
{
    using file_types::Type;
    if (type != Type::PLY && type != Type::BVH && type != Type::DAE) return {};
    auto file = std::make_unique<zolt::io::MappedFile>(path);
    if (!file->IsOpen()) return "it cannot be opened as a regular file";
    if (type == Type::BVH) return CheckBvh(*file);
    if (type == Type::DAE) return CheckCollada(*file);
    PlyHeader header;
    std::string problem = ParsePlyHeader(file->Data(), file->Size(), header);
    if (!problem.empty()) return problem;
    own_read = ReadBinaryPly(*file, header);
    if (own_read != nullptr) return {};
    // Mapping and header move into the checker, which outlives this call, so neither may be used
    // here afterwards.
    if (beside != nullptr && header.format == PlyFormat::Ascii) {
        *beside = std::make_unique<PlyCheckBeside>(std::move(file), std::move(header));
        return {};
    }
    bool short_entries = false;
    problem = CheckPlyForAssimp(*file, header, &short_entries);
    return PassWithShortEntriesFilled(*file, header, problem, short_entries, filled_text);
}

}  // namespace ai_utils
