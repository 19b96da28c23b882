#pragma once
// The layer's single way into OpenGL: glbinding's core API for qor's own sources.
// Never included from a public header, so users of qor may include another GL loader.

#include <cstdint>

#include <glbinding/gl/gl.h>

namespace qor {
class ProgramFailureHold;
}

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

// Which context, or which group of contexts sharing their objects, a GPU object belongs to: a number
// given once and never again, so that a later context at the address of a destroyed one is another
// owner. Context ids and group ids never coincide. 0: none.
using ContextId = std::uint64_t;
// The id of the current context, 0 without one: the owner of the objects that contexts do not share
// (vertex arrays, frame buffers). A context qor did not make (a host's own GLFW window) gets its ids on
// first sight and a mark in its object space, which a later context at its address lacks.
ContextId CurrentContextId();
// The id of the current context's share group, 0 without one: the owner of buffers, textures,
// renderbuffers and programs, which every context of the group may delete.
ContextId CurrentShareGroupId();
// A window's context gets its ids when made (joining the group of `sharesWith` when it shares that
// window's objects) and loses them before the window is destroyed.
void RegisterContext(const void* window, const void* sharesWith);
void ForgetContext(const void* window);
// The hold that keeps the failures of programs built while a window's context is current, in place of
// the log (ProgramFailureHold); null when none. Exchange gives the window's former hold, and does
// nothing (null) for a window whose context is not registered.
ProgramFailureHold* ExchangeProgramFailureHold(const void* window, ProgramFailureHold* hold);
ProgramFailureHold* CurrentProgramFailureHold();
// Whether GPU objects of `owner` may be deleted now: only while that context, or a context of that
// group, is current, so that an object outliving its owner never deletes a namesake elsewhere.
bool IsCurrent(ContextId owner);
// For a GPU object being destroyed (`what` names its kind): IsCurrent(owner). Otherwise the object is
// left to the driver, which frees it with its context, and the first such object of each context is
// logged as a warning.
bool MayDelete(ContextId owner, const char* what);

// Gives the buffer bound to target `bytes` of undefined storage; false when the driver could not (out of
// memory), which leaves the buffer without storage.
bool AllocateBufferStorage(gl::GLenum target, std::uint64_t bytes);
// A new buffer of `bytes` whose first `kept` bytes are copied on the GPU from `old` (when not 0); 0 when
// no buffer could be made or the driver could not give it its storage. `old` is left as it is, so that
// a caller growing several buffers can keep them all when one fails. Leaves the copy bindings at 0.
unsigned int CopyToNewBuffer(unsigned int old, std::uint64_t kept, std::uint64_t bytes);
// CopyToNewBuffer, then `old` deleted; 0, with `old` left as it is, when no buffer could be made.
unsigned int RegrowBuffer(unsigned int old, std::uint64_t kept, std::uint64_t bytes);

}  // namespace qor::internal

#include <string>

namespace qor::internal {

// "0x8051" for messages about GL constants.
std::string ToHex(unsigned int value);

}  // namespace qor::internal
