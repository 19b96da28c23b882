#pragma once
// Where a record or frame is read from: a reader worker's pipe on the host's side, or any other byte
// stream. Read through the codec (WireCodec.h) by the frames and the records.

#include <cstddef>
#include <cstdint>

namespace zolt::worker {

// Where a record is read from.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Up to size bytes into data, at least one unless the bytes have ended (or cannot be read): 0 then.
    virtual std::size_t Read(void* data, std::size_t size) = 0;
    // Counts bytes that what was read will take beyond its own bytes against the bytes the source allows
    // (a part built only when it is handed out); false once they are passed. A source without a limit
    // takes any.
    virtual bool Charge(std::uint64_t bytes)
    {
        static_cast<void>(bytes);
        return true;
    }

    // True when all size bytes arrived.
    bool ReadAll(void* data, std::size_t size)
    {
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            const std::size_t part = Read(bytes, size);
            if (part == 0 || part > size) return false;
            bytes += part;
            size -= part;
        }
        return true;
    }
};

}  // namespace zolt::worker
