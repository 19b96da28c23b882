#pragma once
// ASCII text as model files carry it, the same in every locale: case-blind matching of words (URI schemes,
// number names; the C library's tolower follows the host's, which may map 'I' elsewhere) and digits. Used by
// the checks in front of Assimp's readers and the material import.

#include <cstddef>
#include <string_view>

namespace ai_utils {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text starts with lowerPrefix (given in lower case), whatever the case of its letters.
constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (LowerAscii(text[i]) != lowerPrefix[i]) return false;
    }
    return true;
}

constexpr bool IsAsciiDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace ai_utils
