#pragma once
// The layer's single way into OpenGL: glbinding's core API for qor's own sources.
// Never included from a public header, so users of qor may include another GL loader.

#include <cstdint>

#include <glbinding/gl/gl.h>

namespace qor::internal {

// Saves the texture bound to a target on the active unit and puts it back when leaving the scope.
class ScopedTextureBinding {
public:
    ScopedTextureBinding(gl::GLenum target, gl::GLuint texture);
    ~ScopedTextureBinding();
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    gl::GLenum target_;
    gl::GLint previous_ = 0;
};

// Saves the draw and read frame-buffer bindings and puts them back when leaving the scope.
class ScopedFramebufferBinding {
public:
    ScopedFramebufferBinding();
    ~ScopedFramebufferBinding();
    ScopedFramebufferBinding(const ScopedFramebufferBinding&) = delete;
    ScopedFramebufferBinding& operator=(const ScopedFramebufferBinding&) = delete;

private:
    gl::GLint draw_ = 0;
    gl::GLint read_ = 0;
};

// Holds the unpack or pack alignment at 1 (rows without padding) for the scope.
class ScopedByteAlignment {
public:
    explicit ScopedByteAlignment(gl::GLenum parameter);
    ~ScopedByteAlignment();
    ScopedByteAlignment(const ScopedByteAlignment&) = delete;
    ScopedByteAlignment& operator=(const ScopedByteAlignment&) = delete;

private:
    gl::GLenum parameter_;
    gl::GLint previous_ = 4;
};

// The context current on this thread (its window's handle), or null; GL calls without one are skipped.
const void* CurrentContext();
bool HasCurrentContext();

// Which context a GPU object was made in: a number given to each context qor makes and never given
// again, so that a later window at the address of a destroyed one is another owner. 0: none.
using ContextId = std::uint64_t;
// The id of the current context, 0 without one.
ContextId CurrentContextId();
// A window's context gets its id when made and loses it before the window is destroyed.
void RegisterContext(const void* window);
void ForgetContext(const void* window);
// Whether GPU objects made in `owner` may be deleted now: only in that same context, so that an object
// outliving its context never deletes a namesake in another one.
bool IsCurrent(ContextId owner);
// For a GPU object being destroyed (`what` names its kind): IsCurrent(owner). Otherwise the object is
// left to the driver, which frees it with its context, and the first such object of each context is
// logged as a warning.
bool MayDelete(ContextId owner, const char* what);

}  // namespace qor::internal

#include <string>

namespace qor::internal {

// "0x8051" for messages about GL constants.
std::string ToHex(unsigned int value);

}  // namespace qor::internal
