#pragma once
// The frames a reader worker (zolt_import_worker) sends its host over a pipe: what the import or the
// decoding logs, its progress and its answer. Written by the worker, read by the host's side, which trusts
// none of it: every length is bounded and anything else ends the reading.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/io/worker/protocol/PipeSink.h"
#include "ZOLT/src/io/worker/protocol/PipeSource.h"

namespace zolt::worker {

// A frame is one kind byte and, for log and progress frames, its body as a byte string (WireCodec.h). An
// answer frame has no body: the import record follows it (loaded) or nothing does (refused).
enum class FrameKind : std::uint8_t { Log = 1, Progress = 2, Loaded = 3, Refused = 4 };

// Longest texts a log frame carries: the longest message the import writes holds a path and a few names
// from the file (each at most 1 KiB in Assimp), far below these.
constexpr std::size_t MAX_LOG_MESSAGE = 64 * 1024;
constexpr std::size_t MAX_LOG_LABEL = 1024;
// A log frame's type is the log's own number for it (ulog::Type), from the least severe, 0, to this one.
constexpr std::uint8_t MOST_SEVERE_LOG_TYPE = 4;

void WriteLogFrame(PipeSink& sink, std::uint8_t type, const std::string& category, const std::string& message,
                   const std::string& caller);
void WriteProgressFrame(PipeSink& sink, float progress);
void WriteAnswerFrame(PipeSink& sink, bool loaded);

// A picture worker answers each of its pictures in turn, after the log frames of that picture: a Loaded
// frame followed by a u64 size and that many bytes of the picture (zolt::worker::WritePictureRecord), or
// a Refused frame followed by this refusal: u8 past the budget, u32 width and height (meant only past the
// budget), and a text (u32 length and bytes) saying why the picture is refused otherwise.
struct PictureRefusal {
    bool past_budget = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string reason;
};

void WritePictureRefusal(PipeSink& sink, const PictureRefusal& refusal);
// False with the problem in a user's words when the bytes are no refusal.
bool ReadPictureRefusal(PipeSource& source, PictureRefusal& refusal, std::string& problem);

// One frame as the host read it.
struct Frame {
    FrameKind kind = FrameKind::Refused;
    std::uint8_t type = 0;
    std::string category;
    std::string message;
    std::string caller;
    float progress = 0.0f;
};

// Reads the next frame; false with the problem in a user's words when the bytes are no frame of the above
// ("no answer" when there are none), with the source telling whether the pipe ended or the deadline passed.
bool ReadFrame(PipeSource& source, Frame& frame, std::string& problem);

}  // namespace zolt::worker
