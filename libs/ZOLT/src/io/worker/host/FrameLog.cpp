#include "ZOLT/src/io/worker/host/FrameLog.h"

#include <cctype>

#include "Utils/Log.h"

namespace zolt::worker {

static_assert(static_cast<std::uint8_t>(ulog::Type::Critical) == MOST_SEVERE_LOG_TYPE,
              "a log frame carries the log's own types");

FrameLog::FrameLog(std::string reader, std::string caller) : reader_(std::move(reader)), caller_(std::move(caller)) {}

void FrameLog::Pass(const Frame& frame)
{
    if (WithinBudget(frame)) Dispatch(frame);
}

void FrameLog::Keep(Frame frame)
{
    if (WithinBudget(frame)) kept_.push_back(std::move(frame));
}

void FrameLog::Flush()
{
    for (const Frame& frame : kept_) Dispatch(frame);
    if (dropped_ > 0) {
        std::string reader = reader_;
        reader[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reader[0])));
        ulog::Warn(reader + " logged " + std::to_string(dropped_) +
                       (dropped_ == 1 ? " more entry; it was dropped." : " more entries; they were dropped."),
                   caller_);
    }
    kept_.clear();
    frames_ = 0;
    bytes_ = 0;
    dropped_ = 0;
}

bool FrameLog::WithinBudget(const Frame& frame)
{
    const std::size_t bytes = frame.category.size() + frame.message.size() + frame.caller.size();
    if (dropped_ > 0 || frames_ == MAX_LOGGED_FRAMES || bytes > MAX_LOGGED_BYTES - bytes_) {
        ++dropped_;
        return false;
    }
    ++frames_;
    bytes_ += bytes;
    return true;
}

void FrameLog::Dispatch(const Frame& frame) const
{
    ulog::Dispatch(static_cast<ulog::Type>(frame.type), ulog::Category(frame.category), frame.message, frame.caller);
}

}  // namespace zolt::worker
