#pragma once
// An OpenGL texture object owned by this object: binding to units and sampling parameters.
// Base of Texture2D; renderers bind textures, frame buffers hand out their attachments as textures.

#include <cstdint>

#include "QOR/GlEnum.h"
#include "qor_export.h"

namespace qor {

class QOR_EXPORT Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Binds to the active texture unit / to unit `unit` (which becomes the active unit).
    void Bind();
    void Bind(unsigned int unit);
    // Unbinds from the unit of the last Bind.
    void Unbind();
    unsigned int GetID() const;

    // The parameters apply to this texture whether or not it is bound; the caller's bindings are kept.
    // Filtering: minifying and magnifying filter; a mipmap filter sets the magnifying filter to its base.
    // Multisampled textures have no sampling state and ignore these calls.
    void SetFiltering(Filtering filtering);
    // Wrapping on every axis: GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, ...
    void SetWrapping(GlEnum wrapping);
    // A float parameter such as GL_TEXTURE_BORDER_COLOR (four values).
    void SetParameterfv(GlEnum parameter, const float* values);

protected:
    // Takes ownership of an existing texture name of the given target.
    Texture(unsigned int id, GlEnum target);

    bool IsMultisampled() const;

    unsigned int id_ = 0;
    GlEnum target_;
    std::uint64_t context_;  // the share group of the context the texture was made in
    int unit_ = -1;
};

}  // namespace qor
