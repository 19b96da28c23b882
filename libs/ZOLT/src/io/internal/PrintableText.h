#pragma once
// A file's text, or a reader's, made fit for one line of the log: the model import's messages quote the
// file's names with it, and the host passes a reader's log entries on through it.

#include <string>
#include <string_view>

namespace zolt::io {

// Control bytes as "\xNN", so that a log line holds no NUL, line break or terminal escape; every other
// byte as it is.
inline std::string Printable(std::string_view text)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            printable += "\\x";
            printable += DIGITS[byte >> 4];
            printable += DIGITS[byte & 0xf];
        } else {
            printable += c;
        }
    }
    return printable;
}

}  // namespace zolt::io
