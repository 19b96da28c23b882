/*
 * Copies a borrowed block out piece by piece; the block must outlive the source. With 10 bytes
 * held and 8 taken, a read of 5 gives 2, then 0.
 */
#include "ZOLT/src/io/worker/protocol/MemoryRecordSource.h"

#include <algorithm>
#include <cstring>

namespace zolt::worker {

MemoryRecordSource::MemoryRecordSource(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(size)
{
}

std::size_t MemoryRecordSource::Read(void* data, std::size_t size)
{
    const std::size_t taken = std::min(size, size_ - position_);
    if (taken > 0) std::memcpy(data, data_ + position_, taken);
    position_ += taken;
    return taken;
}

}  // namespace zolt::worker
