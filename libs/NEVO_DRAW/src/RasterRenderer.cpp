/*
 * Holds an RGB raster in memory and copies it to a texture lazily. Changes only mark the raster as
 * dirty; SyncRastersIfNeeded, called ahead of both base-class drawing hooks, uploads it whole, so
 * many SetPixel calls between two frames cost one upload.
 */
#include "NEVO_DRAW/src/RasterRenderer.h"

#include <algorithm>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/internal/RasterPixels.h"
#include "QOR/Texture2D.h"
#include "Utils/Log.h"

using namespace gl;

namespace nevo::draw {

namespace {
// GetPixel returns a reference, so its out-of-range result needs an object that outlives the call.
const zolt::Color3b BLACK_PIXEL{0, 0, 0};
}

RasterRenderer::RasterRenderer() = default;

glm::uvec2 RasterRenderer::GetResolution() const
{
    return resolution_;
}

void RasterRenderer::SetResolution(const glm::uvec2& resolution, const zolt::Color3b& fill)
{
    if (resolution == resolution_) {
        return;
    }
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32. Clear then overwrites the
    // old pixels too, whose positions no longer fit the new width.
    pixels_.resize(static_cast<std::size_t>(std::uint64_t{resolution.x} * std::uint64_t{resolution.y}));
    Clear(fill);
    resolution_ = resolution;
    needsSync_ = true;
}

const zolt::Color3b& RasterRenderer::GetPixel(std::size_t x, std::size_t y) const
{
    const std::size_t entry = internal::RasterEntry(x, y, resolution_.x, pixels_.size());
    // RasterEntry reports a position outside the raster as the pixel count, one past the last
    // valid entry.
    if (entry == pixels_.size()) {
        ulog::Fail(internal::RasterOutOfBoundsMessage(x, y), "nevo::draw::RasterRenderer::GetPixel");
        return BLACK_PIXEL;
    }
    return pixels_[entry];
}

void RasterRenderer::SetPixel(std::size_t x, std::size_t y, const zolt::Color3b& color)
{
    const std::size_t entry = internal::RasterEntry(x, y, resolution_.x, pixels_.size());
    if (entry == pixels_.size()) {
        ulog::Fail(internal::RasterOutOfBoundsMessage(x, y), "nevo::draw::RasterRenderer::SetPixel");
        return;
    }
    pixels_[entry] = color;
    needsSync_ = true;
}

void RasterRenderer::Clear(const zolt::Color3b& color)
{
    std::fill(pixels_.begin(), pixels_.end(), color);
    needsSync_ = true;
}

void RasterRenderer::SyncRastersIfNeeded()
{
    if (!needsSync_) {
        return;
    }
    // Cleared before the upload is tried, so that a failed texture creation is not repeated and
    // logged on each draw.
    needsSync_ = false;
    if (pixels_.empty()) {
        texture.reset();
        return;
    }
    // A texture of the right size is reused, and only its contents are replaced.
    if (!texture || texture->GetResolution() != resolution_) {
        texture = qor::Texture2D::Create(resolution_.x, resolution_.y, GL_RGB8);
        if (!texture) {
            return;  // qor has logged why; the next change tries again
        }
    }
    // Texture rows run bottom-up and the image program shows the last one at the top: the raster's
    // rows go up in reverse so that row 0 is on top. Rows of 3 * width bytes without padding: SetData
    // reads them with a one-byte row alignment.
    std::vector<zolt::Color3b> upward(pixels_.size());
    const std::size_t width = resolution_.x;
    for (std::size_t y = 0; y < resolution_.y; ++y) {
        // Row y lands y + 1 rows before the end: in a 2 x 3 raster row 0 goes to entries 4 and 5,
        // row 2 to entries 0 and 1.
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    upward.end() - static_cast<std::ptrdiff_t>((y + 1) * width));
    }
    texture->Bind(0);
    texture->SetData(GL_RGB, GL_UNSIGNED_BYTE, upward.data());
    texture->Unbind();
}

bool RasterRenderer::IsCompatibileWithStyle(const Style* candidate)
{
    return dynamic_cast<const ImageStyle*>(candidate) != nullptr;
}

void RasterRenderer::Render2D(const std::string& programName)
{
    // The sync must come before the base draw, which would otherwise show the texture from before
    // the last change.
    SyncRastersIfNeeded();
    ImageRenderer::Render2D(programName);
}

void RasterRenderer::FillTextRenderer(TextRenderer* textRenderer)
{
    SyncRastersIfNeeded();
    ImageRenderer::FillTextRenderer(textRenderer);
}

}  // namespace nevo::draw
