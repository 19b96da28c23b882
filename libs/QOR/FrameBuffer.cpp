/*
 * Builds an off-screen OpenGL frame buffer from its settings and holds what it is made of. Create
 * constructs the object and runs Build, which checks the settings against the driver's limits
 * before it generates any GL object, then attaches one texture per colour format and the depth
 * attachment asked for. When Build returns false at any stage, Create calls Release, so the caller
 * gets either a complete buffer or one whose id is 0, which is what IsValid tests. The textures
 * are shared pointers and may outlive the buffer, while the GL ids belong to it alone.
 */
#include "QOR/FrameBuffer.h"

#include <algorithm>
#include <string>

#include "QOR/internal/Gl.h"
#include "QOR/internal/PixelFormats.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

const std::string CREATE = "qor::FrameBuffer::Create";

// A failed query leaves the variable untouched, so it starts at 0. Build then sees a limit of 0
// and refuses the settings instead of working with an undefined number.
GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::string SizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

FrameBuffer::FrameBuffer(const Settings& settings) : settings_(settings) {}

FrameBuffer::~FrameBuffer() {
    Release();
}

std::shared_ptr<FrameBuffer> FrameBuffer::Create(const Settings& settings) {
    // The constructor is private, which std::make_shared could not call, so the object is created
    // with new.
    std::shared_ptr<FrameBuffer> buffer(new FrameBuffer(settings));
    if (!buffer->Build()) {
        // Build may stop after some ids and textures exist. Clearing them here makes IsValid
        // false; the settings stay, so the size getters still give the requested size.
        buffer->Release();
    }
    return buffer;
}

// Returns false at the first setting or GL step that fails and leaves half-made objects in the
// members for Create to release.
bool FrameBuffer::Build() {
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current.", CREATE);
        return false;
    }
    const Settings& s = settings_;
    if (s.width == 0 || s.height == 0) {
        ulog::Fail("Frame buffer size " + SizeText(s.width, s.height) + " is empty.", CREATE);
        return false;
    }
    // An attachment can be a renderbuffer or a texture, so the smaller limit counts for both. With
    // limits of 16384 and 8192, a width of 8193 is refused.
    const auto maxSize = static_cast<std::uint32_t>(std::min(GetInteger(GL_MAX_RENDERBUFFER_SIZE), GetInteger(GL_MAX_TEXTURE_SIZE)));
    if (s.width > maxSize || s.height > maxSize) {
        ulog::Fail("Frame buffer size " + SizeText(s.width, s.height) + " exceeds the driver's limit of " +
                       std::to_string(maxSize) + ".",
                   CREATE);
        return false;
    }
    // Each colour attachment is also a draw buffer, so the count has to fit both limits.
    const auto maxColors = static_cast<std::size_t>(std::min(GetInteger(GL_MAX_COLOR_ATTACHMENTS), GetInteger(GL_MAX_DRAW_BUFFERS)));
    if (s.colorFormats.size() > maxColors) {
        ulog::Fail("Frame buffer asks for " + std::to_string(s.colorFormats.size()) +
                       " colour attachments; the driver allows " + std::to_string(maxColors) + ".",
                   CREATE);
        return false;
    }
    // All formats are resolved before the first GL object is made. Entry i stays the format of
    // attachment i.
    std::vector<internal::PixelFormat> colorFormats;
    bool anyInteger = false;
    for (std::size_t i = 0; i < s.colorFormats.size(); ++i) {
        const auto format = internal::FindColorFormat(s.colorFormats[i]);
        if (!format) {
            ulog::Fail("Colour attachment " + std::to_string(i) + " has an unknown format (type " +
                           std::to_string(static_cast<int>(s.colorFormats[i].type)) + ", " +
                           std::to_string(s.colorFormats[i].channels) + " channels).",
                       CREATE);
            return false;
        }
        // A single integer format is enough to bring in the integer sample limit, because all
        // attachments share one sample count.
        anyInteger = anyInteger || format->integer;
        colorFormats.push_back(*format);
    }
    // The kind is a plain int in the settings, so it can hold a number outside the enumeration.
    if (s.depthKind != NoDepth && s.depthKind != DepthBuffer && s.depthKind != DepthTexture) {
        ulog::Fail("Depth kind " + std::to_string(s.depthKind) + " is unknown.", CREATE);
        return false;
    }
    // Looked up for NoDepth too, but a miss is refused only when depth is wanted. The dereferences
    // further down therefore stand inside the branches for the two depth kinds.
    const auto depthFormat = internal::FindInternalFormat(static_cast<GLenum>(s.depthFormat.value));
    if (s.depthKind != NoDepth && (!depthFormat || !depthFormat->depth)) {
        ulog::Fail("Depth format " + internal::ToHex(s.depthFormat.value) + " is not a depth format.", CREATE);
        return false;
    }

    // Stays 0 for a single-sampled buffer: without multisample, the default settings.samples of 4
    // is ignored.
    unsigned int samples = 0;
    if (s.multisample) {
        // The limit is narrowed by each kind of attachment in use. With GL_MAX_SAMPLES at 32 and 8
        // for colour textures it ends at 8, so 16 samples are refused.
        GLint limit = GetInteger(GL_MAX_SAMPLES);
        if (!colorFormats.empty()) {
            limit = std::min(limit, GetInteger(anyInteger ? GL_MAX_INTEGER_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES));
        }
        if (s.depthKind == DepthTexture) {
            limit = std::min(limit, GetInteger(GL_MAX_DEPTH_TEXTURE_SAMPLES));
        }
        if (s.samples < 1 || s.samples > limit) {
            ulog::Fail("Cannot create a frame buffer with " + std::to_string(s.samples) +
                           " samples: the driver allows 1 to " + std::to_string(limit) + ".",
                       CREATE);
            return false;
        }
        samples = static_cast<unsigned int>(s.samples);
    }

    internal::ScopedFramebufferBinding keepBinding;
    // Both ids are recorded before the first object is generated, because Release needs them
    // however Build ends.
    context_ = internal::CurrentContextId();
    shareGroup_ = internal::CurrentShareGroupId();
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    std::vector<GLenum> drawBuffers;
    for (std::size_t i = 0; i < colorFormats.size(); ++i) {
        // Colour and depth get the same size and sample count; differing sample counts would leave
        // the buffer incomplete.
        auto texture = Texture2D::Allocate(s.width, s.height, colorFormats[i].internalFormat, samples, CREATE);
        if (!texture) {
            return false;
        }
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<unsigned int>(i);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, static_cast<GLenum>(texture->target_.value), texture->GetID(), 0);
        drawBuffers.push_back(attachment);
        // Moved only after its last use above. Position i in colors_ is attachment i, which Bind,
        // BindTextures and GetTexture2D rely on.
        colors_.push_back(std::move(texture));
    }

    // A format with stencil bits goes on the combined attachment point; on the plain depth point
    // the stencil part would not be attached.
    const GLenum depthAttachment = depthFormat && depthFormat->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (s.depthKind == DepthBuffer) {
        glGenRenderbuffers(1, &depthRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer_);
        // A sample count of 0 gives ordinary single-sampled storage, so one call covers both
        // cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), depthFormat->internalFormat,
                                         static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depthRenderbuffer_);
    } else if (s.depthKind == DepthTexture) {
        depth_ = Texture2D::Allocate(s.width, s.height, depthFormat->internalFormat, samples, CREATE);
        if (!depth_) {
            return false;
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, depthAttachment, static_cast<GLenum>(depth_->target_.value), depth_->GetID(), 0);
    }

    // A new frame buffer draws to and reads from colour attachment 0. A depth-only buffer has
    // none, and some GL versions call it incomplete unless both are switched off.
    if (drawBuffers.empty()) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        // Without this list only attachment 0 would be drawn to; with it, fragment output i goes
        // to attachment i.
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ulog::Fail("Frame buffer is incomplete (status " + internal::ToHex(static_cast<unsigned int>(status)) + ").",
                   CREATE);
        return false;
    }
    return true;
}

// Runs after a failed Build and again from the destructor. The ids are zeroed even when deletion
// was not allowed, so the second run finds nothing to do.
void FrameBuffer::Release() {
    // A context sharing the renderbuffer may delete it, but the frame buffer only exists in its own.
    if (framebuffer_ != 0 && internal::MayDelete(context_, "frame buffer")) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (depthRenderbuffer_ != 0 && internal::MayDelete(shareGroup_, "renderbuffer")) {
        glDeleteRenderbuffers(1, &depthRenderbuffer_);
    }
    framebuffer_ = 0;
    depthRenderbuffer_ = 0;
    // Drops only this object's references; a texture a caller still holds lives on.
    colors_.clear();
    depth_.reset();
}

bool FrameBuffer::IsValid() const {
    return framebuffer_ != 0;
}

// Sets the draw buffers again at each call, which undoes a different selection made on this buffer
// since. A depth-only buffer keeps the GL_NONE from Build. An invalid buffer leaves the current
// binding in place.
void FrameBuffer::Bind() {
    if (!IsValid()) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (!colors_.empty()) {
        std::vector<GLenum> drawBuffers;
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<unsigned int>(i));
        }
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    }
}

// Binds frame buffer 0, not the one that was bound before Bind, and does so for an invalid buffer
// too.
void FrameBuffer::Unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<Texture> FrameBuffer::GetTexture(std::size_t index) const {
    return GetTexture2D(index);
}

// With two attachments, indices 0 and 1 are answered and 2 is refused. An invalid buffer has none,
// so every index is.
std::shared_ptr<Texture2D> FrameBuffer::GetTexture2D(std::size_t index) const {
    if (index >= colors_.size()) {
        ulog::Fail("Frame buffer has no colour attachment " + std::to_string(index) + ".", "qor::FrameBuffer::GetTexture2D");
        return nullptr;
    }
    return colors_[index];
}

std::shared_ptr<Texture> FrameBuffer::GetDepthTexture() const {
    return depth_;
}

std::shared_ptr<Texture2D> FrameBuffer::GetDepthTexture2D() const {
    return depth_;
}

void FrameBuffer::BindTextures() {
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        colors_[i]->Bind(static_cast<unsigned int>(i));
    }
    glActiveTexture(GL_TEXTURE0);
}

glm::uvec2 FrameBuffer::GetResolution() const {
    return {settings_.width, settings_.height};
}

unsigned int FrameBuffer::GetWidth() const {
    return settings_.width;
}

unsigned int FrameBuffer::GetHeight() const {
    return settings_.height;
}

const FrameBuffer::Settings& FrameBuffer::GetSettings() const {
    return settings_;
}

}  // namespace qor
