#pragma once
// A file's bytes mapped read-only (no copy, however large the file). Used by the checks and the binary
// PLY reader of the Assimp import bridge (zolt::AssimpImporter).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zolt::io {

class MappedFile {
public:
    // Opens only regular files, where the import opens them (zolt::worker::ModelFolder); anything else (a
    // directory, a pipe) leaves IsOpen false.
    explicit MappedFile(const std::string& path);
    // Maps `size` bytes of the open regular file, which stays the caller's (the size it found it has).
    MappedFile(int descriptor, std::uint64_t size);
    // Views bytes held elsewhere, which must outlive it (a file's text that a check completed in memory).
    MappedFile(const char* data, std::size_t size) : opened_(true), data_(size > 0 ? data : nullptr), size_(size) {}
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    bool IsOpen() const { return opened_; }
    // Null for an empty file.
    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Gives the memory of the pages before `end` back, a walk over a large file being past them.
    void Release(std::size_t end) const;

private:
    void Map(int descriptor, std::uint64_t size);

    bool opened_ = false;
    bool mapped_ = false;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zolt::io
