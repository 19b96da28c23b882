#include "QOR/internal/Gl.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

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

struct ContextTable {
    std::mutex lock;
    std::map<const void*, ContextId> ids;
    ContextId last = 0;
    // Contexts one of whose objects has already been reported as outliving it.
    std::set<ContextId> reported;
};

// Never destroyed: GPU objects held in statics may be released while the process exits.
ContextTable& Contexts() {
    static ContextTable* table = new ContextTable();
    return *table;
}

}  // namespace

void RegisterContext(const void* window) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    table.ids[window] = ++table.last;
}

void ForgetContext(const void* window) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    table.ids.erase(window);
}

ContextId CurrentContextId() {
    const void* current = CurrentContext();
    if (current == nullptr) {
        return 0;
    }
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.ids.find(current);
    // A context qor did not make (a host's own GLFW window) is numbered on first sight.
    if (found == table.ids.end()) {
        return table.ids[current] = ++table.last;
    }
    return found->second;
}

bool IsCurrent(ContextId owner) {
    return owner != 0 && CurrentContextId() == owner;
}

bool MayDelete(ContextId owner, const char* what) {
    if (owner == 0 || IsCurrent(owner)) {
        return owner != 0;
    }
    ContextTable& table = Contexts();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (!table.reported.insert(owner).second) {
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

}  // namespace qor::internal
