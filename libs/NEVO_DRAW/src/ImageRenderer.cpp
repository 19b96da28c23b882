/*
 * Draws one texture as a picture in the 2D pass by issuing a single point, with the size,
 * placement matrix, mirroring, channel mask and colour transform sent as uniforms. Setting or
 * loading an image replaces the shared texture pointer, and each draw reads texture and style
 * afresh, so a change shows at the next draw. The same style flags feed the matrix used for
 * drawing and those handed to callers, which keeps coordinate queries in line with the picture.
 * Without a texture the draw is skipped and the text pass prints a message instead.
 */
#include "NEVO_DRAW/src/ImageRenderer.h"

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/PictureTexture.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/internal/ImagePlacement.h"
#include "NEVO_DRAW/src/internal/ProgramFiles.h"
#include "QOR/ArrayObject.h"
#include "QOR/Texture2D.h"
#include "QOR/Uniforms.h"
#include "ZOLT/src/ColorPalette.h"

using namespace gl;

namespace nevo::draw {

namespace {

// These uniforms are set by location, not by name, so the numbers must agree with the image
// shaders.
constexpr int UNIFORM_RESOLUTION = 12;
constexpr int UNIFORM_IMAGE_TO_VIEWPORT = 13;
constexpr int UNIFORM_MIRROR = 14;
constexpr int UNIFORM_CHANNELS = 15;
constexpr int UNIFORM_COLOR_OFFSET = 16;
constexpr int UNIFORM_COLOR_MULTIPLIER = 17;
constexpr int UNIFORM_PROGRAM_FLAG = 18;

// Both transforms take their flags from here, so a new placement flag has to be added in one place
// only.
internal::ImagePlacement Placement(const ImageStyle& style)
{
    return internal::ImagePlacement{style.fitToViewport, style.keepAspectRatio, style.useTransform};
}

}  // namespace

ImageRenderer::ImageRenderer() = default;

ImageRenderer::ImageRenderer(const std::shared_ptr<qor::Texture2D>& texture)
{
    SetImage(texture);
}

ImageRenderer::ImageRenderer(const std::string& path)
{
    LoadImageFile(path);
}

void ImageRenderer::SetImage(const std::shared_ptr<qor::Texture2D>& image)
{
    texture = image;
}

void ImageRenderer::LoadImageFile(const std::string& path)
{
    texture = LoadPictureTexture(path, false);
}

std::shared_ptr<qor::Texture2D> ImageRenderer::GetTexture() const
{
    return texture;
}

glm::uvec2 ImageRenderer::GetResolution() const
{
    // A picture scaled down to fit the driver is still placed, and queried, in its own pixels.
    return texture ? texture->GetPictureResolution() : glm::uvec2(0);
}

glm::mat4 ImageRenderer::GetImageToViewportPixelTransform(const ImageStyle& imageStyle,
                                                          const ProjectionParams& params) const
{
    return internal::ImageToViewportPixelTransform(glm::vec2(GetResolution()),
                                                   glm::vec2(params.viewportWidth, params.viewportHeight),
                                                   Placement(imageStyle), imageStyle.transform);
}

// Unlike the viewport version this also passes the viewport's corner, so the result changes when
// the viewport moves, even if its size stays the same.
glm::mat4 ImageRenderer::GetImageToPixelTransform(const ImageStyle& imageStyle, const ProjectionParams& params) const
{
    return internal::ImageToPixelTransform(
        glm::vec2(GetResolution()), glm::ivec2(params.viewportX0, params.viewportY0),
        glm::vec2(params.viewportWidth, params.viewportHeight), Placement(imageStyle), imageStyle.transform);
}

// The cast gives null for a null pointer as well as for another style type, so both are refused.
// The unchecked static casts in the drawing methods rely on this test.
bool ImageRenderer::IsCompatibileWithStyle(const Style* candidate)
{
    return dynamic_cast<const ImageStyle*>(candidate) != nullptr;
}

void ImageRenderer::LoadRequiredShaderPrograms(qor::ProgramList* programs)
{
    internal::AddProgramFromFiles(programs, VIS_IMAGE, "renderers/image.vert", "renderers/image.geom",
                                  "renderers/image.frag");
}

void ImageRenderer::Render2D(const std::string& programName)
{
    if (programName != VIS_IMAGE || !texture) {
        return;
    }
    const auto& imageStyle = *static_cast<const ImageStyle*>(style);
    // The texture has to be bound before SetupFiltering, which expects that, and it stays bound
    // until the point is drawn.
    texture->Bind(0);
    SetupFiltering();
    qor::SetUniform(UNIFORM_RESOLUTION, GetResolution());
    qor::SetUniform(UNIFORM_IMAGE_TO_VIEWPORT, GetImageToViewportPixelTransform(imageStyle, GetScene()->GetProjectionParams()));
    // Flags travel as unsigned integers: a mirror of (true, false) arrives as (1, 0).
    qor::SetUniform(UNIFORM_MIRROR, glm::uvec2(imageStyle.mirror));
    qor::SetUniform(UNIFORM_CHANNELS, glm::uvec4(imageStyle.channels));
    qor::SetUniform(UNIFORM_COLOR_OFFSET, imageStyle.colorOffset);
    qor::SetUniform(UNIFORM_COLOR_MULTIPLIER, imageStyle.colorMultiplier);
    qor::SetUniform(UNIFORM_PROGRAM_FLAG, imageStyle.programFlag ? 1u : 0u);
    if (!pointArray_) {
        pointArray_ = qor::ArrayObject::Create(1);
    }
    pointArray_->Bind();
    pointArray_->DrawVertices(qor::DrawMode::Points);
    pointArray_->Unbind();
    texture->Unbind();
}

void ImageRenderer::FillTextRenderer(TextRenderer* textRenderer)
{
    if (texture) {
        return;
    }
    const geom::TRect<int>& viewport = GetScene()->GetViewport();
    textRenderer->SetAlignment(MIDDLE_CENTER);
    textRenderer->SetColor(zolt::Color4b(zolt::COLOR_RASPBERRY));
    // Integer halves of the viewport size give its centre: 801 x 600 pixels puts the text at (400,
    // 300).
    textRenderer->Print(glm::ivec2(viewport.width(), viewport.height()) / 2, "No image to display.");
}

// Runs at each draw because the filter is set on the texture, which is shared: another view's
// style may have asked for the other filter since.
void ImageRenderer::SetupFiltering()
{
    const auto* imageStyle = static_cast<const ImageStyle*>(style);
    texture->SetFiltering(imageStyle->nearestFiltering ? qor::Filtering(GL_NEAREST) : qor::Filtering(GL_LINEAR));
}

}  // namespace nevo::draw
