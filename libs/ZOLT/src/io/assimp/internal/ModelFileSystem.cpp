#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"

#include <cerrno>
#include <cstring>

#include <assimp/IOStream.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "ZOLT/src/io/worker/ModelFolder.h"

namespace ai_utils {

namespace {

// One open file, read at a position of its own, so that two streams of one file never move each other.
class FileStream : public Assimp::IOStream {
public:
    FileStream(int fd, std::size_t size) : fd_(fd), size_(size) {}
    ~FileStream() override { ::close(fd_); }

    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override
    {
        if (size == 0 || count == 0 || count > (size_ + size) / size) return 0;
        const std::size_t wanted = size * count;
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, wanted - done,
                                        static_cast<off_t>(position_ + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        position_ += done;
        return done / size;
    }

    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }

    aiReturn Seek(std::size_t offset, aiOrigin origin) override
    {
        std::size_t target = offset;
        if (origin == aiOrigin_CUR) target = position_ + offset;
        else if (origin == aiOrigin_END) target = size_ + offset;  // offsets wrap as Assimp passes them
        if (target > size_) return aiReturn_FAILURE;
        position_ = target;
        return aiReturn_SUCCESS;
    }

    std::size_t Tell() const override { return position_; }
    std::size_t FileSize() const override { return size_; }
    void Flush() override {}

private:
    int fd_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

bool ModelFileSystem::Exists(const char* file) const
{
    if (file == nullptr) return false;
    const int fd = zolt::worker::ModelFolder::Open(file, true);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

Assimp::IOStream* ModelFileSystem::Open(const char* file, const char* mode)
{
    if (file == nullptr || mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) return nullptr;
    const int fd = zolt::worker::ModelFolder::Open(file);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (file != model_) opened_.insert(file);
    return new FileStream(fd, static_cast<std::size_t>(info.st_size));
}

void ModelFileSystem::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace ai_utils
