#pragma once
// Field reading and writing of the look records: raw little-endian values, one-byte flags and strings
// behind a signed 32-bit length. Readers report a stream that ended early instead of inventing values.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace nevo::internal {

template <typename T>
bool ReadField(std::istream& stream, T& value)
{
    T read{};
    if (!stream.read(reinterpret_cast<char*>(&read), sizeof(T))) return false;
    value = read;
    return true;
}

inline bool ReadFlag(std::istream& stream, bool& value)
{
    char byte = 0;
    if (!stream.read(&byte, 1)) return false;
    value = byte != 0;
    return true;
}

template <typename T>
void WriteField(std::ostream& stream, const T& value)
{
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline void WriteFlag(std::ostream& stream, bool value) { stream.put(value ? 1 : 0); }

// The bytes from the read position to the end; none for a stream that cannot tell (not seekable, failed).
std::optional<std::uint64_t> BytesLeft(std::istream& stream);

// A negative length, or one longer than the bytes left, fails without allocating beyond what is there.
bool ReadLengthString(std::istream& stream, std::string& text);
void WriteLengthString(std::ostream& stream, const std::string& text);

}  // namespace nevo::internal
