#pragma once
// The records of one size that the holders of one share group use, deduplicated by their bytes, in one
// uniform buffer that grows by doubling. Holders keep their slot while the buffer grows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QOR/internal/Gl.h"

namespace qor::internal {

class UniformRecordPool {
public:
    static constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;

    // The current share group's pool for these sizes, made on first use; null without a current context.
    // A pool lives as long as a holder of one of its records.
    static std::shared_ptr<UniformRecordPool> ForCurrentGroup(std::size_t recordSize, std::size_t blockSize);

    UniformRecordPool(ContextId group, std::size_t recordSize, std::size_t blockSize);
    ~UniformRecordPool();
    UniformRecordPool(const UniformRecordPool&) = delete;
    UniformRecordPool& operator=(const UniformRecordPool&) = delete;

    // One more holder of the record of these bytes, written when it is new; NO_SLOT (logged) when the
    // buffer could not grow. Needs the pool's group current.
    std::uint32_t Acquire(const void* bytes);
    // One holder less; a record without holders frees its slot. No OpenGL call.
    void Release(std::uint32_t slot);
    bool Holds(std::uint32_t slot, const void* bytes) const;
    // Binds the record's block range; nothing unless the pool's group is current.
    void Bind(unsigned int bindingPoint, std::uint32_t slot) const;

    ContextId GetGroup() const { return group_; }
    unsigned int GetBufferId() const { return buffer_; }
    std::uint64_t GetOffset(std::uint32_t slot) const { return std::uint64_t{slot} * stride_; }

private:
    struct Record {
        std::uint32_t holders = 0;
        std::string bytes;
    };

    bool Grow();

    ContextId group_;
    std::size_t recordSize_;
    std::size_t blockSize_;
    std::size_t stride_;
    unsigned int buffer_ = 0;
    std::vector<Record> records_;
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<std::string, std::uint32_t> slotOfBytes_;
};

}  // namespace qor::internal
