#include "ZOLT/src/io/worker/protocol/PipeSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/SystemCalls.h"

namespace zolt::worker {

namespace {

// How often a silent writer is looked at: whether it was stopped.
constexpr int LOOK_EVERY_MS = 100;

}  // namespace

long PipeSource::ReadNow(void* data, std::size_t size)
{
    const ssize_t got = system_calls::RetryOnInterrupt([&] { return ::read(fd_, data, size); });
    if (got < 0 && errno == EAGAIN) return -1;
    if (got <= 0) return 0;
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > max_bytes_) {
        too_large_ = true;
        return 0;
    }
    return got;
}

void PipeSource::Waiting()
{
    if (filled_at_ == std::chrono::steady_clock::time_point()) return;
    deadline_ += std::chrono::steady_clock::now() - filled_at_;
    filled_at_ = std::chrono::steady_clock::time_point();
}

std::size_t PipeSource::Fill(void* data, std::size_t size)
{
    if (ended_ || timed_out_ || too_large_ || stopped_) return 0;
    // The time since the last bytes arrived went to the reading side's own work on them, not to waiting for
    // the writer: the deadline moves by it.
    Waiting();
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out_ = true;
            return 0;
        }
        pollfd waiting[3] = {{fd_, POLLIN, 0}, {writer_.errors_fd, POLLIN, 0}, {writer_.process_fd, POLLIN, 0}};
        const int ready = ::poll(waiting, 3, static_cast<int>(std::min<long long>(left.count(), LOOK_EVERY_MS)));
        if (ready < 0 && errno != EINTR) break;
        if (waiting[1].revents != 0 && writer_.forward_errors && !writer_.forward_errors()) writer_.errors_fd = -1;
        const long got = ReadNow(data, size);
        if (got > 0) {
            filled_at_ = std::chrono::steady_clock::now();
            return static_cast<std::size_t>(got);
        }
        if (got == 0 || waiting[2].revents != 0) break;  // the pipe ended, or its writer did
        if (ready == 0 && writer_.stopped && writer_.stopped()) {
            stopped_ = true;
            return 0;
        }
    }
    if (!too_large_) ended_ = true;
    return 0;
}

bool PipeSource::FillBuffer()
{
    if (buffer_.empty()) buffer_.resize(READ_AHEAD);
    begin_ = 0;
    end_ = Fill(buffer_.data(), buffer_.size());
    return end_ > 0;
}

std::size_t PipeSource::Read(void* data, std::size_t size)
{
    if (size == 0) return 0;
    if (begin_ == end_) {
        if (size >= DIRECT_READ) return Fill(data, size);
        if (!FillBuffer()) return 0;
    }
    const std::size_t part = std::min(end_ - begin_, size);
    std::memcpy(data, buffer_.data() + begin_, part);
    begin_ += part;
    return part;
}

bool PipeSource::Charge(std::uint64_t bytes)
{
    // Until the bytes are passed, the total lies within them: the difference does not wrap.
    if (too_large_ || bytes > max_bytes_ - total_) {
        too_large_ = true;
    } else {
        total_ += bytes;
    }
    return !too_large_;
}

bool PipeSource::HasMore()
{
    if (begin_ != end_) return true;
    if (too_large_) return false;
    if (buffer_.empty()) buffer_.resize(READ_AHEAD);
    begin_ = 0;
    const long got = ReadNow(buffer_.data(), buffer_.size());
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return end_ > 0;
}

}  // namespace zolt::worker
