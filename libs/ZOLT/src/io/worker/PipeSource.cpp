/*
 * Serves buffered bytes from a pipe: Read, ReadAll and AtEnd call Fill only once the range from
 * begin_ to end_ is used up, because Fill overwrites the buffer from its start.
 */
#include "ZOLT/src/io/worker/PipeSource.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace zolt::worker {

namespace {

// Large enough that a mesh's arrays cross the pipe in few system calls.
constexpr std::size_t BUFFER_SIZE = 1 << 20;

}  // namespace

bool PipeSource::Fill()
{
    // Both outcomes are final, so later calls return without touching the pipe.
    if (ended_ || timed_out_) return false;
    if (buffer_.empty()) buffer_.resize(BUFFER_SIZE);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out_ = true;
            return false;
        }
        pollfd waiting{fd_, POLLIN, 0};
        // With 90000 ms left, this waits at most 60000, then the loop works out the rest; the cap
        // also keeps the cast within int.
        const int ready = ::poll(&waiting, 1, left.count() > 60000 ? 60000 : static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }
    ended_ = true;
    return false;
}

std::size_t PipeSource::Read(void* data, std::size_t size)
{
    if (size == 0 || (begin_ == end_ && !Fill())) return 0;
    const std::size_t part = end_ - begin_ < size ? end_ - begin_ : size;
    std::memcpy(data, buffer_.data() + begin_, part);
    begin_ += part;
    return part;
}

bool PipeSource::ReadAll(void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        // On failure, the bytes copied so far stay in data and are gone from the buffer.
        if (begin_ == end_ && !Fill()) return false;
        const std::size_t part = end_ - begin_ < size ? end_ - begin_ : size;
        std::memcpy(bytes, buffer_.data() + begin_, part);
        begin_ += part;
        bytes += part;
        size -= part;
    }
    return true;
}

bool PipeSource::AtEnd()
{
    if (begin_ != end_) return false;
    // Bytes that Fill finds here stay buffered for the next read; a timeout gives false, as it
    // leaves ended_ unset.
    return !Fill() && ended_;
}

}  // namespace zolt::worker
