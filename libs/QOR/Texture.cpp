/*
 * Owns a GL texture name from construction to destruction and sets its binding and sampling state.
 * Both Bind calls record the unit they used in unit_, which Unbind reads to find the unit to
 * clear. The parameter setters refuse bad input first and then bind through a scope, so a refused
 * call leaves GL untouched.
 */
#include "QOR/Texture.h"

#include "QOR/internal/Gl.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

GLenum ToGl(GlEnum value) {
    return static_cast<GLenum>(value.value);
}

}  // namespace

Texture::Texture(unsigned int id, GlEnum target) : id_(id), target_(target), context_(internal::CurrentShareGroupId()) {}

// The share group recorded at construction is checked first: texture names are plain numbers, and
// in another group the same number may belong to a different texture.
Texture::~Texture() {
    if (id_ != 0 && internal::MayDelete(context_, "texture")) {
        glDeleteTextures(1, &id_);
    }
}

void Texture::Bind() {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // GL reports the active unit as an enum, so with GL_TEXTURE2 active this stores 2.
    unit_ = active - static_cast<GLint>(GL_TEXTURE0);
    glBindTexture(ToGl(target_), id_);
}

void Texture::Bind(unsigned int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    unit_ = static_cast<int>(unit);
    glBindTexture(ToGl(target_), id_);
}

void Texture::Unbind() {
    // Still -1 when no Bind has happened, so there is no unit to clear.
    if (unit_ < 0) {
        return;
    }
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Clearing needs the recorded unit active; the caller's active unit is put back afterwards.
    glActiveTexture(GL_TEXTURE0 + static_cast<unsigned int>(unit_));
    glBindTexture(ToGl(target_), 0);
    glActiveTexture(static_cast<GLenum>(active));
}

unsigned int Texture::GetID() const {
    return id_;
}

bool Texture::IsMultisampled() const {
    return ToGl(target_) == GL_TEXTURE_2D_MULTISAMPLE;
}

void Texture::SetFiltering(Filtering filtering) {
    if (IsMultisampled()) {
        return;
    }
    // GL accepts no mipmap modes for magnifying, so GL_LINEAR_MIPMAP_NEAREST minifies as given and
    // magnifies with GL_LINEAR.
    GLenum magnify = GL_NONE;
    switch (ToGl(filtering)) {
        case GL_NEAREST:
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR: magnify = GL_NEAREST; break;
        case GL_LINEAR:
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_LINEAR: magnify = GL_LINEAR; break;
        default:
            ulog::Fail("Filtering " + internal::ToHex(filtering.value) + " is not a texture filter.",
                       "qor::Texture::SetFiltering");
            return;
    }
    internal::ScopedTextureBinding binding(ToGl(target_), id_);
    glTexParameteri(ToGl(target_), GL_TEXTURE_MIN_FILTER, static_cast<GLint>(ToGl(filtering)));
    glTexParameteri(ToGl(target_), GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magnify));
}

void Texture::SetWrapping(GlEnum wrapping) {
    if (IsMultisampled()) {
        return;
    }
    switch (ToGl(wrapping)) {
        case GL_REPEAT:
        case GL_MIRRORED_REPEAT:
        case GL_CLAMP_TO_EDGE:
        case GL_CLAMP_TO_BORDER:
        case GL_MIRROR_CLAMP_TO_EDGE: break;
        default:
            ulog::Fail("Wrapping " + internal::ToHex(wrapping.value) + " is not a texture wrap mode.",
                       "qor::Texture::SetWrapping");
            return;
    }
    internal::ScopedTextureBinding binding(ToGl(target_), id_);
    // The R axis has no effect on sampling a 2D texture, but GL accepts it there.
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        glTexParameteri(ToGl(target_), axis, static_cast<GLint>(ToGl(wrapping)));
    }
}

void Texture::SetParameterfv(GlEnum parameter, const float* values) {
    if (IsMultisampled()) {
        return;
    }
    if (!values) {
        ulog::Fail("No values given for texture parameter " + internal::ToHex(parameter.value) + ".",
                   "qor::Texture::SetParameterfv");
        return;
    }
    internal::ScopedTextureBinding binding(ToGl(target_), id_);
    glTexParameterfv(ToGl(target_), ToGl(parameter), values);
}

}  // namespace qor
