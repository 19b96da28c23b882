#pragma once
// An image renderer whose picture is a pixel raster in memory: set the size, write and read pixels,
// and the next draw after a change copies the raster into an RGB texture. For hosts of the library.

#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/ImageRenderer.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT RasterRenderer : public ImageRenderer {
public:
    // One black pixel, not yet uploaded.
    RasterRenderer();
    RasterRenderer(const RasterRenderer&) = default;
    RasterRenderer(RasterRenderer&&) = default;
    RasterRenderer& operator=(const RasterRenderer&) = default;
    RasterRenderer& operator=(RasterRenderer&&) = default;
    ~RasterRenderer() override = default;

    // The raster's size, also before any upload.
    glm::uvec2 GetResolution() const override;
    // A new size refills every pixel with `fill`; the same size changes nothing.
    void SetResolution(const glm::uvec2& resolution, const zolt::Color3b& fill);
    // Pixel (x, y) is entry x + y * width. Row y = 0 is the picture's top row, as in images and in the
    // image-to-pixel transform (y downwards), so inverting that transform picks the pixel shown there.
    // Out of range: logged, and black is returned.
    const zolt::Color3b& GetPixel(std::size_t x, std::size_t y) const;
    // Out of range: logged, nothing changes.
    void SetPixel(std::size_t x, std::size_t y, const zolt::Color3b& color);
    void Clear(const zolt::Color3b& color);
    // Uploads the raster when it changed: a texture of the raster's size is made when needed, an empty
    // raster releases the texture. Runs on the GL thread; every draw calls it first.
    void SyncRastersIfNeeded();

protected:
    bool IsCompatibileWithStyle(const Style* style) override;
    void Render2D(const std::string& programName) override;
    // Uploads first: the texts of the first program of a frame come before any Render2D of that
    // frame, and a raster with pixels must not announce that it has no image.
    void FillTextRenderer(TextRenderer* textRenderer) override;

private:
    bool needsSync_ = true;
    glm::uvec2 resolution_{1, 1};
    std::vector<zolt::Color3b> pixels_{zolt::Color3b{0, 0, 0}};
};

}  // namespace nevo::draw
