#include "ZOLT/src/io/assimp/internal/PlyCheckBeside.h"

#include <utility>

#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

PlyCheckBeside::PlyCheckBeside(std::unique_ptr<zolt::io::MappedFile> file, PlyHeader header)
    : file_(std::move(file)), header_(std::move(header)), check_([this] { Check(); })
{
}

void PlyCheckBeside::Check()
{
    try {
        problem_ = CheckPlyForAssimp(*file_, header_, &short_entries_, &passed_);
    } catch (...) {
        // Out of memory, say: thrown where the outcome is asked for, as a check in line would throw, and
        // the reading waits no longer.
        passed_.End(false);
        throw;
    }
    passed_.End(problem_.empty());
}

std::string PlyCheckBeside::Outcome(std::vector<char>& filled_text)
{
    check_.Wait();
    return PassWithShortEntriesFilled(*file_, header_, problem_, short_entries_, filled_text);
}

}  // namespace ai_utils
