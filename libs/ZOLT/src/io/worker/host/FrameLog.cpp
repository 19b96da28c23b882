#include "ZOLT/src/io/worker/host/FrameLog.h"

#include "Utils/Log.h"

namespace zolt::worker {

static_assert(static_cast<std::uint8_t>(ulog::Type::Critical) == MOST_SEVERE_LOG_TYPE,
              "a log frame carries the log's own types");

void DispatchLogFrame(const Frame& frame)
{
    ulog::Dispatch(static_cast<ulog::Type>(frame.type), ulog::Category(frame.category), frame.message, frame.caller);
}

}  // namespace zolt::worker
