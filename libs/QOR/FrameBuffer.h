#pragma once
// An off-screen render target with colour textures and an optional (multisampled) depth attachment.
// The render system's geometry and post-processing buffers, the GUI layer and screenshots draw into it.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "QOR/ColorFormat.h"
#include "QOR/GlEnum.h"
#include "QOR/Texture.h"
#include "QOR/Texture2D.h"
#include "qor_export.h"

namespace qor {

class QOR_EXPORT FrameBuffer {
public:
    // Kinds of depth attachment.
    enum DepthKind : int {
        NoDepth = 0,
        DepthBuffer = 1,   // a render buffer: depth testing only
        DepthTexture = 2,  // a texture readable through GetDepthTexture2D
    };

    struct Settings {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // With multisample every attachment holds `samples` samples per pixel; colour textures are then
        // GL_TEXTURE_2D_MULTISAMPLE and are read with texelFetch on a sampler2DMS.
        bool multisample = false;
        int samples = 4;
        int depthKind = DepthBuffer;
        GlEnum depthFormat = 0x81A6;  // GL_DEPTH_COMPONENT24
        // One colour attachment per entry, attachment i for entry i.
        std::vector<ColorFormat> colorFormats;
    };

    // Always returns a frame buffer. When the settings cannot be met (zero size, more samples or
    // attachments than the driver allows, an unknown format, an incomplete buffer) the reason is
    // logged and the buffer is invalid: it has no attachments and Bind does nothing.
    static std::shared_ptr<FrameBuffer> Create(const Settings& settings);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    bool IsValid() const;

    // Draws into every colour attachment / into the window again. The viewport stays the caller's.
    void Bind();
    void Unbind();

    // Colour attachment i; empty pointer (logged) when there is none.
    std::shared_ptr<Texture> GetTexture(std::size_t index = 0) const;
    std::shared_ptr<Texture2D> GetTexture2D(std::size_t index = 0) const;
    // Empty unless the depth kind is DepthTexture.
    std::shared_ptr<Texture> GetDepthTexture() const;
    std::shared_ptr<Texture2D> GetDepthTexture2D() const;
    // Colour attachment i on texture unit i; texture unit 0 is active afterwards.
    void BindTextures();

    glm::uvec2 GetResolution() const;
    unsigned int GetWidth() const;
    unsigned int GetHeight() const;
    const Settings& GetSettings() const;

private:
    explicit FrameBuffer(const Settings& settings);
    bool Build();
    void Release();

    Settings settings_;
    std::uint64_t context_ = 0;  // the id of the context the frame buffer was made in
    std::uint64_t shareGroup_ = 0;  // that context's share group, which holds the depth renderbuffer
    unsigned int framebuffer_ = 0;
    unsigned int depthRenderbuffer_ = 0;
    std::vector<std::shared_ptr<Texture2D>> colors_;
    std::shared_ptr<Texture2D> depth_;
};

}  // namespace qor
