#pragma once
// An array of plain records of type T in one OpenGL uniform buffer, read by programs through a uniform block.
// The render system keeps its camera, scene and light records in them, renderers their materials and matrices.

#include <cstdint>
#include <vector>

#include "QOR/detail/UniformBufferStorage.h"

namespace qor {

// T is copied byte for byte: its size and layout must match the shader's block layout. Every operation
// needs the context the buffer was made in to be current; without any current context nothing calls
// OpenGL. The GL_UNIFORM_BUFFER and GL_COPY_WRITE_BUFFER bindings are left at 0.
template <typename T>
class UniformBuffer {
public:
    // Generates the buffer name; no storage yet (capacity 0). A failure is logged and leaves the buffer
    // inert: it then ignores Resize, SetData and Reset.
    UniformBuffer() : storage_(sizeof(T)) {}
    UniformBuffer(const UniformBuffer&) = delete;
    UniformBuffer& operator=(const UniformBuffer&) = delete;

    // One new buffer name, or 0 (logged) when none could be made.
    static unsigned int GenerateBuffer() { return internal::UniformBufferStorage::GenerateBuffer(); }

    // Storage for exactly count elements; the first min(old, new) elements are kept.
    void Resize(std::uint32_t count) { storage_.Resize(count); }
    // Writes one element; an index beyond the capacity is logged and nothing is written.
    void SetData(const T& value, unsigned int index) { storage_.SetElements(&value, 1, index, index); }
    // Writes the values from element `offset` on; a range beyond the capacity is logged, nothing written.
    void SetData(const std::vector<T>& values, unsigned int offset) {
        storage_.SetElements(values.data(), values.size(), offset, offset);
    }
    // The capacity becomes the number of values, which are uploaded from element 0.
    void Reset(const std::vector<T>& values) { storage_.Reset(values.data(), values.size()); }
    // The uniform block with this binding reads the buffer (a buffer without name unbinds the point).
    void Bind(unsigned int bindingPoint) const { storage_.Bind(bindingPoint); }
    // The block reads `count` elements from element `first` on, for blocks smaller than the buffer. The
    // byte offset must meet the context's uniform-buffer offset alignment; a range beyond the capacity
    // is logged and nothing is bound.
    void BindRange(unsigned int bindingPoint, std::uint32_t first, std::uint32_t count) const {
        storage_.BindRange(bindingPoint, first, count);
    }

    unsigned int GetBufferId() const { return storage_.GetBufferId(); }
    std::uint32_t GetCapacity() const { return storage_.GetCapacity(); }

private:
    internal::UniformBufferStorage storage_;
};

}  // namespace qor
