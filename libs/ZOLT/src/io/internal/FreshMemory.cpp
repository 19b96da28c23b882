#include "ZOLT/src/io/internal/FreshMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older systems refuse it, and the pages then come one by one
#endif

namespace zolt::io {

void PrepareToFill(void* data, std::size_t bytes)
{
    constexpr std::size_t SMALL = 64 * 1024;
    constexpr std::uintptr_t LARGE_PAGE = 2 * 1024 * 1024;
    if (data == nullptr || bytes < SMALL) return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    // Whole pages only: the ones at either end may hold what other allocations are using.
    const auto advise = [begin, end](std::uintptr_t size, int advice) {
        const std::uintptr_t first = (begin + size - 1) & ~(size - 1);
        const std::uintptr_t last = end & ~(size - 1);
        if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, advice);
    };
    advise(LARGE_PAGE, MADV_HUGEPAGE);
    advise(page, MADV_POPULATE_WRITE);
}

}  // namespace zolt::io
