/*
 * Measures what a stream still holds and reads and writes strings behind their length. Both
 * readers report failure through their result, and a string reaches the caller only when it was
 * read whole.
 */
#include "NEVO/internal/RecordStream.h"

#include <algorithm>

namespace nevo::internal {

std::optional<std::uint64_t> BytesLeft(std::istream& stream)
{
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) return std::nullopt;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    // Puts the read position back before the result is checked, so that a successful call leaves
    // the stream where it was.
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream) return std::nullopt;
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

bool ReadLengthString(std::istream& stream, std::string& text)
{
    std::int32_t length = 0;
    if (!ReadField(stream, length) || length < 0) return false;
    std::string read;
    // Memory grows by at most 65536 bytes ahead of the data, so a false length fails at the end of
    // the stream instead of allocating it all. A length of 150000 is read as 65536, 65536 and
    // 18928 bytes; a length of 0 skips the loop and gives an empty string.
    constexpr std::size_t chunk = 1 << 16;
    std::size_t remaining = static_cast<std::size_t>(length);
    while (remaining > 0) {
        const std::size_t step = std::min(remaining, chunk);
        const std::size_t old = read.size();
        read.resize(old + step);
        if (!stream.read(&read[old], static_cast<std::streamsize>(step))) return false;
        remaining -= step;
    }
    text = std::move(read);
    return true;
}

void WriteLengthString(std::ostream& stream, const std::string& text)
{
    WriteField(stream, static_cast<std::int32_t>(text.size()));
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace nevo::internal
