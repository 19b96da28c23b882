/*
 * Turns a C++ value into the glUniform call that fits the declaration at a location. Each
 * SetUniform overload hands its components to SetComponents, which widens them to double; Set then
 * asks for the type the current program declares, refits the shape and passes the result to
 * SendReal, SendInts or SendUnsigned. Doubles serve as the middle form because they hold 32-bit
 * integers and floats exactly, so rounding can occur only in the last step. The program must be in
 * use before the call, since no value is stored for later.
 */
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

// Bool is kept apart from Int because SendInts turns a nonzero component into 1 for it instead of
// truncating.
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
    // Packed column by column with the value's own row count as stride: element (column, row) sits
    // at column * rows + row. Sixteen entries hold the largest shape, 4 x 4.
    double components[16];
};

// OpenGL names matrices columns first, so GL_FLOAT_MAT2x3 has 2 columns and 3 rows; swapping the
// two would pick the wrong function in SendReal.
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

// Drops the fraction and saturates at the ends of Target's range: 2.9 becomes 2, and -5.0 becomes
// 0 for GLuint.
template <typename Target>
Target ClampTo(double value) {
    // NaN would pass through std::clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits of a 32-bit integer are exact in a double, so a value clamped to them still fits
    // the cast; a 64-bit Target would not have that property.
    const double low = static_cast<double>(std::numeric_limits<Target>::lowest());
    const double high = static_cast<double>(std::numeric_limits<Target>::max());
    return static_cast<Target>(std::trunc(std::clamp(value, low, high)));
}

// The glUniform functions of one component type, by vector length and by matrix shape.
template <typename T>
struct UniformCalls {
    // The index is the vector length minus one, a scalar counting as length 1.
    void (*vectors[4])(GLint, GLsizei, const T*);
    // [columns - 2][rows - 2]
    void (*matrices[3][3])(GLint, GLsizei, GLboolean, const T*);
};

// The position of an entry is what selects the function: matrices[1][0] must be the one for 3
// columns and 2 rows, glUniformMatrix3x2fv.
const UniformCalls<GLfloat> FLOAT_CALLS = {
    {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv},
    {{glUniformMatrix2fv, glUniformMatrix2x3fv, glUniformMatrix2x4fv},
     {glUniformMatrix3x2fv, glUniformMatrix3fv, glUniformMatrix3x4fv},
     {glUniformMatrix4x2fv, glUniformMatrix4x3fv, glUniformMatrix4fv}},
};

const UniformCalls<GLdouble> DOUBLE_CALLS = {
    {glUniform1dv, glUniform2dv, glUniform3dv, glUniform4dv},
    {{glUniformMatrix2dv, glUniformMatrix2x3dv, glUniformMatrix2x4dv},
     {glUniformMatrix3x2dv, glUniformMatrix3dv, glUniformMatrix3x4dv},
     {glUniformMatrix4x2dv, glUniformMatrix4x3dv, glUniformMatrix4dv}},
};

// Serves float and double uniforms alike; the table passed in fixes T. Entries of v beyond columns
// * rows stay unset, and the chosen function does not read them.
template <typename T>
void SendReal(GLint location, const Shape& shape, const double* c, const UniformCalls<T>& calls) {
    T v[16];
    std::transform(c, c + shape.columns * shape.rows, v, [](double x) { return static_cast<T>(x); });
    if (shape.matrix) {
        // Matrices start at 2 x 2, hence the offset of 2. GL_FALSE means no transposing, as the
        // components already run column by column.
        calls.matrices[shape.columns - 2][shape.rows - 2](location, 1, GL_FALSE, v);
    } else {
        calls.vectors[shape.rows - 1](location, 1, v);
    }
}

// Also sets samplers and images, which Describe reports as one int. OpenGL takes bool uniforms
// through the integer functions too. A component of 0.5 becomes 1 for a bool but 0 for an int.
void SendInts(GLint location, int count, const double* c, bool asBool) {
    GLint v[4];
    for (int i = 0; i < count; ++i) {
        v[i] = asBool ? (c[i] != 0.0 ? 1 : 0) : ClampTo<GLint>(c[i]);
    }
    // The count is a row number from Describe, 1 to 4, so the default case is length 4.
    switch (count) {
        case 1: glUniform1iv(location, 1, v); break;
        case 2: glUniform2iv(location, 1, v); break;
        case 3: glUniform3iv(location, 1, v); break;
        default: glUniform4iv(location, 1, v); break;
    }
}

// Separate from SendInts because OpenGL answers the signed integer functions on an unsigned
// uniform with GL_INVALID_OPERATION. Negative components end as 0.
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
    // OpenGL gives location -1 for a name the program does not use. The context check must precede
    // the query below, which is itself an OpenGL call.
    if (location < 0 || !internal::HasCurrentContext()) {
        return;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) {
        return;
    }
    // The declared type, not the caller's, decides which function is called; a function of another
    // type or size would raise GL_INVALID_OPERATION.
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
    // Rebuilds the value in the declared shape. The read and write strides can differ: for a mat3
    // given to a mat4, element (1, 1) is read from 1 * 3 + 1 = 4 and written to 1 * 4 + 1 = 5,
    // while (3, 3) is absent and becomes 1.
    double converted[16];
    for (int column = 0; column < declared.columns; ++column) {
        for (int row = 0; row < declared.rows; ++row) {
            // Keeps the read inside the value's own shape; without the row test, row 3 of a mat3
            // column would pick up the next column's first element.
            const bool present = column < value.shape.columns && row < value.shape.rows;
            const double identity = declared.matrix && column == row ? 1.0 : 0.0;
            converted[column * declared.rows + row] =
                present ? value.components[column * value.shape.rows + row] : identity;
        }
    }
    // The integer kinds pass their rows alone, because Describe gives them a single column.
    switch (declared.kind) {
        case Kind::Float: SendReal(location, declared, converted, FLOAT_CALLS); break;
        case Kind::Double: SendReal(location, declared, converted, DOUBLE_CALLS); break;
        case Kind::Int: SendInts(location, declared.rows, converted, false); break;
        case Kind::Bool: SendInts(location, declared.rows, converted, true); break;
        case Kind::Unsigned: SendUnsigned(location, declared.rows, converted); break;
    }
}

// The data must hold columns * rows contiguous elements in column order, which is how
// glm::value_ptr exposes glm's vectors and matrices.
template <typename T>
void SetComponents(int location, Kind kind, int columns, int rows, bool matrix, const T* data) {
    Value value{{kind, columns, rows, matrix}, {}};
    for (int i = 0; i < columns * rows; ++i) {
        value.components[i] = static_cast<double>(data[i]);
    }
    Set(location, value);
}

}  // namespace

// True travels as 1.0, so a float uniform receives 1.
void SetUniform(int location, bool value) {
    SetComponents(location, Kind::Bool, 1, 1, false, &value);
}
// A float uniform represents integers without gaps only up to 2^24: 16777217 arrives there as
// 16777216.
void SetUniform(int location, int value) {
    SetComponents(location, Kind::Int, 1, 1, false, &value);
}
// On an int uniform 4000000000 is clamped to 2147483647.
void SetUniform(int location, unsigned int value) {
    SetComponents(location, Kind::Unsigned, 1, 1, false, &value);
}
// On an int uniform the fraction is cut off, 2.7 giving 2.
void SetUniform(int location, float value) {
    SetComponents(location, Kind::Float, 1, 1, false, &value);
}
void SetUniform(int location, double value) {
    SetComponents(location, Kind::Double, 1, 1, false, &value);
}
// On a declared float only x is sent; on a vec4 the result is (x, y, 0, 0).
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
// On a mat4 these four elements land in the upper left and the remaining diagonal elements are 1.
void SetUniform(int location, const glm::mat2& value) {
    SetComponents(location, Kind::Float, 2, 2, true, glm::value_ptr(value));
}
void SetUniform(int location, const glm::mat3& value) {
    SetComponents(location, Kind::Float, 3, 3, true, glm::value_ptr(value));
}
// On a mat3 the fourth row and column are dropped, and with them a transform's translation.
void SetUniform(int location, const glm::mat4& value) {
    SetComponents(location, Kind::Float, 4, 4, true, glm::value_ptr(value));
}

}  // namespace qor
