#pragma once
// Raw field reading and writing for the binary streams of styles and cameras: the bytes of a value as
// they lie in memory, nothing added. Strings have their own length-prefixed form.

#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Utils/BinaryStream.h"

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
