#pragma once
// Shows one 2D texture in a scene's viewport during the 2D pass: fitted or centred, mirrored, with a
// channel mask and colour transform from its ImageStyle. The framework makes one per shown image;
// RasterRenderer feeds it a texture built from pixels in memory.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
class Texture2D;
}

namespace nevo::draw {

struct ImageStyle;
struct ProjectionParams;

class NEVO_DRAW_EXPORT ImageRenderer : public Renderer {
public:
    // No image: "No image to display." is shown instead.
    ImageRenderer();
    explicit ImageRenderer(const std::shared_ptr<qor::Texture2D>& texture);
    // Loads the file now; the context must be current.
    explicit ImageRenderer(const std::string& path);
    ImageRenderer(const ImageRenderer&) = default;
    ImageRenderer(ImageRenderer&&) = default;
    ImageRenderer& operator=(const ImageRenderer&) = default;
    ImageRenderer& operator=(ImageRenderer&&) = default;
    ~ImageRenderer() override = default;

    // Shares the texture; an empty pointer removes the image.
    void SetImage(const std::shared_ptr<qor::Texture2D>& texture);
    // The texture becomes whatever the file gives, an empty pointer when it cannot be read.
    void LoadImageFile(const std::string& path);
    std::shared_ptr<qor::Texture2D> GetTexture() const;
    // Pixel size of the picture, also where its texture was scaled down to fit the driver; (0, 0) without one.
    virtual glm::uvec2 GetResolution() const;

    // Image pixels (0..w, 0..h) to pixels from the viewport's top-left corner, y downwards.
    glm::mat4 GetImageToViewportPixelTransform(const ImageStyle& style, const ProjectionParams& params) const;
    // The same shifted by the viewport's smaller corner: frame-buffer pixels.
    glm::mat4 GetImageToPixelTransform(const ImageStyle& style, const ProjectionParams& params) const;

protected:
    bool IsCompatibileWithStyle(const Style* style) override;
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override;
    void Render2D(const std::string& programName) override;
    void FillTextRenderer(TextRenderer* textRenderer) override;
    // Nearest or linear filtering as the current style asks; the texture is bound.
    void SetupFiltering();

    std::shared_ptr<qor::Texture2D> texture;

private:
    // The one vertex the image program spans the picture from: a core context draws nothing without
    // a vertex array, so the draw brings its own (made at the first draw).
    std::shared_ptr<qor::ArrayObject> pointArray_;
};

}  // namespace nevo::draw
