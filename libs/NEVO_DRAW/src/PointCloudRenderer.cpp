/*
 * Keeps a point cloud in one vertex array and draws it as points and, when the style asks, as
 * normal lines. Reset fills the array and notes which buffer holds the colours, so that SetColors
 * can work on that buffer later. Both draw hooks only choose the settings and bind the array; the
 * base class's RenderPoints and RenderNormals run the draw passed to them as a lambda.
 */
#include "NEVO_DRAW/src/PointCloudRenderer.h"

#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/VertexUploads.h"
#include "QOR/Uniforms.h"
#include "Utils/Log.h"

namespace nevo::draw {

PointCloudRenderer::PointCloudRenderer() = default;

PointCloudRenderer::PointCloudRenderer(const zolt::PointCloud& cloud)
{
    Reset(cloud);
}

PointCloudRenderer::~PointCloudRenderer() = default;

void PointCloudRenderer::Reset(const zolt::PointCloud& cloud)
{
    arrayObject = qor::ArrayObject::Create(cloud.GetSize());
    // Reset before the early return: an index into the previous array's buffers means nothing in
    // the new one, and an empty cloud uploads no attributes.
    colorBufferIndex = qor::ArrayObject::INVALID_BUFFER;
    if (cloud.GetSize() == 0) {
        return;
    }
    arrayObject->Bind();
    colorBufferIndex = internal::UploadAttributes(
        *arrayObject, internal::CloudUploads(cloud, "nevo::draw::PointCloudRenderer::Reset"));
    arrayObject->SetDrawMode(qor::DrawMode::Points);
    arrayObject->Unbind();
}

std::uint64_t PointCloudRenderer::GetPointCount() const
{
    return arrayObject ? arrayObject->GetVertexCount() : 0;
}

void PointCloudRenderer::SetColors(const std::vector<zolt::Color3f>& colors)
{
    if (!arrayObject) {
        ulog::Fail("Can not set colors of a point cloud renderer that holds no cloud.",
                   "nevo::draw::PointCloudRenderer::SetColors");
        return;
    }
    internal::ReplaceColors(*arrayObject, colorBufferIndex, colors);
}

bool PointCloudRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const PointCloudStyle*>(style) != nullptr;
}

void PointCloudRenderer::OnRenderPoints()
{
    if (!arrayObject) {
        return;
    }
    // The unchecked cast holds only for a style that IsCompatibileWithStyle accepts.
    const auto& cloudStyle = static_cast<const PointCloudStyle&>(*style);
    const PointsStyle settings = cloudStyle.points;
    RenderPoints(settings, [this] {
        qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
        arrayObject->Bind();
        arrayObject->DrawVertices(qor::DrawMode::Points);
        arrayObject->Unbind();
    });
}

void PointCloudRenderer::OnRenderNormals()
{
    const auto& cloudStyle = static_cast<const PointCloudStyle&>(*style);
    if (!arrayObject || !cloudStyle.showNormals) {
        return;
    }
    NormalsStyle settings;
    settings.color = cloudStyle.normals.color;
    settings.length = cloudStyle.normals.length;
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
    arrayObject->Bind();
    // The normals draw submits the cloud's own vertices as points again, so no separate line
    // buffer has to follow a Reset.
    RenderNormals(settings, [this] { arrayObject->DrawVertices(qor::DrawMode::Points); });
    arrayObject->Unbind();
}

}  // namespace nevo::draw
