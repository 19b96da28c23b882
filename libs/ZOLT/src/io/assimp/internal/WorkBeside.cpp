#include "ZOLT/src/io/assimp/internal/WorkBeside.h"

#include <utility>

namespace ai_utils {

WorkBeside::WorkBeside(std::function<void()> work) : work_(std::move(work))
{
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        Run();
    }
}

WorkBeside::~WorkBeside()
{
    if (thread_.joinable()) thread_.join();
}

void WorkBeside::Wait()
{
    if (thread_.joinable()) thread_.join();
    if (failure_ != nullptr) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkBeside::Run()
{
    try {
        work_();
    } catch (...) {
        // Out of memory, say: thrown where the caller waits, as work in line would have thrown.
        failure_ = std::current_exception();
    }
}

}  // namespace ai_utils
