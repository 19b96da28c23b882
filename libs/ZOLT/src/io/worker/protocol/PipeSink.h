#pragma once
// Buffered blocking writes to a reader worker's pipe: its frames and its answer. Used by the worker
// program (zolt::worker::WorkerSession) and the frame writers.

#include <cstddef>
#include <vector>

namespace zolt::worker {

// False from the first write the reader no longer takes.
class PipeSink {
public:
    explicit PipeSink(int fd) : fd_(fd) {}
    PipeSink(const PipeSink&) = delete;
    PipeSink& operator=(const PipeSink&) = delete;

    bool Write(const void* data, std::size_t size);
    // For bytes that stay allocated and unchanged until the reader has taken them (see HoldsLentPages), or
    // up to the end of the process: the pipe holds their pages instead of a copy of them, which halves what
    // a large answer costs. Written as Write does where the output is not a pipe.
    bool Lend(const void* data, std::size_t size);
    bool Flush();
    // Whether the pipe may still hold pages lent to it: true until the reader has taken every byte the
    // pipe held since the last lending, when lent memory may be freed or written again.
    bool HoldsLentPages();

private:
    int fd_;
    bool failed_ = false;
    bool lent_ = false;
    std::vector<char> buffer_;
};

}  // namespace zolt::worker
