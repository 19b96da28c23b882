#include "ZOLT/src/io/internal/ForkAndExit.h"

#include <array>
#include <cstddef>

#include <pthread.h>

namespace zolt::io {

namespace {

// Set before any code runs (constant initialisation), so that the order in which the library's files are
// initialised does not matter.
std::array<ForkHandlers, 4> handlers{};
std::size_t added = 0;

void Prepare()
{
    for (std::size_t i = added; i-- > 0;) handlers[i].prepare();
}

void Parent()
{
    for (std::size_t i = 0; i < added; ++i) handlers[i].parent();
}

void Child()
{
    for (std::size_t i = 0; i < added; ++i) handlers[i].child();
}

}  // namespace

bool OnFork(const ForkHandlers& added_handlers)
{
    if (added == handlers.size()) return false;
    if (added == 0 && ::pthread_atfork(&Prepare, &Parent, &Child) != 0) return false;
    handlers[added++] = added_handlers;
    return true;
}

}  // namespace zolt::io
