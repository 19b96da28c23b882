#include "ZOLT/src/io/worker/protocol/Frame.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zolt::worker {

namespace {

template <typename Value>
void Put(std::vector<char>& body, Value value)
{
    const char* bytes = reinterpret_cast<const char*>(&value);
    body.insert(body.end(), bytes, bytes + sizeof(Value));
}

void PutText(std::vector<char>& body, const std::string& text, std::size_t limit)
{
    // A longer text is cut rather than lost: the host refuses frames past the limit.
    const std::size_t size = text.size() < limit ? text.size() : limit;
    Put(body, static_cast<std::uint32_t>(size));
    body.insert(body.end(), text.data(), text.data() + size);
}

void WriteFrame(PipeSink& sink, FrameKind kind, const std::vector<char>& body)
{
    const auto byte = static_cast<std::uint8_t>(kind);
    const auto size = static_cast<std::uint32_t>(body.size());
    sink.Write(&byte, 1);
    sink.Write(&size, sizeof size);
    sink.Write(body.data(), body.size());
}

// Takes values from a frame body that has been read whole.
class BodyReader {
public:
    explicit BodyReader(const std::vector<char>& body) : body_(body) {}

    template <typename Value>
    bool Take(Value& value)
    {
        if (body_.size() - offset_ < sizeof(Value)) return false;
        std::memcpy(&value, body_.data() + offset_, sizeof(Value));
        offset_ += sizeof(Value);
        return true;
    }

    bool TakeText(std::string& text, std::size_t limit)
    {
        std::uint32_t size = 0;
        if (!Take(size) || size > limit || body_.size() - offset_ < size) return false;
        text.assign(body_.data() + offset_, size);
        offset_ += size;
        return true;
    }

    bool AtEnd() const { return offset_ == body_.size(); }

private:
    const std::vector<char>& body_;
    std::size_t offset_ = 0;
};

constexpr std::size_t MAX_LOG_BODY = 1 + 3 * sizeof(std::uint32_t) + 2 * MAX_LOG_LABEL + MAX_LOG_MESSAGE;

}  // namespace

void WriteLogFrame(PipeSink& sink, ulog::Type type, const ulog::Category& category, const std::string& message,
                   const std::string& caller)
{
    std::vector<char> body;
    body.reserve(1 + 3 * sizeof(std::uint32_t) + category.Get().size() + message.size() + caller.size());
    Put(body, static_cast<std::uint8_t>(type));
    PutText(body, category.Get(), MAX_LOG_LABEL);
    PutText(body, caller, MAX_LOG_LABEL);
    PutText(body, message, MAX_LOG_MESSAGE);
    WriteFrame(sink, FrameKind::Log, body);
    // The host sees each line when it is written, so that a worker that dies next loses none.
    sink.Flush();
}

void WriteProgressFrame(PipeSink& sink, float progress)
{
    std::vector<char> body;
    Put(body, progress);
    WriteFrame(sink, FrameKind::Progress, body);
    sink.Flush();
}

void WriteAnswerFrame(PipeSink& sink, bool loaded)
{
    const auto byte = static_cast<std::uint8_t>(loaded ? FrameKind::Loaded : FrameKind::Refused);
    sink.Write(&byte, 1);
}

void WritePictureRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    std::vector<char> body;
    Put(body, static_cast<std::uint8_t>(refusal.past_budget ? 1 : 0));
    Put(body, refusal.width);
    Put(body, refusal.height);
    PutText(body, refusal.reason, MAX_LOG_MESSAGE);
    sink.Write(body.data(), body.size());
}

bool ReadPictureRefusal(PipeSource& source, PictureRefusal& refusal, std::string& problem)
{
    std::uint8_t past_budget = 0;
    std::uint32_t size = 0;
    if (!source.ReadAll(&past_budget, 1) || !source.ReadAll(&refusal.width, sizeof refusal.width) ||
        !source.ReadAll(&refusal.height, sizeof refusal.height) || !source.ReadAll(&size, sizeof size)) {
        problem = "the picture reader's answer is cut short";
        return false;
    }
    if (past_budget > 1 || size > MAX_LOG_MESSAGE) {
        problem = "the picture reader's answer holds a refusal that does not read";
        return false;
    }
    refusal.past_budget = past_budget == 1;
    refusal.reason.resize(size);
    if (!source.ReadAll(refusal.reason.data(), size)) {
        problem = "the picture reader's answer is cut short";
        return false;
    }
    return true;
}

bool ReadFrame(PipeSource& source, Frame& frame, std::string& problem)
{
    std::uint8_t kind = 0;
    if (!source.ReadAll(&kind, 1)) {
        problem = "no answer";
        return false;
    }
    frame.kind = static_cast<FrameKind>(kind);
    if (frame.kind == FrameKind::Loaded || frame.kind == FrameKind::Refused) return true;
    if (frame.kind != FrameKind::Log && frame.kind != FrameKind::Progress) {
        problem = "the model reader's answer holds a frame of unknown kind " + std::to_string(kind);
        return false;
    }
    std::uint32_t size = 0;
    std::vector<char> body;
    const std::size_t limit = frame.kind == FrameKind::Log ? MAX_LOG_BODY : sizeof(float);
    if (!source.ReadAll(&size, sizeof size) || size > limit) {
        problem = "the model reader's answer holds a frame of a wrong length";
        return false;
    }
    body.resize(size);
    if (!source.ReadAll(body.data(), size)) {
        problem = "the model reader's answer is cut short";
        return false;
    }
    BodyReader reader(body);
    bool read = true;
    if (frame.kind == FrameKind::Progress) {
        // The worker sends its import's progress, a fraction: anything else (NaN included) is no frame of its.
        read = reader.Take(frame.progress) && frame.progress >= 0.0f && frame.progress <= 1.0f;
    } else {
        std::uint8_t type = 0;
        read = reader.Take(type) && type <= static_cast<std::uint8_t>(ulog::Type::Critical) &&
               reader.TakeText(frame.category, MAX_LOG_LABEL) && reader.TakeText(frame.caller, MAX_LOG_LABEL) &&
               reader.TakeText(frame.message, MAX_LOG_MESSAGE);
        frame.type = static_cast<ulog::Type>(type);
    }
    if (!read || !reader.AtEnd()) {
        problem = "the model reader's answer holds a frame that does not read";
        return false;
    }
    return true;
}

}  // namespace zolt::worker
