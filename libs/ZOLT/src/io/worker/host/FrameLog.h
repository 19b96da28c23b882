#pragma once
// A reader worker's log frames passed on to this process's log. Used by the host side of the import and
// of the picture decoding.

#include "ZOLT/src/io/worker/protocol/Frame.h"

namespace zolt::worker {

// Logs a log frame's entry here as the worker logged it there.
void DispatchLogFrame(const Frame& frame);

}  // namespace zolt::worker
