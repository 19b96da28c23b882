#pragma once
// Raw field reading and writing for the binary streams of styles and cameras: the bytes of a value as
// they lie in memory, nothing added. Strings have their own length-prefixed form.

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <cstdint>

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/StreamSource.h"
#include "ZOLT/src/Color.h"

namespace std_ext {

// A u32 byte count then the bytes; a count larger than the bytes left never allocates beyond them.
using utils::ReadString;
using utils::WriteString;

// Reads sizeof(T) bytes into value (a bool from one byte, true unless zero). A stream that ends early leaves value as it was, so a field that
// cannot be read keeps its previous content.
template <typename T>
void Read(std::istream& stream, T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        throw std::invalid_argument(
            "Function std_ext::Read() cannot be used for reading strings. Use std_ext::ReadString() instead.");
    } else if constexpr (std::is_same_v<T, bool>) {
        // Any non-zero byte is true: a corrupt byte never becomes a bool that is neither.
        char byte = 0;
        if (stream.read(&byte, 1)) {
            value = byte != 0;
        }
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "std_ext::Read needs a trivially copyable type");
        char bytes[sizeof(T)];
        if (stream.read(bytes, sizeof(T))) {
            std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
        }
    }
}

// Reads like Read, but a value that valid refuses (a size that is not a positive number, a mode outside
// its list) leaves the field as it was, with one warning naming the field under the caller, so a damaged
// state file neither hides an object nor is written back.
template <typename T, typename Valid>
void ReadChecked(std::istream& stream, T& value, Valid valid, const char* field, const char* caller)
{
    T read = value;
    Read(stream, read);
    if (valid(read)) {
        value = read;
    } else {
        ulog::Warn(std::string("The stored ") + field + utils::InStreamSource(stream) +
                       " is out of its range; the current value is kept.",
                   caller);
    }
}

// Checks for ReadChecked.
inline bool IsPositiveSize(float value) { return std::isfinite(value) && value > 0.0f; }
inline bool IsFiniteLength(float value) { return std::isfinite(value) && value >= 0.0f; }
inline bool IsFiniteColor(const zolt::Color3f& color)
{
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b);
}
// Accepts the values 0 to last.
inline auto UpTo(std::uint32_t last)
{
    return [last](std::uint32_t value) { return value <= last; };
}

template <typename T>
void Write(std::ostream& stream, const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        throw std::invalid_argument(
            "Function std_ext::Write() cannot be used for writing strings. Use std_ext::WriteString() instead.");
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "std_ext::Write needs a trivially copyable type");
        stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
    }
}

}  // namespace std_ext
