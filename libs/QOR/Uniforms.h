#pragma once
// Setting a uniform of the current program by location, whatever type the program declares there.
// Renderers set the same locations on every program of a pass; programs may declare them differently.

#include <glm/mat2x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "qor_export.h"

namespace qor {

// The value is converted to the type the current program declares at the location: numbers between
// float, double, int, unsigned (clamped to its range) and bool; vectors keep their leading components
// and fill missing ones with 0; matrices keep their upper-left part and fill the rest from the
// identity. A location the program does not use, or no current program, is skipped silently; a vector
// for a matrix (or the other way round) is logged and skipped. No OpenGL error results.
QOR_EXPORT void SetUniform(int location, bool value);
QOR_EXPORT void SetUniform(int location, int value);
QOR_EXPORT void SetUniform(int location, unsigned int value);
QOR_EXPORT void SetUniform(int location, float value);
QOR_EXPORT void SetUniform(int location, double value);
QOR_EXPORT void SetUniform(int location, const glm::vec2& value);
QOR_EXPORT void SetUniform(int location, const glm::vec3& value);
QOR_EXPORT void SetUniform(int location, const glm::vec4& value);
QOR_EXPORT void SetUniform(int location, const glm::ivec2& value);
QOR_EXPORT void SetUniform(int location, const glm::ivec3& value);
QOR_EXPORT void SetUniform(int location, const glm::ivec4& value);
QOR_EXPORT void SetUniform(int location, const glm::uvec2& value);
QOR_EXPORT void SetUniform(int location, const glm::uvec3& value);
QOR_EXPORT void SetUniform(int location, const glm::uvec4& value);
QOR_EXPORT void SetUniform(int location, const glm::mat2& value);
QOR_EXPORT void SetUniform(int location, const glm::mat3& value);
QOR_EXPORT void SetUniform(int location, const glm::mat4& value);

}  // namespace qor
