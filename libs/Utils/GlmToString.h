#pragma once
// Text forms of glm vectors for records and messages.
// Space definitions write their axes with it; header code, one copy per library.

#include <charconv>
#include <string>

#include <glm/vec3.hpp>

namespace glm_ext {

// A component as "%f" writes it in the "C" locale (fixed, six decimals, negative zero keeps its sign),
// whatever locale the host process has set.
inline std::string ToFixedText(float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Each component as ToFixedText writes it, joined by the separator.
inline std::string ToString(const glm::vec3& vector, const std::string& separator) {
    return ToFixedText(vector.x) + separator + ToFixedText(vector.y) + separator + ToFixedText(vector.z);
}

}  // namespace glm_ext
