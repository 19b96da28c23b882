#pragma once
// The untyped core of SharedUniformRecord<T>: a hold on one record of a pool of equal-sized records.
// Installed with the public headers because every instantiation of the template in a host reaches it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qor_export.h"

namespace qor::internal {

class UniformRecordPool;

class QOR_EXPORT UniformRecordHandle {
public:
    UniformRecordHandle(std::size_t recordSize, std::size_t blockSize);
    ~UniformRecordHandle();
    UniformRecordHandle(const UniformRecordHandle&) = delete;
    UniformRecordHandle& operator=(const UniformRecordHandle&) = delete;

    void Set(const void* bytes);
    void Bind(unsigned int bindingPoint) const;
    void Release();

    unsigned int GetBufferId() const;
    std::uint64_t GetOffset() const;

private:
    // Every element renderer holds one handle, so sizes are kept as the words a uniform block's size
    // fits in, beside the slot.
    std::shared_ptr<UniformRecordPool> pool_;
    std::uint32_t recordSize_;
    std::uint32_t blockSize_;
    std::uint32_t slot_ = 0;
};

}  // namespace qor::internal
