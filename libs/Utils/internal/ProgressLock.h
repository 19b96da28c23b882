#pragma once
// The lock of the progress subscribers, for the log's fork handlers, which take it before the log's own:
// a subscriber may log while it is held.

#include <mutex>

namespace uprogress::internal {

std::mutex& SubscriberLock();

}  // namespace uprogress::internal
