#pragma once
// Where the import record is read from: the worker's pipe, or bytes in memory.

#include <cstddef>

namespace zolt::worker {

// Where a record is read from.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Up to size bytes into data, at least one unless the bytes have ended (or cannot be read): 0 then.
    virtual std::size_t Read(void* data, std::size_t size) = 0;
};

}  // namespace zolt::worker
