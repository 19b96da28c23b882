#pragma once
// Reads a reader worker's pipe on the host's side: the frames, and the record or pictures after them.
// Used by the host's side of the import and of the picture decoding.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ZOLT/src/io/worker/protocol/RecordSource.h"

namespace zolt::worker {

// Reads from a non-blocking pipe until a deadline and up to a number of bytes. The deadline bounds the time
// spent waiting for the writer: time the reading side spends between its reads moves it. A short read (the writer
// ended, the deadline passed, the bytes ran over, the writer was stopped, an error) leaves the reason in
// Ended() / TimedOut() / TooLarge() / Stopped(). Small reads come through a buffer of read-ahead bytes; a large
// one, when nothing is read ahead, goes from the pipe straight into the caller's room.
class PipeSource : public RecordSource {
public:
    // What else the reading watches while it waits: the writing process (its pidfd, readable once it
    // ended: the pipe's end then is whatever it holds, however many others hold its writing end), the
    // process's error output (forward_errors is called when it is readable and returns false once it
    // ended), and whether the process was stopped.
    struct Writer {
        int process_fd = -1;
        int errors_fd = -1;
        std::function<bool()> forward_errors;
        std::function<bool()> stopped;
    };

    // Room for the frames and small values read ahead of what the caller takes.
    static constexpr std::size_t READ_AHEAD = 64 * 1024;
    // A read at least this large, with nothing read ahead, goes from the pipe straight into the caller's
    // room: a picture's pixels or a record's arrays cross without a copy on the way.
    static constexpr std::size_t DIRECT_READ = 16 * 1024;

    PipeSource(int fd, std::chrono::steady_clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
    PipeSource(int fd, std::chrono::steady_clock::time_point deadline, std::uint64_t max_bytes, Writer writer)
        : fd_(fd), deadline_(deadline), max_bytes_(max_bytes), writer_(std::move(writer))
    {
    }
    PipeSource(const PipeSource&) = delete;
    PipeSource& operator=(const PipeSource&) = delete;

    std::size_t Read(void* data, std::size_t size) override;
    // Counted with the bytes read: past the bytes allowed, TooLarge() and nothing more is read.
    bool Charge(std::uint64_t bytes) override;
    // Whether bytes are there to read now, without waiting.
    bool HasMore();
    // The caller is about to wait for the writer itself (watching several pipes at once): the time since the
    // last bytes went to its own work and moves the deadline, the wait that follows does not.
    void Waiting();
    bool Ended() const { return ended_; }
    bool TimedOut() const { return timed_out_; }
    bool TooLarge() const { return too_large_; }
    bool Stopped() const { return stopped_; }

private:
    // Waits for and reads what is there into `data`, at most `size` bytes; 0 when nothing more comes.
    std::size_t Fill(void* data, std::size_t size);
    // Fill into the buffer, which then holds what was read; false when nothing more comes.
    bool FillBuffer();
    // Reads what is there now into `data`: the bytes read, 0 at the pipe's end (or past the bytes allowed),
    // -1 when nothing is there yet.
    long ReadNow(void* data, std::size_t size);

    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    // When the last bytes arrived; none yet at the epoch.
    std::chrono::steady_clock::time_point filled_at_;
    std::uint64_t max_bytes_ = UINT64_MAX;
    Writer writer_;
    std::uint64_t total_ = 0;
    bool ended_ = false;
    bool timed_out_ = false;
    bool too_large_ = false;
    bool stopped_ = false;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace zolt::worker
