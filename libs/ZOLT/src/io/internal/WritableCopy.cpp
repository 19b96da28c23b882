#include "ZOLT/src/io/internal/WritableCopy.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace zolt::io {

namespace {

// Copies `size` bytes and gives the length of the text they start with, up to the first NUL.
std::size_t CopyText(char* to, const char* from, std::size_t size)
{
    constexpr std::size_t PIECE = std::size_t{64} << 10;
    for (std::size_t done = 0; done < size; done += PIECE) {
        const std::size_t piece = std::min(PIECE, size - done);
        std::memcpy(to + done, from + done, piece);
        if (const void* nul = std::memchr(to + done, '\0', piece)) {
            return static_cast<std::size_t>(static_cast<const char*>(nul) - to);
        }
    }
    return size;
}

}  // namespace

WritableCopy::WritableCopy(const MappedFile& file)
{
    const std::size_t size = file.Size();
    if (size == 0) return;
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    if (size < HUGE_PAGE) {
        heap_.reset(new (std::nothrow) char[size]);
        data_ = heap_.get();
        if (data_ != nullptr) size_ = CopyText(data_, file.Data(), size);
        return;
    }
    // Huge pages must start on their own alignment: map one more to find that start inside the mapping.
    const std::size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    mapped_ = rounded + HUGE_PAGE;
    mapping_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping_);
    data_ = reinterpret_cast<char*>((start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    ::madvise(data_, rounded, MADV_HUGEPAGE);  // a hint: without it the copy is only slower
    size_ = CopyText(data_, file.Data(), size);
}

WritableCopy::~WritableCopy()
{
    if (mapping_ != nullptr) ::munmap(mapping_, mapped_);
}

}  // namespace zolt::io
