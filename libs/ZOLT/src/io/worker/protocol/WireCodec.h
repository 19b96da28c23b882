#pragma once
// The one codec of what crosses between the host and a reader worker: fixed-width values, byte strings
// (u32 length and bytes) and decimal numbers (written here, read with io/internal/DecimalText.h). Used by the request, the picture batch, the frames and the record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace zolt::worker::wire {

// Values cross in the machine's byte order: both ends are one build on one machine.

// Writers. Out is anything with Write(const void* data, std::size_t size) that keeps its own failure (a
// PipeSink, a Buffer, the record's writer).

template <class Out, class T>
void PutFixed(Out& out, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.Write(&value, sizeof(T));
}

// A byte string, cut at `max` bytes (and at what its length can say): a long log line is shortened rather
// than lost, while the reader refuses anything past its own bound.
template <class Out>
void PutString(Out& out, std::string_view bytes, std::size_t max = UINT32_MAX)
{
    const std::size_t size = std::min({bytes.size(), max, std::size_t{UINT32_MAX}});
    PutFixed(out, static_cast<std::uint32_t>(size));
    out.Write(bytes.data(), size);
}

// Bytes gathered in memory and sent once complete: a frame's body, a request.
class Buffer {
public:
    void Write(const void* data, std::size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Readers. In is anything with bool ReadAll(void* data, std::size_t size), true when all the bytes came (a
// RecordSource, a BufferReader, the record's reader, the request's socket).

// How a length or a string was taken.
enum class Taken : std::uint8_t { Whole, Cut, TooLong };

template <class In, class T>
bool TakeFixed(In& in, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return in.ReadAll(&value, sizeof(T));
}

// The length that begins a byte string; past `max` it is TooLong, and `length` says what it claimed.
template <class In>
Taken TakeLength(In& in, std::uint32_t& length, std::size_t max)
{
    if (!TakeFixed(in, length)) return Taken::Cut;
    return length > max ? Taken::TooLong : Taken::Whole;
}

// A string's bytes are taken a piece at a time: a length that the bytes do not back costs at most one
// piece of memory beyond what arrived.
constexpr std::size_t STRING_PIECE = 64 * 1024;

// The bytes of a string whose length was taken; false, with `bytes` empty, when they are cut short.
template <class In>
bool TakeBytes(In& in, std::string& bytes, std::uint32_t length)
{
    bytes.clear();
    while (bytes.size() < length) {
        const std::size_t have = bytes.size();
        const std::size_t piece = std::min<std::size_t>(length - have, STRING_PIECE);
        bytes.resize(have + piece);
        if (!in.ReadAll(&bytes[have], piece)) {
            bytes.clear();
            return false;
        }
    }
    return true;
}

// A byte string; empty unless Whole.
template <class In>
Taken TakeString(In& in, std::string& bytes, std::size_t max)
{
    bytes.clear();
    std::uint32_t length = 0;
    const Taken taken = TakeLength(in, length, max);
    if (taken != Taken::Whole) return taken;
    return TakeBytes(in, bytes, length) ? Taken::Whole : Taken::Cut;
}

// Bytes held in memory, taken from the front.
class BufferReader {
public:
    explicit BufferReader(std::string_view bytes) : bytes_(bytes) {}

    bool ReadAll(void* data, std::size_t size)
    {
        if (size > bytes_.size()) return false;
        if (size > 0) std::memcpy(data, bytes_.data(), size);
        bytes_.remove_prefix(size);
        return true;
    }
    bool AtEnd() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

// A number written in decimal digits, read back with zolt::io::ParseDecimal (nothing but digits, and no
// more than the type holds).
inline std::string WriteDecimal(std::uint64_t value) { return std::to_string(value); }

}  // namespace zolt::worker::wire
