#pragma once
// Reads the model reader worker's pipe on the host's side: the frames, and the import record after them.
// Used by zolt::worker::ImportInWorker.

#include <chrono>
#include <cstddef>
#include <vector>

#include "ZOLT/src/io/worker/ImportRecord.h"

namespace zolt::worker {

// Reads from a pipe until a deadline: the frames, and the import record after them. A short read (the
// writer ended, the deadline passed, an error) leaves the reason in Ended() / TimedOut().
class PipeSource : public RecordSource {
public:
    PipeSource(int fd, std::chrono::steady_clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
    PipeSource(const PipeSource&) = delete;
    PipeSource& operator=(const PipeSource&) = delete;

    // True when all size bytes arrived.
    bool ReadAll(void* data, std::size_t size);
    std::size_t Read(void* data, std::size_t size) override;
    // True when the writer closed the pipe with nothing more in it; reads nothing else.
    bool AtEnd();
    bool Ended() const { return ended_; }
    bool TimedOut() const { return timed_out_; }

private:
    // Waits for and reads what is there, at most the buffer's size; false when nothing more comes.
    bool Fill();

    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    bool ended_ = false;
    bool timed_out_ = false;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace zolt::worker
