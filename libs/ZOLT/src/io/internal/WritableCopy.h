#pragma once
// A model file's text, copied where a parser may work in place. Used by the checks of the Assimp import
// bridge (zolt::AssimpImporter).

#include <cstddef>
#include <memory>

#include "ZOLT/src/io/internal/MappedFile.h"

namespace zolt::io {

// A private, writable copy of a mapped file's bytes up to its first NUL (all of them when it has none), for
// parsers that work in place on text. The NUL is looked for in the copy, a piece at a time while the piece
// is in the cache, so that the file's bytes are read once. A large file's copy is asked for in huge pages:
// fresh memory then meets a few page faults instead of one per 4 KiB page (which cost more than the parse
// that follows); small pages serve where none are free. A small file's copy lies on the heap, which mostly
// has the memory at hand.
class WritableCopy {
public:
    explicit WritableCopy(const MappedFile& file);
    WritableCopy(const WritableCopy&) = delete;
    WritableCopy& operator=(const WritableCopy&) = delete;
    ~WritableCopy();

    // Null when the file is empty or no memory is to be had.
    char* Data() const { return data_; }
    // The bytes before the first NUL.
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<char[]> heap_;
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zolt::io
