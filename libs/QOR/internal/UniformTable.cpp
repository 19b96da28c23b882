/*
 * Tells which GLSL type a program declares at a uniform location, from a map kept per program id.
 * Register fills the entry from the driver's list of active uniforms, and TypeAt reads it, or
 * queries the driver without storing anything when the program has no entry. An entry describes a
 * single link, so a program linked again has to be registered again.
 */
#include "QOR/internal/UniformTable.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace gl;

namespace qor::internal {

namespace {

using Locations = std::unordered_map<GLint, GLenum>;

// Programs belong to the context's thread, so the table needs no lock.
std::unordered_map<GLuint, Locations>& Tables() {
    static std::unordered_map<GLuint, Locations> tables;
    return tables;
}

Locations ReadLocations(GLuint program) {
    Locations locations;
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // The reported length is 0 for a program without active uniforms; the clamp keeps the buffer
    // usable even then.
    std::vector<GLchar> buffer(static_cast<std::size_t>(std::max(maxLength, 1)) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = GL_NONE;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                           buffer.data());
        std::string name(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
        // OpenGL lists an array of basic type once, under the name of its first element, with the
        // element count in size.
        const std::string arraySuffix = "[0]";
        const bool isArray = name.size() > arraySuffix.size() &&
                             name.compare(name.size() - arraySuffix.size(), arraySuffix.size(), arraySuffix) == 0;
        if (!isArray) {
            const GLint location = glGetUniformLocation(program, name.c_str());
            // Members of uniform blocks are active too but have no location; they give -1 and are
            // left out.
            if (location >= 0) {
                locations[location] = type;
            }
            continue;
        }
        // Each array element has a location of its own.
        const std::string base = name.substr(0, name.size() - arraySuffix.size());
        // For weights[0] with size 3 this asks for weights[0], weights[1] and weights[2].
        for (GLint element = 0; element < size; ++element) {
            const std::string elementName = base + "[" + std::to_string(element) + "]";
            const GLint location = glGetUniformLocation(program, elementName.c_str());
            if (location >= 0) {
                locations[location] = type;
            }
        }
    }
    return locations;
}

}  // namespace

void UniformTable::Register(GLuint program) {
    Tables()[program] = ReadLocations(program);
}

void UniformTable::Forget(GLuint program) {
    // OpenGL may reuse the id of a deleted program, and an old entry would then answer for the new
    // one.
    Tables().erase(program);
}

std::optional<GLenum> UniformTable::TypeAt(GLuint program, GLint location) {
    const auto known = Tables().find(program);
    if (known != Tables().end()) {
        const auto it = known->second.find(location);
        // A registered program is answered from the table alone, even when the location is
        // unknown.
        return it == known->second.end() ? std::nullopt : std::optional<GLenum>(it->second);
    }
    const Locations locations = ReadLocations(program);
    const auto it = locations.find(location);
    return it == locations.end() ? std::nullopt : std::optional<GLenum>(it->second);
}

}  // namespace qor::internal
