#pragma once
// Import records held in memory, read as the host reads its worker's pipe. Used by the record's tests, its
// fuzz target and its benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/src/io/worker/protocol/RecordSource.h"

namespace zolt::worker {

// A record held in memory, within a budget for its bytes and what its parts take once built, as a host's
// answer is.
class MemoryRecordSource : public RecordSource {
public:
    MemoryRecordSource(const void* data, std::size_t size, std::uint64_t budget = UINT64_MAX)
        : data_(static_cast<const unsigned char*>(data)), size_(size), budget_(budget)
    {
    }

    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t taken = std::min(size, size_ - position_);
        if (taken > 0) std::memcpy(data, data_ + position_, taken);
        position_ += taken;
        return taken;
    }
    bool Charge(std::uint64_t bytes) override
    {
        charged_ = bytes > UINT64_MAX - charged_ ? UINT64_MAX : charged_ + bytes;
        return size_ <= budget_ && charged_ <= budget_ - size_;
    }
    // Bytes not read yet.
    std::size_t Remaining() const { return size_ - position_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::uint64_t budget_;
    std::uint64_t charged_ = 0;
    std::size_t position_ = 0;
};

// Reads a record that must fill the whole buffer: bytes after its end make it refused.
inline std::string ReadImportRecord(const void* data, std::size_t size, ai_utils::ImportedParts& parts,
                                    std::uint64_t allowance = SMALL_PARTS_ALLOWANCE, std::uint64_t budget = UINT64_MAX)
{
    MemoryRecordSource source(data, size, budget);
    std::string problem = ReadImportRecord(source, parts, allowance);
    if (problem.empty() && source.Remaining() > 0) {
        parts = ai_utils::ImportedParts();
        problem = "the model reader's answer has " + std::to_string(source.Remaining()) + " bytes after its end";
    }
    return problem;
}

}  // namespace zolt::worker
