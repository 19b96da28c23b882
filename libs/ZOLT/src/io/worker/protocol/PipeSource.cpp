#include "ZOLT/src/io/worker/protocol/PipeSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/SystemCalls.h"

namespace zolt::worker {

namespace {

// Large enough that a mesh's arrays cross the pipe in few system calls.
constexpr std::size_t BUFFER_SIZE = 1 << 20;
// How often a silent writer is looked at: whether it was stopped.
constexpr int LOOK_EVERY_MS = 100;

}  // namespace

int PipeSource::ReadNow()
{
    if (buffer_.empty()) buffer_.resize(BUFFER_SIZE);
    const ssize_t got = system_calls::RetryOnInterrupt([&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
    if (got < 0 && errno == EAGAIN) return -1;
    if (got <= 0) return 0;
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > max_bytes_) {
        too_large_ = true;
        begin_ = end_ = 0;
        return 0;
    }
    return 1;
}

bool PipeSource::Fill()
{
    if (ended_ || timed_out_ || too_large_ || stopped_) return false;
    // The time since the last bytes arrived went to the reading side's own work on them, not to waiting for
    // the writer: the deadline moves by it.
    if (filled_at_ != std::chrono::steady_clock::time_point()) deadline_ += std::chrono::steady_clock::now() - filled_at_;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out_ = true;
            return false;
        }
        pollfd waiting[3] = {{fd_, POLLIN, 0}, {writer_.errors_fd, POLLIN, 0}, {writer_.process_fd, POLLIN, 0}};
        const int ready = ::poll(waiting, 3, static_cast<int>(std::min<long long>(left.count(), LOOK_EVERY_MS)));
        if (ready < 0 && errno != EINTR) break;
        if (waiting[1].revents != 0 && writer_.forward_errors && !writer_.forward_errors()) writer_.errors_fd = -1;
        const int read = ReadNow();
        if (read > 0) {
            filled_at_ = std::chrono::steady_clock::now();
            return true;
        }
        if (read == 0 || waiting[2].revents != 0) break;  // the pipe ended, or its writer did
        if (ready == 0 && writer_.stopped && writer_.stopped()) {
            stopped_ = true;
            return false;
        }
    }
    if (!too_large_) ended_ = true;
    return false;
}

std::size_t PipeSource::Read(void* data, std::size_t size)
{
    if (size == 0 || (begin_ == end_ && !Fill())) return 0;
    const std::size_t part = std::min(end_ - begin_, size);
    std::memcpy(data, buffer_.data() + begin_, part);
    begin_ += part;
    return part;
}

bool PipeSource::HasMore() { return begin_ != end_ || (!too_large_ && ReadNow() > 0); }

}  // namespace zolt::worker
