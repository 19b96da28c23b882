#pragma once
// A file's bytes mapped read-only (no copy, however large the file). Used by the checks and the binary
// PLY reader of the Assimp import bridge (zolt::AssimpImporter).

#include <cstddef>
#include <memory>
#include <string>

namespace ai_utils {

class MappedFile {
public:
    // Opens only regular files; anything else (a directory, a pipe) leaves IsOpen false.
    explicit MappedFile(const std::string& path);
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    bool IsOpen() const { return opened_; }
    // Null for an empty file.
    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    bool opened_ = false;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// A private, writable copy of the first `size` bytes of a mapped file, for parsers that work in place. A
// large file's copy is asked for in huge pages: fresh memory then meets a few page faults instead of one per
// 4 KiB page (which cost more than the parse that follows); small pages serve where none are free. A small
// file's copy lies on the heap, which mostly has the memory at hand.
class WritableCopy {
public:
    WritableCopy(const MappedFile& file, std::size_t size);
    WritableCopy(const WritableCopy&) = delete;
    WritableCopy& operator=(const WritableCopy&) = delete;
    ~WritableCopy();

    // Null when `size` is 0 or no memory is to be had.
    char* Data() const { return data_; }

private:
    std::unique_ptr<char[]> heap_;
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    char* data_ = nullptr;
};

}  // namespace ai_utils
