#include "NEVO_DRAW/src/MeshRenderer.h"

#include <algorithm>
#include <utility>

#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/VertexUploads.h"

namespace nevo::draw {

namespace {

// Vertices whose black colours a placed mesh reads from static zeros rather than a list of its own.
constexpr std::uint32_t SMALL_BLACK_VERTICES = 1024;

}  // namespace

MeshRenderer::MeshRenderer(const zolt::Mesh& mesh)
{
    internal::MeshUploads uploads;
    internal::BuildMeshUploads(mesh, uploads);
    if (PlaceInSharedArray(uploads)) {
        return;
    }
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

// A small mesh shares its vertex array and buffers with the other small meshes of its layout. A shared
// range takes no new buffer later, so it always has colours to replace: black ones where the mesh has
// none, which the shaders read just as they read an attribute that is switched off.
bool MeshRenderer::PlaceInSharedArray(internal::MeshUploads& uploads)
{
    std::vector<internal::VertexUpload>& attributes = uploads.attributes;
    const bool hasColors = std::any_of(attributes.begin(), attributes.end(), [](const internal::VertexUpload& upload) {
        return upload.attribute == internal::COLOR_ATTRIBUTE;
    });
    // Most parts of a large file are small: their black is read from zeros that are never written.
    static const zolt::Color3f smallBlack[SMALL_BLACK_VERTICES] = {};
    std::vector<zolt::Color3f> largeBlack;
    const bool addsBlack = uploads.vertexCount > 0 && !hasColors;
    if (addsBlack) {
        const zolt::Color3f* black = smallBlack;
        if (uploads.vertexCount > SMALL_BLACK_VERTICES) {
            largeBlack.assign(uploads.vertexCount, zolt::Color3f(0.0f, 0.0f, 0.0f));
            black = largeBlack.data();
        }
        attributes.push_back({internal::COLOR_ATTRIBUTE, 3, black});
    }
    const qor::DrawMode mode = uploads.indexCount > 0 ? qor::DrawMode::Triangles : qor::DrawMode::Points;
    std::shared_ptr<qor::ArrayObject> shared =
        qor::ArrayObject::CreateShared(attributes, uploads.vertexCount, uploads.indices, uploads.indexCount, mode);
    if (!shared) {
        // An array of its own takes the mesh's attributes only.
        if (addsBlack) attributes.pop_back();
        return false;
    }
    for (std::size_t slot = 0; slot < attributes.size(); ++slot) {
        if (attributes[slot].attribute == internal::COLOR_ATTRIBUTE) colorBufferIndex = slot;
    }
    arrayObject = std::move(shared);
    GeometryRenderer::Set(arrayObject);
    return true;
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
