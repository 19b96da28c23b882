#pragma once
// Settings that change in bursts (a camera drag, a slider drag, a camera animation) are written once
// they rest instead of at every step: their owner marks each change here, the engine writes what has
// rested after each frame, and the end of a drag and a normal exit write everything still pending.

#include <chrono>
#include <functional>

#include "nevo_export.h"

namespace nevo::internal {

// How long, on the engine's clock, settings must stay unchanged before they are written.
constexpr std::chrono::milliseconds SAVE_SETTLE_TIME{500};

// Marks the owner's settings changed now; save writes them. A later mark of the same owner restarts its
// wait (the newest save function is kept).
NEVO_EXPORT void MarkSavePending(const void* owner, std::function<void()> save);
// Whether the owner has a change that is not written yet.
NEVO_EXPORT bool IsSavePending(const void* owner);
// Forgets the owner's pending change without writing it; owners call it when they go away.
NEVO_EXPORT void DropPendingSave(const void* owner);
// Writes the owner's pending change now, if there is one.
NEVO_EXPORT void SavePendingNowFor(const void* owner);
// Writes every change that has rested for SAVE_SETTLE_TIME.
NEVO_EXPORT void SaveSettled();
// Writes every pending change at once.
NEVO_EXPORT void SaveAllPending();

}  // namespace nevo::internal
