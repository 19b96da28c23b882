/*
 * Holds the colour conversions that go through hexadecimal text, plus float scaling and text
 * comparison. Text is parsed into bytes first and floats are made from those bytes; in the other
 * direction floats are cut to bytes before they are printed. The text types rely on their arrays
 * being full length and terminated, which the constructors and assignments ensure by starting from
 * default digits or writing the terminator themselves.
 */
#include "ZOLT/src/Color.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zolt {
namespace {

// The standard base-16 conversion: leading white space and a sign accepted, reading stops at the first
// non-digit, no digits give 0. Only the low 32 bits are kept.
std::uint32_t ReadHexNumber(const char* text) {
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
}

// Copies up to `count` characters of `source` (stopping at its end) over the digits already in `target`.
void CopyDigits(char* target, const char* source, std::size_t count) {
    if (source == nullptr) return;
    // Writes no terminator, so the target must already hold a full-length, terminated text.
    for (std::size_t i = 0; i < count && source[i] != '\0'; ++i) target[i] = source[i];
}

void FromText(char* target, const char* defaults, const char* source, std::size_t count) {
    // The extra character is the terminator. With six digits, "#ab" starts as "000000", loses its
    // '#', and ends as "AB0000".
    std::memcpy(target, defaults, count + 1);
    if (source != nullptr && source[0] == '#') ++source;
    CopyDigits(target, source, count);
    for (std::size_t i = 0; i < count; ++i)
        target[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(target[i])));
}

// Both defaults are exactly as long as the text arrays they fill, 7 and 9 characters with the
// terminator, so copying sizeof(text) stays in bounds.
constexpr char DEFAULT_3HEX[] = "000000";
constexpr char DEFAULT_4HEX[] = "000000FF";

}  // namespace

Color3b::Color3b(const Color3hex& color) {
    const std::uint32_t value = ReadHexNumber(color.text);
    // The casts keep the low byte of each shifted value: "FF8000" reads as 0xFF8000, giving 255,
    // 128 and 0.
    r = static_cast<std::uint8_t>(value >> 16);
    g = static_cast<std::uint8_t>(value >> 8);
    b = static_cast<std::uint8_t>(value);
}

Color3b::Color3b(const Color4hex& color) : Color3b(Color4b(color)) {}

Color4b::Color4b(const Color3hex& color) : Color4b(Color3b(color)) {}

Color4b::Color4b(const Color4hex& color) {
    // Eight digits fill the 32 bits, red on top: "11223344" gives 17, 34, 51 and 68.
    const std::uint32_t value = ReadHexNumber(color.text);
    r = static_cast<std::uint8_t>(value >> 24);
    g = static_cast<std::uint8_t>(value >> 16);
    b = static_cast<std::uint8_t>(value >> 8);
    a = static_cast<std::uint8_t>(value);
}

Color3f::Color3f(const Color3hex& color) : Color3f(Color3b(color)) {}
// Alpha is parsed along with the rest and then dropped by the conversion from Color4b.
Color3f::Color3f(const Color4hex& color) : Color3f(Color4b(color)) {}

// Uses the free operator below, so the result is clamped: 0.6 times 2 becomes 1.
Color3f& Color3f::operator*=(float factor) { return *this = factor * *this; }

Color4f::Color4f(const Color3hex& color) : Color4f(Color3b(color)) {}
Color4f::Color4f(const Color4hex& color) : Color4f(Color4b(color)) {}

Color4f& Color4f::operator*=(float factor) { return *this = factor * *this; }

Color3hex::Color3hex() { std::memcpy(text, DEFAULT_3HEX, sizeof(text)); }

Color3hex::Color3hex(const char* source) { FromText(text, DEFAULT_3HEX, source, 6); }

Color3hex::Color3hex(const Color3b& color) {
    // Two zero-padded digits per channel keep the positions fixed, and six digits plus the
    // terminator fill the array exactly.
    std::snprintf(text, sizeof(text), "%02X%02X%02X", color.r, color.g, color.b);
}

Color3hex::Color3hex(const Color4b& color) : Color3hex(Color3b(color)) {}
// Passing through bytes truncates: 0.5 becomes 127.5, then 127, and prints as "7F".
Color3hex::Color3hex(const Color3f& color) : Color3hex(Color3b(color)) {}
Color3hex::Color3hex(const Color4f& color) : Color3hex(Color3b(color)) {}

Color3hex::Color3hex(const Color4hex& color) {
    std::memcpy(text, color.text, 6);
    text[6] = '\0';
}

Color3hex& Color3hex::operator=(const char* source) {
    // Characters past the end of a short text keep the default digits rather than reading beyond it.
    std::memcpy(text, DEFAULT_3HEX, sizeof(text));
    // Case is kept, so assigning "ab" gives "ab0000", which does not compare equal to the "AB0000"
    // that constructing from the same text gives.
    CopyDigits(text, source, 6);
    return *this;
}

Color4hex::Color4hex() { std::memcpy(text, DEFAULT_4HEX, sizeof(text)); }

Color4hex::Color4hex(const char* source) { FromText(text, DEFAULT_4HEX, source, 8); }

Color4hex::Color4hex(const Color3b& color) {
    std::snprintf(text, sizeof(text), "%02X%02X%02XFF", color.r, color.g, color.b);
}

Color4hex::Color4hex(const Color4b& color) {
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X", color.r, color.g, color.b, color.a);
}

Color4hex::Color4hex(const Color3f& color) : Color4hex(Color3b(color)) {}
Color4hex::Color4hex(const Color4f& color) : Color4hex(Color4b(color)) {}

Color4hex::Color4hex(const Color3hex& color) {
    std::memcpy(text, color.text, 6);
    // Three characters: the two digits of an opaque alpha and the terminator.
    std::memcpy(text + 6, "FF", 3);
}

Color4hex& Color4hex::operator=(const char* source) {
    std::memcpy(text, DEFAULT_4HEX, sizeof(text));
    // A six-digit text leaves the default "FF" in place and so stays opaque.
    CopyDigits(text, source, 8);
    return *this;
}

Color3f operator*(float factor, const Color3f& color) {
    // A negative factor turns positive channels into 0. NaN passes through, since both comparisons
    // in Clamp01 are false for it.
    return {detail::Clamp01(color.r * factor), detail::Clamp01(color.g * factor), detail::Clamp01(color.b * factor)};
}

Color3f operator*(const Color3f& color, float factor) { return factor * color; }

Color4f operator*(float factor, const Color4f& color) {
    // Alpha is scaled as well, so halving an opaque colour also makes it half transparent.
    return {detail::Clamp01(color.r * factor), detail::Clamp01(color.g * factor), detail::Clamp01(color.b * factor),
            detail::Clamp01(color.a * factor)};
}

Color4f operator*(const Color4f& color, float factor) { return factor * color; }

// t is not limited and Mix does not clamp: going from 0.2 to 0.6 with t = 3 gives about 1.4.
Color3f Interpolate(const Color3f& a, const Color3f& b, float t) { return a.Mix(b, t); }

// The limits 7 and 9 are the array sizes, so the comparison never reads past either text.
bool operator==(const Color3hex& x, const Color3hex& y) { return std::strncmp(x.text, y.text, 7) == 0; }
bool operator==(const Color4hex& x, const Color4hex& y) { return std::strncmp(x.text, y.text, 9) == 0; }

}  // namespace zolt
