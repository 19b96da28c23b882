#include "ZOLT/src/io/assimp/internal/PlyCheckBeside.h"

#include <exception>
#include <system_error>

#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

PlyCheckBeside::PlyCheckBeside(std::unique_ptr<zolt::io::MappedFile> file, PlyHeader header)
    : file_(std::move(file)), header_(std::move(header))
{
    try {
        thread_ = std::thread([this] { Check(); });
    } catch (const std::system_error&) {
        // Under a host's thread limit, say: the reading then waits for the whole walk.
        Check();
    }
}

PlyCheckBeside::~PlyCheckBeside()
{
    if (thread_.joinable()) thread_.join();
}

void PlyCheckBeside::Check()
{
    try {
        problem_ = CheckPlyForAssimp(*file_, header_, &short_entries_, &passed_);
    } catch (...) {
        // Out of memory, say: thrown where the outcome is asked for, as a check in line would throw.
        failure_ = std::current_exception();
    }
    passed_.End(problem_.empty() && failure_ == nullptr);
}

std::string PlyCheckBeside::Outcome(std::vector<char>& filled_text)
{
    if (thread_.joinable()) thread_.join();
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    return PassWithShortEntriesFilled(*file_, header_, problem_, short_entries_, filled_text);
}

}  // namespace ai_utils
