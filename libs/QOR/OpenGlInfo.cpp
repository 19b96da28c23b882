/*
 * Answers questions about the current OpenGL context: driver texts, version, pending errors and
 * the ids that tell who may delete a GPU object. The functions that query the driver check for a
 * current context first and return an empty value without one. The last four only pass on to the
 * internal helpers.
 */
#include "QOR/OpenGlInfo.h"

#include "QOR/internal/Gl.h"

using namespace gl;

namespace qor {

namespace {

std::string DriverText(GLenum name) {
    if (!internal::HasCurrentContext()) {
        return {};
    }
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error, and a std::string must not be built from null.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        default: return internal::ToHex(static_cast<unsigned int>(error));
    }
}

}  // namespace

std::string GetOpenGlVendor() {
    return DriverText(GL_VENDOR);
}

std::string GetOpenGlRenderer() {
    return DriverText(GL_RENDERER);
}

std::string GetOpenGlVersion() {
    return DriverText(GL_VERSION);
}

utils::Version GetCurrentOpenGlVersion() {
    if (!internal::HasCurrentContext()) {
        return {};
    }
    // A context older than 3.0 does not know these two names and leaves the variables untouched,
    // so it reports 0.0.0.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return {static_cast<std::uint32_t>(major), static_cast<std::uint32_t>(minor), 0};
}

// Reading a flag clears it, so a second call straight afterwards names only newer errors.
std::string GetError() {
    if (!internal::HasCurrentContext()) {
        return {};
    }
    std::string text;
    // Each kind of error has its own flag; a lost context keeps reporting, so the loop is bounded.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        // The separator is left out before the first name, so two flags give "GL_INVALID_ENUM,
        // GL_OUT_OF_MEMORY".
        text += (text.empty() ? "" : ", ") + ErrorName(error);
    }
    return text;
}

const void* CurrentContext() {
    return internal::CurrentContext();
}

std::uint64_t CurrentContextId() {
    return internal::CurrentContextId();
}

std::uint64_t CurrentShareGroupId() {
    return internal::CurrentShareGroupId();
}

bool MayDeleteGpuObject(std::uint64_t owner, const char* what) {
    return internal::MayDelete(owner, what);
}

}  // namespace qor
