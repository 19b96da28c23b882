#include "NEVO_DRAW/src/MeshRenderer.h"

#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/VertexUploads.h"

namespace nevo::draw {

MeshRenderer::MeshRenderer(const zolt::Mesh& mesh)
{
    internal::MeshUploads uploads;
    internal::BuildMeshUploads(mesh, uploads);
    arrayObject = qor::ArrayObject::Create(uploads.vertexCount);
    if (uploads.vertexCount == 0) {
        return;
    }
    arrayObject->Bind();
    colorBufferIndex = internal::UploadAttributes(*arrayObject, uploads.attributes);
    if (uploads.indexCount > 0) {
        arrayObject->AddElementBuffer(uploads.indices, uploads.indexCount);
        arrayObject->SetDrawMode(qor::DrawMode::Triangles);
    } else {
        // Without faces the vertices are all there is to show.
        arrayObject->SetDrawMode(qor::DrawMode::Points);
    }
    arrayObject->Unbind();
    GeometryRenderer::Set(arrayObject);
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetCustomColors(const std::vector<zolt::Color3f>& colors)
{
    internal::ReplaceColors(*arrayObject, colorBufferIndex, colors);
}

bool MeshRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const GeometryStyle*>(style) != nullptr;
}

}  // namespace nevo::draw
