/*
 * Passes a reader's log frames on to this process's log, at once through Pass or later through
 * Keep and Flush. Both ways draw on one LogBudget, charged as the frame comes in. Flush closes a
 * call: it logs the kept frames, reports the dropped count and restarts the budget.
 */
#include "ZOLT/src/io/worker/host/FrameLog.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "Utils/Log.h"
#include "ZOLT/src/io/internal/PrintableText.h"

namespace zolt::worker {

static_assert(static_cast<std::uint8_t>(ulog::Type::Critical) == MOST_SEVERE_LOG_TYPE,
              "a log frame carries the log's own types");

namespace {

// The name without its article: "the model reader" is "model reader".
std::string WithoutArticle(const std::string& name)
{
    const std::string article = "the ";
    return name.compare(0, article.size(), article) == 0 ? name.substr(article.size()) : name;
}

bool ReadersOwnLabels(const Frame& frame)
{
    return frame.category == ulog::DEFAULT_CATEGORY.Get() &&
           std::find(std::begin(READER_CALLERS), std::end(READER_CALLERS), frame.caller) != std::end(READER_CALLERS);
}

}  // namespace

bool LogBudget::Take(std::size_t bytes)
{
    // Subtracting from the limit cannot wrap, as bytes_ never passes it; adding a huge size to
    // bytes_ could. With 65,000 of the 65,536 bytes taken, an entry of 600 is dropped, and so is
    // one of 10 after it, since dropped_ is then 1.
    if (dropped_ > 0 || entries_ == MAX_LOGGED_FRAMES || bytes > MAX_LOGGED_BYTES - bytes_) {
        ++dropped_;
        return false;
    }
    ++entries_;
    bytes_ += bytes;
    return true;
}

// The label is built from reader_, the parameter being moved from by then, so reader_ must stay
// declared before reader_label_.
FrameLog::FrameLog(std::string reader, std::string caller)
    : reader_(std::move(reader)), reader_label_(WithoutArticle(reader_)), caller_(std::move(caller))
{
}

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
    // Keep has already charged these frames, so they go out without a second charge.
    for (const Frame& frame : kept_) Dispatch(frame);
    const std::uint64_t dropped = budget_.Dropped();
    if (dropped > 0) {
        std::string reader = reader_;
        reader[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reader[0])));
        ulog::Warn(reader + " logged " + std::to_string(dropped) +
                       (dropped == 1 ? " more entry; it was dropped." : " more entries; they were dropped."),
                   caller_);
    }
    kept_.clear();
    budget_.Restart();
}

bool FrameLog::WithinBudget(const Frame& frame)
{
    // Sizes count as received, before Dispatch writes control bytes out longer.
    return budget_.Take(frame.category.size() + frame.message.size() + frame.caller.size());
}

void FrameLog::Dispatch(const Frame& frame) const
{
    // The reader's words may quote its file's bytes, or be made up: none reaches the log as a line break or
    // a terminal's escape.
    ulog::Dispatch(static_cast<ulog::Type>(frame.type), ulog::DEFAULT_CATEGORY, io::Printable(frame.message),
                   ReadersOwnLabels(frame) ? frame.caller : reader_label_);
}

}  // namespace zolt::worker
