#pragma once
// An import record held in memory (tests, fuzz targets, benchmarks).

#include <cstddef>

#include "ZOLT/src/io/worker/protocol/RecordSource.h"

namespace zolt::worker {

// A record held in memory.
class MemoryRecordSource : public RecordSource {
public:
    MemoryRecordSource(const void* data, std::size_t size);
    std::size_t Read(void* data, std::size_t size) override;
    // Bytes not read yet.
    std::size_t Remaining() const { return size_ - position_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace zolt::worker
