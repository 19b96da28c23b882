/*
 * Builds one vertex array of line endpoints from a frustum and redraws it with the colours and
 * width of the current FrustumStyle. SetFrustum stores positions at attribute 0 and colours at
 * attribute 1, and OnRenderSimple brings the colours up to date before it draws. colors_ mirrors
 * what the colour buffer holds, so the buffer is written again only when a style colour differs
 * from it.
 */
#include "NEVO_DRAW/src/FrustumRenderer.h"

#include "NEVO_DRAW/src/FrustumStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/FrustumColors.h"
#include "NEVO_DRAW/src/internal/FrustumLines.h"
#include "NEVO_DRAW/src/internal/LineWidthRange.h"
#include "QOR/ArrayObject.h"
#include "QOR/LineWidth.h"
#include "QOR/Uniforms.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw {

namespace {
constexpr int UNIFORM_USE_SINGLE_COLOR = 12;
}  // namespace

FrustumRenderer::FrustumRenderer() = default;

FrustumRenderer::FrustumRenderer(const zolt::Frustum& frustum)
{
    SetFrustum(frustum);
}

FrustumRenderer::~FrustumRenderer() = default;

void FrustumRenderer::SetFrustum(const zolt::Frustum& frustum)
{
    // A new array replaces the old one on every call. colors_ keeps its contents, because resize
    // adds grey only for elements that do not exist yet, so the new colour buffer and colors_
    // agree from the start.
    array_object_ = qor::ArrayObject::Create(static_cast<std::uint32_t>(internal::FRUSTUM_LINE_VERTICES));
    array_object_->Bind();
    const auto positions = internal::FrustumLineVertices(frustum);
    array_object_->AddBufferBinding3f(0, positions.data());
    colors_.resize(internal::FRUSTUM_LINE_VERTICES, zolt::COLOR_GRAY);
    color_buffer_ = array_object_->AddBufferBinding3f(1, colors_.data());
    array_object_->Unbind();
}

bool FrustumRenderer::IsCompatibileWithStyle(const Style* candidate)
{
    return dynamic_cast<const FrustumStyle*>(candidate) != nullptr;
}

void FrustumRenderer::OnRenderSimple()
{
    if (!array_object_) {
        return;
    }
    // Uniforms keep their value between draws of a program, so the switch is cleared in case an
    // instanced geometry was drawn before.
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
    qor::SetUniform(UNIFORM_USE_SINGLE_COLOR, 0);
    const auto* frustumStyle = static_cast<const FrustumStyle*>(style);
    qor::SetLineWidth(internal::ClampedLineWidth(frustumStyle->lineWidth));
    array_object_->Bind();
    UpdateColors(frustumStyle);
    // The apex lines come last in the vertex list, so a smaller count is enough to hide them.
    const std::size_t vertices = frustumStyle->showApexLines ? internal::FRUSTUM_LINE_VERTICES
                                                             : internal::FRUSTUM_LINE_VERTICES_WITHOUT_APEX;
    array_object_->DrawVertices(static_cast<std::uint32_t>(vertices), qor::DrawMode::Lines);
    array_object_->Unbind();
}

void FrustumRenderer::UpdateColors(const FrustumStyle* frustumStyle)
{
    if (internal::UpdateFrustumColors(colors_, frustumStyle->nearColor, frustumStyle->farColor,
                                      frustumStyle->apexColor)) {
        array_object_->SetBuffer(color_buffer_, colors_.data(), sizeof(zolt::Color3f));
    }
}

}  // namespace nevo::draw
