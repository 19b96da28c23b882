#pragma once
// Parts of the names of files that later runs must find again: a hash that is the same on every run, build
// and machine, and a plain form of a name. Used by the viewer's settings folders and the gadgets' state files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utils {

inline constexpr std::uint64_t STABLE_HASH_START = 14695981039346656037ull;

// FNV-1a (64 bits) over the bytes of text, continued from hash, so that pieces may be hashed in turn.
// Every user's settings are found by it: any change to it orphans them all.
constexpr std::uint64_t StableHash64(std::string_view text, std::uint64_t hash = STABLE_HASH_START) {
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// Appends the lowest `digits` hexadecimal digits of value, in lower case.
inline void AppendHexDigits(std::string& text, std::uint64_t value, std::size_t digits) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    const std::size_t start = text.size();
    text.append(digits, '0');
    for (std::size_t i = digits; i-- > 0; value >>= 4) {
        text[start + i] = DIGITS[value & 0xFu];
    }
}

// Appends the hash as 16 lower-case hexadecimal digits.
inline void AppendStableHashText(std::string& text, std::uint64_t hash) {
    AppendHexDigits(text, hash, 16);
}

// ASCII letters, digits, '-', '_' and, where keepDots, '.': the bytes a plain name part keeps, the same in
// every locale. The state files replace dots and the settings folders keep them: each rule names files
// that users have already.
constexpr bool IsPlainNameByte(char c, bool keepDots) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           (keepDots && c == '.');
}

// Appends the first maxBytes bytes of name with every byte that IsPlainNameByte refuses replaced by '_':
// nothing of the name can then steer where the file goes.
inline void AppendPlainNamePart(std::string& text, std::string_view name, std::size_t maxBytes, bool keepDots) {
    const std::string_view kept = name.substr(0, maxBytes);
    text.reserve(text.size() + kept.size());
    for (const char c : kept) {
        text += IsPlainNameByte(c, keepDots) ? c : '_';
    }
}

}  // namespace utils
