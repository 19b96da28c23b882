/*
 * Holds the unwritten changes in one list, with at most one entry per owner. Marking adds or
 * refreshes an entry, and the three writing functions differ only in the test they hand to
 * SaveWhere, which removes the matching entries and runs their saves. The list has no lock, so its
 * callers must share one thread.
 */
#include "NEVO/internal/PendingSaves.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "NEVO/internal/FrameClock.h"

namespace nevo::internal {
namespace {

// The owner pointer is only compared, never followed; it serves as the key of the entry.
struct PendingSave {
    const void* owner;
    std::function<void()> save;
    FrameClock::time_point changed;
};

std::vector<PendingSave>& Pending() {
    static std::vector<PendingSave> pending;
    return pending;
}

// Takes the entries out before writing: a save may mark or drop others (or itself) meanwhile.
template <typename Due>
void SaveWhere(Due due) {
    std::vector<PendingSave>& pending = Pending();
    // Moves the due entries to the end and keeps the order within both groups: from A, B, C with A
    // and C due, B stays in the list and A, then C, are saved.
    const auto firstDue = std::stable_partition(pending.begin(), pending.end(),
                                                [&due](const PendingSave& entry) { return !due(entry); });
    std::vector<PendingSave> taken(std::make_move_iterator(firstDue), std::make_move_iterator(pending.end()));
    pending.erase(firstDue, pending.end());
    for (const PendingSave& entry : taken) {
        // Calling an empty std::function would throw; such an entry is dropped without a write.
        if (entry.save) {
            entry.save();
        }
    }
}

}  // namespace

void MarkSavePending(const void* owner, std::function<void()> save) {
    std::vector<PendingSave>& pending = Pending();
    const FrameClock::time_point now = FrameClockNow();
    const auto found = std::find_if(pending.begin(), pending.end(),
                                    [owner](const PendingSave& entry) { return entry.owner == owner; });
    if (found == pending.end()) {
        pending.push_back(PendingSave{owner, std::move(save), now});
    } else {
        found->save = std::move(save);
        found->changed = now;
    }
}

bool IsSavePending(const void* owner) {
    const std::vector<PendingSave>& pending = Pending();
    return std::any_of(pending.begin(), pending.end(), [owner](const PendingSave& entry) { return entry.owner == owner; });
}

void DropPendingSave(const void* owner) {
    std::vector<PendingSave>& pending = Pending();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [owner](const PendingSave& entry) { return entry.owner == owner; }),
                  pending.end());
}

void SavePendingNowFor(const void* owner) {
    SaveWhere([owner](const PendingSave& entry) { return entry.owner == owner; });
}

void SaveSettled() {
    // Read once, so that all entries are judged against the same moment. A change marked at 1000
    // ms and again at 1300 ms is written by the first call at 1800 ms or later.
    const FrameClock::time_point now = FrameClockNow();
    SaveWhere([now](const PendingSave& entry) { return now - entry.changed >= SAVE_SETTLE_TIME; });
}

void SaveAllPending() {
    SaveWhere([](const PendingSave&) { return true; });
}

}  // namespace nevo::internal
