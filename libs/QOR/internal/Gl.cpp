#include "QOR/internal/Gl.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "QOR/internal/GlfwSession.h"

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

bool IsCurrent(const void* owner) {
    return owner != nullptr && CurrentContext() == owner;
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
