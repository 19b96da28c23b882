#pragma once
// The untyped core of UniformBuffer<T>: one buffer object of elements of a fixed byte size.
// Holds every OpenGL call of the template so that its header stays free of GL headers. Installed with
// the public headers because every instantiation of the template in a host reaches it.

#include <cstddef>
#include <cstdint>

#include "qor_export.h"

namespace qor::internal {

class QOR_EXPORT UniformBufferStorage {
public:
    explicit UniformBufferStorage(std::size_t elementSize);
    ~UniformBufferStorage();
    UniformBufferStorage(const UniformBufferStorage&) = delete;
    UniformBufferStorage& operator=(const UniformBufferStorage&) = delete;

    static unsigned int GenerateBuffer();

    void Resize(std::uint32_t count);
    // Writes count elements at element index `first`; `position` is the index named in the message of a
    // refused range.
    void SetElements(const void* data, std::size_t count, unsigned int first, unsigned int position);
    void Reset(const void* data, std::size_t count);
    void Bind(unsigned int bindingPoint) const;
    void BindRange(unsigned int bindingPoint, std::uint32_t first, std::uint32_t count) const;

    unsigned int GetBufferId() const { return bufferId_; }
    std::uint32_t GetCapacity() const { return capacity_; }

private:
    // Whether GL may be called for this buffer: it has a name and a context is current.
    bool Usable() const;

    std::size_t elementSize_;
    unsigned int bufferId_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint64_t context_ = 0;  // the share group of the context the buffer was made in
};

}  // namespace qor::internal
