#pragma once
// Whitespace as the C locale's isspace gives it, the same whatever locale the host has set: where text from
// files is split into words or trimmed by our own rules. Used by zolt's input checks and nevo's text fields.

#include <string_view>

namespace utils {

// Space, tab, line feed, vertical tab, form feed and carriage return; no byte of 0x80 and above.
constexpr bool IsCLocaleSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without the whitespace at either end.
constexpr std::string_view TrimCLocaleSpace(std::string_view text) {
    while (!text.empty() && IsCLocaleSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsCLocaleSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace utils
