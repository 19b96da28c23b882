#pragma once
// The declared type of every uniform location of the programs qor has linked, so that values set by
// location can be converted to what the program expects. Used by ProgramList and the uniform setters.

#include <optional>

#include "QOR/internal/Gl.h"

namespace qor::internal {

class UniformTable {
public:
    // Reads the active uniforms of a freshly linked program.
    static void Register(gl::GLuint program);
    static void Forget(gl::GLuint program);
    // The declared type at the location; nothing when the program does not use the location. Programs
    // linked outside qor are asked directly each time.
    static std::optional<gl::GLenum> TypeAt(gl::GLuint program, gl::GLint location);
};

}  // namespace qor::internal
