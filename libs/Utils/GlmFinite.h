#pragma once
// Whether every component of a glm vector or quaternion is a finite number (neither NaN nor infinite): the check that
// values read from files pass before they reach a camera, a transform or a viewport. Header code.

#include <cmath>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/gtc/quaternion.hpp>

namespace glm_ext {

template <glm::length_t L, typename T, glm::qualifier Q>
bool IsFinite(const glm::vec<L, T, Q>& v) {
    for (glm::length_t i = 0; i < L; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

template <typename T, glm::qualifier Q>
bool IsFinite(const glm::qua<T, Q>& q) {
    for (glm::length_t i = 0; i < 4; ++i) {
        if (!std::isfinite(q[i])) return false;
    }
    return true;
}

}  // namespace glm_ext
