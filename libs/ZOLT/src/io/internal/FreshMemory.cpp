#include "ZOLT/src/io/internal/FreshMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older systems refuse it, and the pages then come one by one
#endif

namespace zolt::io {

namespace {

constexpr std::size_t SMALL = 64 * 1024;
constexpr std::uintptr_t LARGE_PAGE = 2 * 1024 * 1024;

// Advises the whole pages of `size` within the room: the ones at either end may hold what other
// allocations are using.
void AdviseWholePages(void* data, std::size_t bytes, std::uintptr_t size, int advice)
{
    if (data == nullptr || bytes < SMALL) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + size - 1) & ~(size - 1);
    const std::uintptr_t last = (begin + bytes) & ~(size - 1);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void PrepareToFill(void* data, std::size_t bytes)
{
    PreferLargePages(data, bytes);
    MakePresent(data, bytes);
}

void PreferLargePages(void* data, std::size_t bytes) { AdviseWholePages(data, bytes, LARGE_PAGE, MADV_HUGEPAGE); }

// The page size is asked each time rather than kept in a static (see ForkAndExit.h): the system answers
// from what it keeps for the process, with no lock.
void MakePresent(void* data, std::size_t bytes)
{
    AdviseWholePages(data, bytes, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
}

}  // namespace zolt::io
