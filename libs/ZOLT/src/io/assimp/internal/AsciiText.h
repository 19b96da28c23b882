#pragma once
// Case-blind matching of the ASCII words that model files carry (URI schemes, number names), the same in
// every locale: the C library's tolower follows the host's, which may map 'I' elsewhere.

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

}  // namespace ai_utils
