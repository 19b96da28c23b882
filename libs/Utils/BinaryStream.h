#pragma once
// Little-endian reading and writing of bytes, plain values and length-prefixed strings.
// Every binary record of the family is a concatenation of these; no framing of their own.

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

// The family's binary files are little-endian. Values (and the bulk arrays the block files hold) are
// copied as they lie in memory, which is that order only on a little-endian machine: other machines are
// refused at build time rather than left to write files no one else can read.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the binary files of the family are little-endian");

namespace utils {

// Returns 0 and leaves the stream failed when no byte is left.
inline std::uint8_t ReadByte(std::istream& stream) {
    char byte = 0;
    if (!stream.read(&byte, 1)) return 0;
    return static_cast<std::uint8_t>(byte);
}

inline std::ostream& WriteByte(std::uint8_t value, std::ostream& stream) {
    stream.put(static_cast<char>(value));
    return stream;
}

template <typename T>
std::istream& ReadBinary(T& value, std::istream& stream) {
    static_assert(std::is_trivially_copyable_v<T>, "ReadBinary needs a trivially copyable type");
    stream.read(reinterpret_cast<char*>(&value), sizeof(T));
    return stream;
}

template <typename T>
std::ostream& WriteBinary(T value, std::ostream& stream) {
    static_assert(std::is_trivially_copyable_v<T>, "WriteBinary needs a trivially copyable type");
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
    return stream;
}

// A u32 byte count then the bytes; the text ends at the first zero byte. A count larger than what the
// stream holds never allocates beyond the bytes actually present: reading stops and the stream fails.
inline void ReadString(std::string& text, std::istream& stream) {
    std::uint32_t count = 0;
    ReadBinary(count, stream);
    text.clear();
    if (!stream) return;
    constexpr std::size_t chunk = 1 << 16;
    std::size_t remaining = count;
    while (remaining > 0 && stream) {
        const std::size_t step = std::min(remaining, chunk);
        const std::size_t old_size = text.size();
        text.resize(old_size + step);
        stream.read(&text[old_size], static_cast<std::streamsize>(step));
        text.resize(old_size + static_cast<std::size_t>(stream.gcount()));
        remaining -= step;
    }
    const auto zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
}

inline std::string ReadString(std::istream& stream) {
    std::string text;
    ReadString(text, stream);
    return text;
}

inline void WriteString(const std::string& text, std::ostream& stream) {
    WriteBinary(static_cast<std::uint32_t>(text.size()), stream);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace utils
