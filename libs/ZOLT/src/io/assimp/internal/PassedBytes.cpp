/*
 * Keeps a high-water mark and a final verdict under one mutex, and wakes the waiting readers after
 * each change.
 */
#include "ZOLT/src/io/assimp/internal/PassedBytes.h"

namespace ai_utils {

void PassedBytes::Pass(std::size_t end)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The mark never moves back.
        if (end <= passed_) return;
        passed_ = end;
    }
    changed_.notify_all();
}

void PassedBytes::End(bool sound)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        sound_ = sound;
    }
    changed_.notify_all();
}

bool PassedBytes::Await(std::size_t end) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return passed_ >= end || ended_; });
    // After Pass(100) and End(false), Await(100) still gives true, but Await(101) gives false.
    return passed_ >= end || sound_;
}

}  // namespace ai_utils
