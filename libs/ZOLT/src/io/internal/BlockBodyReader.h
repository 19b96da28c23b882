#pragma once
// The reading path the point-cloud and scan blocks share for a block body from an outside file: every
// refusal is logged as a failure under the block's caller, and counts are tested against the bytes left.

#include <cstdint>
#include <istream>
#include <string>

#include "Utils/Log.h"
#include "ZOLT/src/io/internal/StreamBounds.h"

namespace zolt::io::internal {

class BlockBodyReader {
public:
    // `truncated` is the message logged when the stream ends before the body does.
    BlockBodyReader(std::istream& stream, const char* caller, const char* truncated)
        : stream_(stream), caller_(caller), truncated_(truncated) {}

    // Logs the message as a failure under the block's caller; always false.
    bool Refuse(const std::string& message) const {
        ulog::Fail(message, caller_);
        return false;
    }

    // True while the stream has not failed; otherwise the truncation is logged and the answer is false.
    bool Intact() const { return stream_ ? true : Refuse(truncated_); }

    // Whether count items of item_size bytes fit into the bytes the stream still holds.
    bool Holds(std::uint64_t count, std::uint64_t item_size) const {
        return Fits(count, item_size, RemainingBytes(stream_));
    }

    // Reads the bytes into data (nothing for 0); false, with the truncation logged, when the stream ends
    // first. The caller has checked that the size is backed by the file.
    bool Read(void* data, std::uint64_t bytes) {
        if (bytes > 0) stream_.read(static_cast<char*>(data), static_cast<std::streamsize>(bytes));
        return Intact();
    }

private:
    std::istream& stream_;
    const char* caller_;
    const char* truncated_;
};

}  // namespace zolt::io::internal
