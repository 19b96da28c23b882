/*
 * Turns log lines, progress, answers and picture refusals into bytes on a pipe and reads them back
 * with bounds checked on the way. Log and progress frames are built in a buffer first, so their
 * body goes out behind its length, and are flushed at once; answers and refusals stay with the
 * sink until its owner flushes. The reader takes fields in exactly the order the writers put them,
 * so both sides have to change together. After a false return the output may be partly filled.
 */
#include "ZOLT/src/io/worker/protocol/Frame.h"

#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

namespace {

void WriteFrame(PipeSink& sink, FrameKind kind, const wire::Buffer& body)
{
    wire::PutFixed(sink, static_cast<std::uint8_t>(kind));
    wire::PutString(sink, body.Bytes());
}

// Type byte, three length prefixes, two labels and the message: 1 + 12 + 2048 + 65536 = 67597
// bytes. A field added to the log body must be counted here, or the longest frames are refused on
// reading.
constexpr std::size_t MAX_LOG_BODY = 1 + 3 * sizeof(std::uint32_t) + 2 * MAX_LOG_LABEL + MAX_LOG_MESSAGE;

}  // namespace

void WriteLogFrame(PipeSink& sink, std::uint8_t type, const std::string& category, const std::string& message,
                   const std::string& caller)
{
    wire::Buffer body;
    wire::PutFixed(body, type);
    wire::PutString(body, category, MAX_LOG_LABEL);
    // The caller goes before the message, unlike in the parameter list; ReadFrame takes them in
    // this order.
    wire::PutString(body, caller, MAX_LOG_LABEL);
    wire::PutString(body, message, MAX_LOG_MESSAGE);
    WriteFrame(sink, FrameKind::Log, body);
    // The host sees each line when it is written, so that a worker that dies next loses none.
    sink.Flush();
}

void WriteProgressFrame(PipeSink& sink, float progress)
{
    wire::Buffer body;
    wire::PutFixed(body, progress);
    WriteFrame(sink, FrameKind::Progress, body);
    sink.Flush();
}

void WriteAnswerFrame(PipeSink& sink, bool loaded)
{
    wire::PutFixed(sink, static_cast<std::uint8_t>(loaded ? FrameKind::Loaded : FrameKind::Refused));
}

void WritePictureRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    wire::PutFixed(sink, static_cast<std::uint8_t>(refusal.past_budget ? 1 : 0));
    wire::PutFixed(sink, refusal.width);
    wire::PutFixed(sink, refusal.height);
    wire::PutString(sink, refusal.reason, MAX_LOG_MESSAGE);
}

bool ReadPictureRefusal(PipeSource& source, PictureRefusal& refusal, std::string& problem)
{
    std::uint8_t past_budget = 0;
    std::uint32_t size = 0;
    // The length is read only once all three fixed fields arrived; a failure in any of them counts
    // as cut short.
    const wire::Taken length = wire::TakeFixed(source, past_budget) && wire::TakeFixed(source, refusal.width) &&
                                       wire::TakeFixed(source, refusal.height)
                                   ? wire::TakeLength(source, size, MAX_LOG_MESSAGE)
                                   : wire::Taken::Cut;
    if (length == wire::Taken::Cut) {
        problem = "the picture reader's answer is cut short";
        return false;
    }
    // Only 0 and 1 are accepted as the flag, and an overlong reason is refused before any of its
    // bytes are read.
    if (past_budget > 1 || length == wire::Taken::TooLong) {
        problem = "the picture reader's answer holds a refusal that does not read";
        return false;
    }
    refusal.past_budget = past_budget == 1;
    if (!wire::TakeBytes(source, refusal.reason, size)) {
        problem = "the picture reader's answer is cut short";
        return false;
    }
    return true;
}

bool ReadFrame(PipeSource& source, Frame& frame, std::string& problem)
{
    std::uint8_t kind = 0;
    if (!wire::TakeFixed(source, kind)) {
        problem = "no answer";
        return false;
    }
    frame.kind = static_cast<FrameKind>(kind);
    // Returns before any length is read: what follows an answer is the caller's to take from the
    // same source.
    if (frame.kind == FrameKind::Loaded || frame.kind == FrameKind::Refused) return true;
    if (frame.kind != FrameKind::Log && frame.kind != FrameKind::Progress) {
        problem = "the model reader's answer holds a frame of unknown kind " + std::to_string(kind);
        return false;
    }
    std::uint32_t size = 0;
    std::string body;
    // An upper bound only: a progress body of 3 bytes passes here and fails when the float is
    // taken from it.
    const std::size_t limit = frame.kind == FrameKind::Log ? MAX_LOG_BODY : sizeof(float);
    if (wire::TakeLength(source, size, limit) != wire::Taken::Whole) {
        problem = "the model reader's answer holds a frame of a wrong length";
        return false;
    }
    if (!wire::TakeBytes(source, body, size)) {
        problem = "the model reader's answer is cut short";
        return false;
    }
    wire::BufferReader reader(body);
    bool read = true;
    if (frame.kind == FrameKind::Progress) {
        // The worker sends its import's progress, a fraction: anything else (NaN included) is no frame of its.
        read = wire::TakeFixed(reader, frame.progress) && frame.progress >= 0.0f && frame.progress <= 1.0f;
    } else {
        std::uint8_t type = 0;
        read = wire::TakeFixed(reader, type) && type <= MOST_SEVERE_LOG_TYPE &&
               wire::TakeString(reader, frame.category, MAX_LOG_LABEL) == wire::Taken::Whole &&
               wire::TakeString(reader, frame.caller, MAX_LOG_LABEL) == wire::Taken::Whole &&
               wire::TakeString(reader, frame.message, MAX_LOG_MESSAGE) == wire::Taken::Whole;
        frame.type = type;
    }
    // Bytes left over in the body are refused too, so a body has to match its fields exactly.
    if (!read || !reader.AtEnd()) {
        problem = "the model reader's answer holds a frame that does not read";
        return false;
    }
    return true;
}

}  // namespace zolt::worker
