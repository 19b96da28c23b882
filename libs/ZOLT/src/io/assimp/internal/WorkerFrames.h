#pragma once
// The frames the model reader worker (zolt_import_worker) sends its host over a pipe: what the import
// logs, its progress and its answer. Written by the worker, read by the host side of zolt::AssimpImporter,
// which trusts none of it: every length is bounded and anything else ends the reading.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/io/assimp/internal/ImportRecord.h"

namespace ai_utils {

// A frame is one kind byte and, for log and progress frames, a 32-bit body length (in the machine's byte
// order: both ends run on one machine) and the body. An answer frame has no body: the import record
// follows it (loaded) or nothing does (refused).
enum class FrameKind : std::uint8_t { Log = 1, Progress = 2, Loaded = 3, Refused = 4 };

// Longest texts a log frame carries: the longest message the import writes holds a path and a few names
// from the file (each at most 1 KiB in Assimp), far below these.
constexpr std::size_t MAX_LOG_MESSAGE = 64 * 1024;
constexpr std::size_t MAX_LOG_LABEL = 1024;

// Buffered blocking writes to a pipe. False from the first write the reader no longer takes.
class PipeSink {
public:
    explicit PipeSink(int fd) : fd_(fd) {}
    PipeSink(const PipeSink&) = delete;
    PipeSink& operator=(const PipeSink&) = delete;

    bool Write(const void* data, std::size_t size);
    // For bytes that stay allocated and unchanged until the reader has taken them, up to the end of the
    // process: the pipe holds their pages instead of a copy of them, which halves what a large answer
    // costs. Written as Write does where the output is not a pipe.
    bool Lend(const void* data, std::size_t size);
    bool Flush();

private:
    int fd_;
    bool failed_ = false;
    std::vector<char> buffer_;
};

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

void WriteLogFrame(PipeSink& sink, ulog::Type type, const ulog::Category& category, const std::string& message,
                   const std::string& caller);
void WriteProgressFrame(PipeSink& sink, float progress);
void WriteAnswerFrame(PipeSink& sink, bool loaded);

// One frame as the host read it.
struct Frame {
    FrameKind kind = FrameKind::Refused;
    ulog::Type type = ulog::Type::Debug;
    std::string category;
    std::string message;
    std::string caller;
    float progress = 0.0f;
};

// Reads the next frame; false with the problem in a user's words when the bytes are no frame of the above
// ("no answer" when there are none), with the source telling whether the pipe ended or the deadline passed.
bool ReadFrame(PipeSource& source, Frame& frame, std::string& problem);

}  // namespace ai_utils
