#include "ZOLT/src/io/worker/protocol/PipeSink.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/SystemCalls.h"

namespace zolt::worker {

namespace {

// Large enough that a mesh's arrays cross the pipe in few system calls.
constexpr std::size_t BUFFER_SIZE = 1 << 20;

}  // namespace

bool PipeSink::Write(const void* data, std::size_t size)
{
    if (failed_) return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size <= BUFFER_SIZE) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    if (!Flush()) return false;
    if (size <= BUFFER_SIZE) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    // Large blocks go straight to the pipe, without a copy.
    while (size > 0) {
        const ssize_t written = system_calls::RetryOnInterrupt([&] { return ::write(fd_, bytes, size); });
        if (written <= 0) return !(failed_ = true);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool PipeSink::Lend(const void* data, std::size_t size)
{
    if (!Flush()) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        iovec pages{const_cast<char*>(bytes), size};
        const ssize_t lent = system_calls::RetryOnInterrupt([&] { return ::vmsplice(fd_, &pages, 1, 0); });
        if (lent < 0 && (errno == EBADF || errno == EINVAL || errno == ENOSYS)) return Write(bytes, size);
        if (lent <= 0) return !(failed_ = true);
        lent_ = true;
        bytes += lent;
        size -= static_cast<std::size_t>(lent);
    }
    return true;
}

bool PipeSink::HoldsLentPages()
{
    // An empty pipe has let go of every page it was lent: the reader's reads release each as they finish it.
    int unread = 0;
    if (lent_ && ::ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0) lent_ = false;
    return lent_;
}

bool PipeSink::Flush()
{
    std::size_t offset = 0;
    while (!failed_ && offset < buffer_.size()) {
        const ssize_t written = system_calls::RetryOnInterrupt(
            [&] { return ::write(fd_, buffer_.data() + offset, buffer_.size() - offset); });
        if (written <= 0) failed_ = true;
        else offset += static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return !failed_;
}

}  // namespace zolt::worker
