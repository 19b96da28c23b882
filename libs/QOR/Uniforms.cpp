#include "QOR/Uniforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "QOR/internal/Gl.h"
#include "QOR/internal/UniformTable.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

enum class Kind { Float, Double, Int, Unsigned, Bool };

// A value or a declared type: its component kind and its shape (columns x rows; a vector is one
// column, a scalar 1 x 1).
struct Shape {
    Kind kind;
    int columns;
    int rows;
    bool matrix;
};

struct Value {
    Shape shape;
    double components[16];
};

Shape Describe(GLenum type) {
    switch (type) {
        case GL_FLOAT: return {Kind::Float, 1, 1, false};
        case GL_FLOAT_VEC2: return {Kind::Float, 1, 2, false};
        case GL_FLOAT_VEC3: return {Kind::Float, 1, 3, false};
        case GL_FLOAT_VEC4: return {Kind::Float, 1, 4, false};
        case GL_DOUBLE: return {Kind::Double, 1, 1, false};
        case GL_DOUBLE_VEC2: return {Kind::Double, 1, 2, false};
        case GL_DOUBLE_VEC3: return {Kind::Double, 1, 3, false};
        case GL_DOUBLE_VEC4: return {Kind::Double, 1, 4, false};
        case GL_INT: return {Kind::Int, 1, 1, false};
        case GL_INT_VEC2: return {Kind::Int, 1, 2, false};
        case GL_INT_VEC3: return {Kind::Int, 1, 3, false};
        case GL_INT_VEC4: return {Kind::Int, 1, 4, false};
        case GL_UNSIGNED_INT: return {Kind::Unsigned, 1, 1, false};
        case GL_UNSIGNED_INT_VEC2: return {Kind::Unsigned, 1, 2, false};
        case GL_UNSIGNED_INT_VEC3: return {Kind::Unsigned, 1, 3, false};
        case GL_UNSIGNED_INT_VEC4: return {Kind::Unsigned, 1, 4, false};
        case GL_BOOL: return {Kind::Bool, 1, 1, false};
        case GL_BOOL_VEC2: return {Kind::Bool, 1, 2, false};
        case GL_BOOL_VEC3: return {Kind::Bool, 1, 3, false};
        case GL_BOOL_VEC4: return {Kind::Bool, 1, 4, false};
        case GL_FLOAT_MAT2: return {Kind::Float, 2, 2, true};
        case GL_FLOAT_MAT3: return {Kind::Float, 3, 3, true};
        case GL_FLOAT_MAT4: return {Kind::Float, 4, 4, true};
        case GL_FLOAT_MAT2x3: return {Kind::Float, 2, 3, true};
        case GL_FLOAT_MAT2x4: return {Kind::Float, 2, 4, true};
        case GL_FLOAT_MAT3x2: return {Kind::Float, 3, 2, true};
        case GL_FLOAT_MAT3x4: return {Kind::Float, 3, 4, true};
        case GL_FLOAT_MAT4x2: return {Kind::Float, 4, 2, true};
        case GL_FLOAT_MAT4x3: return {Kind::Float, 4, 3, true};
        case GL_DOUBLE_MAT2: return {Kind::Double, 2, 2, true};
        case GL_DOUBLE_MAT3: return {Kind::Double, 3, 3, true};
        case GL_DOUBLE_MAT4: return {Kind::Double, 4, 4, true};
        case GL_DOUBLE_MAT2x3: return {Kind::Double, 2, 3, true};
        case GL_DOUBLE_MAT2x4: return {Kind::Double, 2, 4, true};
        case GL_DOUBLE_MAT3x2: return {Kind::Double, 3, 2, true};
        case GL_DOUBLE_MAT3x4: return {Kind::Double, 3, 4, true};
        case GL_DOUBLE_MAT4x2: return {Kind::Double, 4, 2, true};
        case GL_DOUBLE_MAT4x3: return {Kind::Double, 4, 3, true};
        // Samplers and images take the unit as one int.
        default: return {Kind::Int, 1, 1, false};
    }
}

template <typename Target>
Target ClampTo(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double low = static_cast<double>(std::numeric_limits<Target>::lowest());
    const double high = static_cast<double>(std::numeric_limits<Target>::max());
    return static_cast<Target>(std::trunc(std::clamp(value, low, high)));
}

void SendFloats(GLint location, const Shape& shape, const double* c) {
    float v[16];
    std::transform(c, c + shape.columns * shape.rows, v, [](double x) { return static_cast<float>(x); });
    if (!shape.matrix) {
        switch (shape.rows) {
            case 1: glUniform1fv(location, 1, v); break;
            case 2: glUniform2fv(location, 1, v); break;
            case 3: glUniform3fv(location, 1, v); break;
            default: glUniform4fv(location, 1, v); break;
        }
        return;
    }
    switch (shape.columns * 10 + shape.rows) {
        case 22: glUniformMatrix2fv(location, 1, GL_FALSE, v); break;
        case 33: glUniformMatrix3fv(location, 1, GL_FALSE, v); break;
        case 44: glUniformMatrix4fv(location, 1, GL_FALSE, v); break;
        case 23: glUniformMatrix2x3fv(location, 1, GL_FALSE, v); break;
        case 24: glUniformMatrix2x4fv(location, 1, GL_FALSE, v); break;
        case 32: glUniformMatrix3x2fv(location, 1, GL_FALSE, v); break;
        case 34: glUniformMatrix3x4fv(location, 1, GL_FALSE, v); break;
        case 42: glUniformMatrix4x2fv(location, 1, GL_FALSE, v); break;
        default: glUniformMatrix4x3fv(location, 1, GL_FALSE, v); break;
    }
}

void SendDoubles(GLint location, const Shape& shape, const double* v) {
    if (!shape.matrix) {
        switch (shape.rows) {
            case 1: glUniform1dv(location, 1, v); break;
            case 2: glUniform2dv(location, 1, v); break;
            case 3: glUniform3dv(location, 1, v); break;
            default: glUniform4dv(location, 1, v); break;
        }
        return;
    }
    switch (shape.columns * 10 + shape.rows) {
        case 22: glUniformMatrix2dv(location, 1, GL_FALSE, v); break;
        case 33: glUniformMatrix3dv(location, 1, GL_FALSE, v); break;
        case 44: glUniformMatrix4dv(location, 1, GL_FALSE, v); break;
        case 23: glUniformMatrix2x3dv(location, 1, GL_FALSE, v); break;
        case 24: glUniformMatrix2x4dv(location, 1, GL_FALSE, v); break;
        case 32: glUniformMatrix3x2dv(location, 1, GL_FALSE, v); break;
        case 34: glUniformMatrix3x4dv(location, 1, GL_FALSE, v); break;
        case 42: glUniformMatrix4x2dv(location, 1, GL_FALSE, v); break;
        default: glUniformMatrix4x3dv(location, 1, GL_FALSE, v); break;
    }
}

void SendInts(GLint location, int count, const double* c, bool asBool) {
    GLint v[4];
    for (int i = 0; i < count; ++i) {
        v[i] = asBool ? (c[i] != 0.0 ? 1 : 0) : ClampTo<GLint>(c[i]);
    }
    switch (count) {
        case 1: glUniform1iv(location, 1, v); break;
        case 2: glUniform2iv(location, 1, v); break;
        case 3: glUniform3iv(location, 1, v); break;
        default: glUniform4iv(location, 1, v); break;
    }
}

void SendUnsigned(GLint location, int count, const double* c) {
    GLuint v[4];
    for (int i = 0; i < count; ++i) {
        v[i] = ClampTo<GLuint>(c[i]);
    }
    switch (count) {
        case 1: glUniform1uiv(location, 1, v); break;
        case 2: glUniform2uiv(location, 1, v); break;
        case 3: glUniform3uiv(location, 1, v); break;
        default: glUniform4uiv(location, 1, v); break;
    }
}

void Set(int location, const Value& value) {
    if (location < 0 || !internal::HasCurrentContext()) {
        return;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) {
        return;
    }
    const auto type = internal::UniformTable::TypeAt(static_cast<GLuint>(program), location);
    if (!type) {
        return;
    }
    const Shape declared = Describe(*type);
    if (declared.matrix != value.shape.matrix) {
        ulog::Fail("Uniform location " + std::to_string(location) + " of program " + std::to_string(program) +
                       " is declared as " + (declared.matrix ? "a matrix" : "a scalar or vector") +
                       "; the value given is not, so it is not set.",
                   "qor::SetUniform");
        return;
    }
    double converted[16];
    for (int column = 0; column < declared.columns; ++column) {
        for (int row = 0; row < declared.rows; ++row) {
            const bool present = column < value.shape.columns && row < value.shape.rows;
            const double identity = declared.matrix && column == row ? 1.0 : 0.0;
            converted[column * declared.rows + row] =
                present ? value.components[column * value.shape.rows + row] : identity;
        }
    }
    switch (declared.kind) {
        case Kind::Float: SendFloats(location, declared, converted); break;
        case Kind::Double: SendDoubles(location, declared, converted); break;
        case Kind::Int: SendInts(location, declared.rows, converted, false); break;
        case Kind::Bool: SendInts(location, declared.rows, converted, true); break;
        case Kind::Unsigned: SendUnsigned(location, declared.rows, converted); break;
    }
}

template <typename T>
void SetComponents(int location, Kind kind, int columns, int rows, bool matrix, const T* data) {
    Value value{{kind, columns, rows, matrix}, {}};
    for (int i = 0; i < columns * rows; ++i) {
        value.components[i] = static_cast<double>(data[i]);
    }
    Set(location, value);
}

}  // namespace

void SetUniform(int location, bool value) {
    SetComponents(location, Kind::Bool, 1, 1, false, &value);
}
void SetUniform(int location, int value) {
    SetComponents(location, Kind::Int, 1, 1, false, &value);
}
void SetUniform(int location, unsigned int value) {
    SetComponents(location, Kind::Unsigned, 1, 1, false, &value);
}
void SetUniform(int location, float value) {
    SetComponents(location, Kind::Float, 1, 1, false, &value);
}
void SetUniform(int location, double value) {
    SetComponents(location, Kind::Double, 1, 1, false, &value);
}
void SetUniform(int location, const glm::vec2& value) {
    SetComponents(location, Kind::Float, 1, 2, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::vec3& value) {
    SetComponents(location, Kind::Float, 1, 3, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::vec4& value) {
    SetComponents(location, Kind::Float, 1, 4, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::ivec2& value) {
    SetComponents(location, Kind::Int, 1, 2, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::ivec3& value) {
    SetComponents(location, Kind::Int, 1, 3, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::ivec4& value) {
    SetComponents(location, Kind::Int, 1, 4, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::uvec2& value) {
    SetComponents(location, Kind::Unsigned, 1, 2, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::uvec3& value) {
    SetComponents(location, Kind::Unsigned, 1, 3, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::uvec4& value) {
    SetComponents(location, Kind::Unsigned, 1, 4, false, glm::value_ptr(value));
}
void SetUniform(int location, const glm::mat2& value) {
    SetComponents(location, Kind::Float, 2, 2, true, glm::value_ptr(value));
}
void SetUniform(int location, const glm::mat3& value) {
    SetComponents(location, Kind::Float, 3, 3, true, glm::value_ptr(value));
}
void SetUniform(int location, const glm::mat4& value) {
    SetComponents(location, Kind::Float, 4, 4, true, glm::value_ptr(value));
}

}  // namespace qor
