#pragma once
// Bounds of what an input stream still holds, so that readers of outside files test every count and
// length against the bytes that remain before they allocate or read.

#include <cstdint>
#include <istream>

namespace zolt::io::internal {

// Bytes from the current position to the end; 0 for a failed or unseekable stream.
inline std::uint64_t RemainingBytes(std::istream& stream) {
    if (!stream) return 0;
    const auto here = stream.tellg();
    if (here < 0) return 0;
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

// True when count items of item_size bytes fit into the bytes left (without overflow).
inline bool Fits(std::uint64_t count, std::uint64_t item_size, std::uint64_t remaining) {
    return item_size == 0 || count <= remaining / item_size;
}

}  // namespace zolt::io::internal
