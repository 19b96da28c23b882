#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <assimp/IOStream.hpp>
#include <unistd.h>

#include "ZOLT/src/io/assimp/internal/PassedBytes.h"
#include "ZOLT/src/io/internal/ModelFolder.h"
#include "ZOLT/src/io/internal/SystemCalls.h"

namespace ai_utils {

namespace {

// Where a stream keeps the bytes read from its file's start on: its text, and the room left to all texts.
struct KeptText {
    std::string* text = nullptr;
    std::size_t* room = nullptr;
};

// Reads at a position of its own from a source of `size` bytes, so that two streams of one file never
// move each other; `ReadAt` gives the bytes read at an offset. Given `passed`, it reads only bytes a check
// beside has passed, waiting for them; given `kept`, it keeps what it reads on from the start.
class PositionedStream : public Assimp::IOStream {
public:
    PositionedStream(std::size_t size, const PassedBytes* passed, KeptText kept = {})
        : size_(size), passed_(passed), kept_(kept)
    {
    }

    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override
    {
        if (size == 0 || count == 0 || count > (size_ + size) / size) return 0;
        const std::size_t end = position_ + std::min(size * count, size_ - std::min(position_, size_));
        // Thrown through Assimp's reader, which ends its reading as on its own errors.
        if (passed_ != nullptr && !passed_->Await(end)) throw std::runtime_error("the check refused the file");
        const std::size_t done = ReadAt(static_cast<char*>(buffer), size * count, position_);
        Keep(static_cast<const char*>(buffer), done);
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

protected:
    virtual std::size_t ReadAt(char* buffer, std::size_t wanted, std::size_t offset) = 0;

    std::size_t size_;

private:
    // Bytes just read at the position: kept when they go on where the kept text ends, within the room.
    void Keep(const char* bytes, std::size_t count)
    {
        if (kept_.text == nullptr || position_ != kept_.text->size()) return;
        const std::size_t taken = std::min(count, *kept_.room);
        kept_.text->append(bytes, taken);
        *kept_.room -= taken;
    }

    const PassedBytes* passed_;
    KeptText kept_;
    std::size_t position_ = 0;
};

// One open file.
class FileStream : public PositionedStream {
public:
    FileStream(int fd, std::size_t size, const PassedBytes* passed, KeptText kept)
        : PositionedStream(size, passed, kept), fd_(fd)
    {
    }
    ~FileStream() override { ::close(fd_); }

private:
    std::size_t ReadAt(char* buffer, std::size_t wanted, std::size_t offset) override
    {
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = zolt::system_calls::RetryOnInterrupt(
                [&] { return ::pread(fd_, buffer + done, wanted - done, static_cast<off_t>(offset + done)); });
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    int fd_;
};

// Bytes held in memory.
class BytesStream : public PositionedStream {
public:
    explicit BytesStream(const std::vector<char>& bytes) : PositionedStream(bytes.size(), nullptr), bytes_(bytes) {}

private:
    std::size_t ReadAt(char* buffer, std::size_t wanted, std::size_t offset) override
    {
        const std::size_t done = offset < size_ ? std::min(wanted, size_ - offset) : 0;
        if (done > 0) std::memcpy(buffer, bytes_.data() + offset, done);
        return done;
    }

    const std::vector<char>& bytes_;
};

}  // namespace

bool ModelFileSystem::Exists(const char* file) const
{
    if (file == nullptr) return false;
    const zolt::worker::OpenedFile opened = zolt::worker::ModelFolder::Open(file, true);
    if (opened.fd < 0) return false;
    ::close(opened.fd);
    return true;
}

Assimp::IOStream* ModelFileSystem::Open(const char* file, const char* mode)
{
    if (file == nullptr || mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) return nullptr;
    if (model_bytes_ != nullptr && file == model_) return new BytesStream(*model_bytes_);
    const zolt::worker::OpenedFile opened = zolt::worker::ModelFolder::Open(file);
    if (opened.fd < 0) return nullptr;
    const auto size = static_cast<std::size_t>(opened.size);
    if (file == model_) return new FileStream(opened.fd, size, model_passed_, {});
    // Read again from its start, the file's text is kept anew.
    std::string& text = read_beside_[file];
    kept_room_ += text.size();
    text.clear();
    return new FileStream(opened.fd, size, nullptr, {&text, &kept_room_});
}

void ModelFileSystem::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace ai_utils
