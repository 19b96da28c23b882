#include "QOR/internal/Gl.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "QOR/internal/GlfwSession.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor::internal {

namespace {

GLenum BindingQuery(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D_MULTISAMPLE: return GL_TEXTURE_BINDING_2D_MULTISAMPLE;
        default: return GL_TEXTURE_BINDING_2D;
    }
}

}  // namespace

ScopedTextureBinding::ScopedTextureBinding(GLenum target, GLuint texture) : target_(target) {
    glGetIntegerv(BindingQuery(target), &previous_);
    glBindTexture(target, texture);
}

ScopedTextureBinding::~ScopedTextureBinding() {
    glBindTexture(target_, static_cast<GLuint>(previous_));
}

ScopedFramebufferBinding::ScopedFramebufferBinding() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
}

ScopedFramebufferBinding::~ScopedFramebufferBinding() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
}

ScopedByteAlignment::ScopedByteAlignment(GLenum parameter) : parameter_(parameter) {
    glGetIntegerv(parameter, &previous_);
    glPixelStorei(parameter, 1);
}

ScopedByteAlignment::~ScopedByteAlignment() {
    glPixelStorei(parameter_, previous_);
}

const void* CurrentContext() {
    return GlfwSession::IsInitialised() ? glfwGetCurrentContext() : nullptr;
}

bool HasCurrentContext() {
    return CurrentContext() != nullptr;
}

namespace {

struct Context {
    ContextId id = 0;
    ContextId group = 0;
    // For a context qor did not make: the buffer that carries its id as label, 0 for qor's own.
    GLuint mark = 0;
    ProgramFailureHold* programFailureHold = nullptr;
};

struct ContextTable {
    std::mutex lock;
    std::map<const void*, Context> contexts;
    ContextId last = 0;
    // The share group of every context id given out, so that a context and its group are one report.
    std::map<ContextId, ContextId> groupOf;
    // Share groups one of whose objects has already been reported as outliving its context.
    std::set<ContextId> reported;
};

// Never destroyed: GPU objects held in statics may be released while the process exits.
ContextTable& Contexts() {
    static ContextTable* table = new ContextTable();
    return *table;
}

std::string MarkLabel(ContextId id) {
    return "qor context " + std::to_string(id);
}

// Object labels are core in 4.3 and an extension before.
bool HasObjectLabels() {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 4 || (major == 4 && minor >= 3)) {
        return true;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::string(name) == "GL_KHR_debug") {
            return true;
        }
    }
    return false;
}

// A buffer in the current context labelled with the id; 0 when the driver has no labels, and then a
// context at the same window address later is taken for this one.
GLuint MakeMark(ContextId id) {
    if (!HasObjectLabels()) {
        return 0;
    }
    GLint bound = 0;
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &bound);
    GLuint mark = 0;
    glGenBuffers(1, &mark);
    // A generated name becomes a buffer, which can carry a label, when first bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, mark);
    glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<GLuint>(bound));
    const std::string label = MarkLabel(id);
    glObjectLabel(GL_BUFFER, mark, static_cast<GLsizei>(label.size()), label.c_str());
    return mark;
}

// Whether the current context is the one that got the mark. A context made at the same address after
// that one's end has no such buffer, or one of the host's without this label.
bool HasMark(const Context& context) {
    if (context.mark == 0) {
        return true;
    }
    if (glIsBuffer(context.mark) != GL_TRUE) {
        return false;
    }
    const std::string expected = MarkLabel(context.id);
    char label[64] = {};
    GLsizei length = 0;
    glGetObjectLabel(GL_BUFFER, context.mark, static_cast<GLsizei>(sizeof(label)), &length, label);
    return std::string(label, static_cast<std::size_t>(std::max<GLsizei>(0, length))) == expected;
}

}  // namespace

void RegisterContext(const void* window, const void* sharesWith) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto shared = sharesWith != nullptr ? table.contexts.find(sharesWith) : table.contexts.end();
    Context context;
    context.id = ++table.last;
    // Shared objects of either context may be deleted in the other; the group lasts while one lives.
    context.group = shared != table.contexts.end() ? shared->second.group : ++table.last;
    table.contexts[window] = context;
    table.groupOf[context.id] = context.group;
}

void ForgetContext(const void* window) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    table.contexts.erase(window);
}

ProgramFailureHold* ExchangeProgramFailureHold(const void* window, ProgramFailureHold* hold) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.contexts.find(window);
    return found != table.contexts.end() ? std::exchange(found->second.programFailureHold, hold) : nullptr;
}

ProgramFailureHold* CurrentProgramFailureHold() {
    const void* current = CurrentContext();
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = current != nullptr ? table.contexts.find(current) : table.contexts.end();
    return found != table.contexts.end() ? found->second.programFailureHold : nullptr;
}

namespace {

// The current context's entry, made on first sight of a context qor did not make; null without one.
const Context* CurrentEntry(ContextTable& table) {
    const void* current = CurrentContext();
    if (current == nullptr) {
        return nullptr;
    }
    const auto found = table.contexts.find(current);
    if (found != table.contexts.end() && HasMark(found->second)) {
        return &found->second;
    }
    Context& context = table.contexts[current];
    context.id = ++table.last;
    context.group = ++table.last;
    context.mark = MakeMark(context.id);
    table.groupOf[context.id] = context.group;
    return &context;
}

}  // namespace

ContextId CurrentContextId() {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const Context* context = CurrentEntry(table);
    return context != nullptr ? context->id : 0;
}

ContextId CurrentShareGroupId() {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const Context* context = CurrentEntry(table);
    return context != nullptr ? context->group : 0;
}

bool IsCurrent(ContextId owner) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const Context* context = CurrentEntry(table);
    return owner != 0 && context != nullptr && (context->id == owner || context->group == owner);
}

bool MayDelete(ContextId owner, const char* what) {
    if (owner == 0 || IsCurrent(owner)) {
        return owner != 0;
    }
    ContextTable& table = Contexts();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        const auto group = table.groupOf.find(owner);
        if (!table.reported.insert(group != table.groupOf.end() ? group->second : owner).second) {
            return false;
        }
    }
    ulog::Warn(std::string("A ") + what +
                   " outlived the OpenGL context it was made in, or was released while another context was current: "
                   "it is left to the driver. Further objects of that context are not reported.",
               "qor::GpuObjectLifetime");
    return false;
}

}  // namespace qor::internal

#include <cstdio>

namespace qor::internal {

std::string ToHex(unsigned int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

// The buffer's size tells, without taking the error flags that the frame's error report reads.
bool AllocateBufferStorage(GLenum target, std::uint64_t bytes) {
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    GLint64 size = 0;
    glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &size);
    return static_cast<std::uint64_t>(size) == bytes;
}

unsigned int CopyToNewBuffer(unsigned int old, std::uint64_t kept, std::uint64_t bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) {
        return 0;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    if (!AllocateBufferStorage(GL_COPY_WRITE_BUFFER, bytes)) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        return 0;
    }
    if (old != 0 && kept > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, old);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(kept));
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return buffer;
}

unsigned int RegrowBuffer(unsigned int old, std::uint64_t kept, std::uint64_t bytes) {
    const unsigned int buffer = CopyToNewBuffer(old, kept, bytes);
    if (buffer != 0 && old != 0) {
        glDeleteBuffers(1, &old);
    }
    return buffer;
}

}  // namespace qor::internal
