#pragma once
// Whole unsigned decimal numbers in text from outside: the worker's command line, the pictures' budget of
// a request, a model's references to its embedded pictures. Used by the worker program, the worker
// protocol and the Assimp import bridge. A base of every layer: it includes the standard library alone.

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace zolt::io {

// True when the whole text is the decimal digits of a value `Number` holds, which is then stored; an empty
// text, a sign, a space or any other character, and a value past the type's maximum are refused and leave
// `value` as it was.
template <typename Number>
bool ParseDecimal(std::string_view text, Number& value)
{
    static_assert(std::is_unsigned_v<Number>, "a decimal text here holds no sign");
    const char* const end = text.data() + text.size();
    Number parsed = 0;
    const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end) return false;
    value = parsed;
    return true;
}

}  // namespace zolt::io
