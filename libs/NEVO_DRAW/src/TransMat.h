#pragma once
// A matrix kept together with its inverse. View and projection matrices of scenes and cameras use it,
// and the render system uploads it as is (matrix first, then inverse, 128 bytes) to its camera buffer.

#include <glm/glm.hpp>

namespace glm_ext {

template <glm::length_t N>
struct TransMat;

template <>
struct TransMat<4> {
    glm::mat4 mat{1.0f};
    glm::mat4 inv{1.0f};

    TransMat() = default;
    TransMat(const glm::mat4& matrix) : mat(matrix), inv(glm::inverse(matrix)) {}
    // Recomputes the inverse.
    TransMat& operator=(const glm::mat4& matrix)
    {
        mat = matrix;
        inv = glm::inverse(matrix);
        return *this;
    }

    operator const glm::mat4&() const { return mat; }
};

static_assert(sizeof(TransMat<4>) == 128, "the camera buffer reads matrix and inverse back to back");

}  // namespace glm_ext
