#pragma once
// One record of type T in a uniform buffer, shared by every holder of the same bytes: a file of thousands
// of parts in a few materials keeps a few records instead of a buffer per part. Renderers hold their material in one.

#include <cstddef>
#include <cstdint>

#include "QOR/detail/UniformRecordHandle.h"

namespace qor {

// T is copied byte for byte and records are told apart by their bytes, padding included. Records of one
// size live back to back in one buffer per share group, each at the context's uniform-buffer offset
// alignment, and a record goes with its last holder. Like the other qor objects a record serves only the
// share group it was made in; Set with another group's context current takes a record there. The
// GL_COPY_READ_BUFFER and GL_COPY_WRITE_BUFFER bindings are left at 0.
template <typename T>
class SharedUniformRecord {
public:
    // Holds no record until the first Set. blockSize: the bytes the program's block reads, which may
    // exceed sizeof(T) (std140 rounds a block up to 16 bytes); binding fewer reads undefined values.
    explicit SharedUniformRecord(std::size_t blockSize = sizeof(T)) : handle_(sizeof(T), blockSize) {}
    SharedUniformRecord(const SharedUniformRecord&) = delete;
    SharedUniformRecord& operator=(const SharedUniformRecord&) = delete;

    // Holds the current share group's record of these bytes, made when no one holds it, and lets go of
    // the one held before. Nothing changes without a current context.
    void Set(const T& value) { handle_.Set(&value); }
    // The uniform block with this binding reads the record; nothing is bound while no record of the
    // current share group is held.
    void Bind(unsigned int bindingPoint) const { handle_.Bind(bindingPoint); }
    // Lets go of the record; the destructor does the same.
    void Release() { handle_.Release(); }

    // The buffer and byte offset of the record, 0 and 0 while none is held.
    unsigned int GetBufferId() const { return handle_.GetBufferId(); }
    std::uint64_t GetOffset() const { return handle_.GetOffset(); }

private:
    internal::UniformRecordHandle handle_;
};

}  // namespace qor
