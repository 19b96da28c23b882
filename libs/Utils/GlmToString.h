#pragma once
// Text forms of glm vectors for records and messages.
// Space definitions write their axes with it; header code, one copy per library.

#include <string>

#include <glm/vec3.hpp>

namespace glm_ext {

// Each component as std::to_string writes a float ("%f", so negative zero keeps its sign), joined by
// the separator.
inline std::string ToString(const glm::vec3& vector, const std::string& separator) {
    return std::to_string(vector.x) + separator + std::to_string(vector.y) + separator + std::to_string(vector.z);
}

}  // namespace glm_ext
