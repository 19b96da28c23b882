#pragma once
// An OpenGL enumeration value carried without including any OpenGL header.
// Every qor call that takes a GL constant takes it as GlEnum, so glbinding's and GLEW's constants both fit.

#include <type_traits>

namespace qor {

struct GlEnum {
    constexpr GlEnum() = default;
    // Accepts plain integers (0x2601) and enumerations such as glbinding's gl::GLenum.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    constexpr GlEnum(T v) : value(static_cast<unsigned int>(v)) {}

    constexpr bool operator==(const GlEnum& other) const { return value == other.value; }
    constexpr bool operator!=(const GlEnum& other) const { return value != other.value; }

    unsigned int value = 0;
};

// Texture filters: 0x2600 nearest, 0x2601 linear, or a mipmap filter.
using Filtering = GlEnum;

}  // namespace qor
