#pragma once
// Byte, float and hexadecimal-text colours that convert into one another.
// Point-cloud colour properties, images, materials, colour maps, renderers and GUI settings pass these by value.

#include <cstdint>

#include "zolt_export.h"

namespace zolt {

struct Color3b;
struct Color4b;
struct Color3f;
struct Color4f;
struct Color3hex;
struct Color4hex;

namespace detail {

// Float channel to byte: times 255, truncated toward zero. Out-of-range products saturate at 0 and 255
// (and NaN gives 0) instead of wrapping, so a channel slightly above 1 stays white.
constexpr std::uint8_t FloatToByte(float channel) {
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

// Byte channel to float: times the single-precision float nearest to 1/255.
constexpr float ByteToFloat(std::uint8_t channel) { return static_cast<float>(channel) * (1.0f / 255.0f); }

constexpr std::uint8_t SaturatedAdd(std::uint8_t a, std::uint8_t b) {
    const int sum = int(a) + int(b);
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

constexpr float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// this + t * (other - this) with the integer difference; the result is truncated toward zero and, for t
// outside [0, 1], saturated to the byte range.
constexpr std::uint8_t MixByte(std::uint8_t from, std::uint8_t to, float t) {
    const float mixed = static_cast<float>(from) + static_cast<float>(int(to) - int(from)) * t;
    if (!(mixed > 0.0f)) return 0;
    if (mixed >= 255.0f) return 255;
    return static_cast<std::uint8_t>(mixed);
}

constexpr float MixFloat(float from, float to, float t) { return from + t * (to - from); }

constexpr bool NearlyEqual(float a, float b) {
    const float difference = a - b;
    return (difference < 0.0f ? -difference : difference) < 1e-6f;
}

}  // namespace detail

struct ZOLT_EXPORT Color3b {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr Color3b() = default;
    constexpr Color3b(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr Color3b(const Color4b& color);
    constexpr Color3b(const Color3f& color);
    constexpr Color3b(const Color4f& color);
    Color3b(const Color3hex& color);
    Color3b(const Color4hex& color);

    std::uint8_t* GetPtr() { return &r; }
    const std::uint8_t* GetPtr() const { return &r; }

    constexpr Color3b operator+(const Color3b& other) const {
        return {detail::SaturatedAdd(r, other.r), detail::SaturatedAdd(g, other.g), detail::SaturatedAdd(b, other.b)};
    }
    Color3b& operator+=(const Color3b& other) { return *this = *this + other; }
    constexpr Color3b Mix(const Color3b& other, float t) const {
        return {detail::MixByte(r, other.r, t), detail::MixByte(g, other.g, t), detail::MixByte(b, other.b, t)};
    }
};

struct ZOLT_EXPORT Color4b {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr Color4b() = default;
    constexpr Color4b(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4b(const Color3b& color) : r(color.r), g(color.g), b(color.b), a(255) {}
    constexpr Color4b(const Color3f& color);
    constexpr Color4b(const Color4f& color);
    Color4b(const Color3hex& color);
    Color4b(const Color4hex& color);

    std::uint8_t* GetPtr() { return &r; }
    const std::uint8_t* GetPtr() const { return &r; }

    constexpr Color4b operator+(const Color4b& other) const {
        return {detail::SaturatedAdd(r, other.r), detail::SaturatedAdd(g, other.g), detail::SaturatedAdd(b, other.b),
                detail::SaturatedAdd(a, other.a)};
    }
    Color4b& operator+=(const Color4b& other) { return *this = *this + other; }
    constexpr Color4b Mix(const Color4b& other, float t) const {
        return {detail::MixByte(r, other.r, t), detail::MixByte(g, other.g, t), detail::MixByte(b, other.b, t),
                detail::MixByte(a, other.a, t)};
    }
};

struct ZOLT_EXPORT Color3f {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    constexpr Color3f() = default;
    constexpr Color3f(float red, float green, float blue) : r(red), g(green), b(blue) {}
    constexpr Color3f(const Color3b& color)
        : r(detail::ByteToFloat(color.r)), g(detail::ByteToFloat(color.g)), b(detail::ByteToFloat(color.b)) {}
    constexpr Color3f(const Color4b& color)
        : r(detail::ByteToFloat(color.r)), g(detail::ByteToFloat(color.g)), b(detail::ByteToFloat(color.b)) {}
    constexpr Color3f(const Color4f& color);
    Color3f(const Color3hex& color);
    Color3f(const Color4hex& color);

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    // Channels clamped to [0, 1].
    constexpr Color3f operator+(const Color3f& other) const {
        return {detail::Clamp01(r + other.r), detail::Clamp01(g + other.g), detail::Clamp01(b + other.b)};
    }
    Color3f& operator+=(const Color3f& other) { return *this = *this + other; }
    Color3f& operator*=(float factor);
    constexpr Color3f Mix(const Color3f& other, float t) const {
        return {detail::MixFloat(r, other.r, t), detail::MixFloat(g, other.g, t), detail::MixFloat(b, other.b, t)};
    }
};

struct ZOLT_EXPORT Color4f {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color4f() = default;
    constexpr Color4f(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4f(const Color3b& color)
        : r(detail::ByteToFloat(color.r)), g(detail::ByteToFloat(color.g)), b(detail::ByteToFloat(color.b)), a(1.0f) {}
    constexpr Color4f(const Color4b& color)
        : r(detail::ByteToFloat(color.r)), g(detail::ByteToFloat(color.g)), b(detail::ByteToFloat(color.b)),
          a(detail::ByteToFloat(color.a)) {}
    constexpr Color4f(const Color3f& color) : r(color.r), g(color.g), b(color.b), a(1.0f) {}
    constexpr Color4f(const Color3f& color, float alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}
    Color4f(const Color3hex& color);
    Color4f(const Color4hex& color);

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    // Channels, alpha included, clamped to [0, 1].
    constexpr Color4f operator+(const Color4f& other) const {
        return {detail::Clamp01(r + other.r), detail::Clamp01(g + other.g), detail::Clamp01(b + other.b),
                detail::Clamp01(a + other.a)};
    }
    Color4f& operator+=(const Color4f& other) { return *this = *this + other; }
    Color4f& operator*=(float factor);
    constexpr Color4f Mix(const Color4f& other, float t) const {
        return {detail::MixFloat(r, other.r, t), detail::MixFloat(g, other.g, t), detail::MixFloat(b, other.b, t),
                detail::MixFloat(a, other.a, t)};
    }
};

// Six hexadecimal digits, red, green, blue, kept as text; the digits are never checked.
struct ZOLT_EXPORT Color3hex {
    Color3hex();
    // Skips one leading '#', takes the next six characters and upper-cases them. A shorter text keeps
    // the digits of "000000" where it ends.
    Color3hex(const char* text);
    Color3hex(const Color3b& color);
    Color3hex(const Color4b& color);
    Color3hex(const Color3f& color);
    Color3hex(const Color4f& color);
    Color3hex(const Color4hex& color);

    // Copies the first six characters as they are: no '#' skipped, no upper-casing.
    Color3hex& operator=(const char* text);

    const char* GetPtr() const { return text; }

    char text[7];
};

// Eight hexadecimal digits, red, green, blue, alpha, kept as text; the digits are never checked.
struct ZOLT_EXPORT Color4hex {
    Color4hex();
    // Skips one leading '#', takes the next eight characters and upper-cases them. A shorter text keeps
    // the digits of "000000FF" where it ends.
    Color4hex(const char* text);
    Color4hex(const Color3b& color);
    Color4hex(const Color4b& color);
    Color4hex(const Color3f& color);
    Color4hex(const Color4f& color);
    Color4hex(const Color3hex& color);

    // Copies the first eight characters as they are: no '#' skipped, no upper-casing.
    Color4hex& operator=(const char* text);

    const char* GetPtr() const { return text; }

    char text[9];
};

constexpr Color3b::Color3b(const Color4b& color) : r(color.r), g(color.g), b(color.b) {}
constexpr Color3b::Color3b(const Color3f& color)
    : r(detail::FloatToByte(color.r)), g(detail::FloatToByte(color.g)), b(detail::FloatToByte(color.b)) {}
constexpr Color3b::Color3b(const Color4f& color)
    : r(detail::FloatToByte(color.r)), g(detail::FloatToByte(color.g)), b(detail::FloatToByte(color.b)) {}

constexpr Color4b::Color4b(const Color3f& color)
    : r(detail::FloatToByte(color.r)), g(detail::FloatToByte(color.g)), b(detail::FloatToByte(color.b)), a(255) {}
constexpr Color4b::Color4b(const Color4f& color)
    : r(detail::FloatToByte(color.r)), g(detail::FloatToByte(color.g)), b(detail::FloatToByte(color.b)),
      a(detail::FloatToByte(color.a)) {}

constexpr Color3f::Color3f(const Color4f& color) : r(color.r), g(color.g), b(color.b) {}

// Every channel, alpha included, times the factor and clamped to [0, 1].
ZOLT_EXPORT Color3f operator*(float factor, const Color3f& color);
ZOLT_EXPORT Color3f operator*(const Color3f& color, float factor);
ZOLT_EXPORT Color4f operator*(float factor, const Color4f& color);
ZOLT_EXPORT Color4f operator*(const Color4f& color, float factor);

// a.Mix(b, t).
ZOLT_EXPORT Color3f Interpolate(const Color3f& a, const Color3f& b, float t);

constexpr bool operator==(const Color3b& x, const Color3b& y) { return x.r == y.r && x.g == y.g && x.b == y.b; }
constexpr bool operator==(const Color4b& x, const Color4b& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
// Float channels are equal when they differ by less than 1e-6.
constexpr bool operator==(const Color3f& x, const Color3f& y) {
    return detail::NearlyEqual(x.r, y.r) && detail::NearlyEqual(x.g, y.g) && detail::NearlyEqual(x.b, y.b);
}
constexpr bool operator==(const Color4f& x, const Color4f& y) {
    return detail::NearlyEqual(x.r, y.r) && detail::NearlyEqual(x.g, y.g) && detail::NearlyEqual(x.b, y.b) &&
           detail::NearlyEqual(x.a, y.a);
}
// Texts compared character for character, so case matters.
ZOLT_EXPORT bool operator==(const Color3hex& x, const Color3hex& y);
ZOLT_EXPORT bool operator==(const Color4hex& x, const Color4hex& y);

constexpr bool operator!=(const Color3b& x, const Color3b& y) { return !(x == y); }
constexpr bool operator!=(const Color4b& x, const Color4b& y) { return !(x == y); }
constexpr bool operator!=(const Color3f& x, const Color3f& y) { return !(x == y); }
constexpr bool operator!=(const Color4f& x, const Color4f& y) { return !(x == y); }
inline bool operator!=(const Color3hex& x, const Color3hex& y) { return !(x == y); }
inline bool operator!=(const Color4hex& x, const Color4hex& y) { return !(x == y); }

}  // namespace zolt
