#include "ZOLT/src/io/internal/MappedFile.h"

#include "ZOLT/src/io/internal/ModelFolder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace zolt::io {

MappedFile::MappedFile(const std::string& path)
{
    // Where the import may open it: non-blocking, so that a pipe named like a model does not hang the open.
    const zolt::worker::OpenedFile opened = zolt::worker::ModelFolder::Open(path);
    if (opened.fd < 0) return;
    Map(opened.fd, opened.size);
    ::close(opened.fd);
}

MappedFile::MappedFile(int descriptor, std::uint64_t size) { Map(descriptor, size); }

void MappedFile::Map(int descriptor, std::uint64_t size)
{
    if (descriptor < 0 || size > std::numeric_limits<std::size_t>::max()) return;
    size_ = static_cast<std::size_t>(size);
    opened_ = true;
    if (size_ == 0) return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED) {
        opened_ = false;
        size_ = 0;
    } else {
        data_ = static_cast<const char*>(mapped);
        mapped_ = true;
    }
}

void MappedFile::Release(std::size_t end) const
{
    if (!mapped_) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t whole_pages = std::min(end, size_) / page * page;
    // Never lost: the file's bytes come back from the file when touched again.
    if (whole_pages > 0) ::madvise(const_cast<char*>(data_), whole_pages, MADV_DONTNEED);
}

MappedFile::~MappedFile()
{
    if (mapped_) ::munmap(const_cast<char*>(data_), size_);
}

}  // namespace zolt::io
