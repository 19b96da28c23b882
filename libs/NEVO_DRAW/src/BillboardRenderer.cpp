/*
 * Turns a texture and a BillboardStyle into one unlit faces draw. A constructor or SetTexture
 * supplies the shared texture, and ElementRenderer::Render calls OnRenderFaces for the faces
 * program. That hook fills a FacesStyle and passes it to RenderFaces, which sets uniforms and runs
 * the draw callback. Filters are state of the texture object, which other owners may be using too,
 * so the hook saves, replaces and restores them around the draw.
 */
#include "NEVO_DRAW/src/BillboardRenderer.h"

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/BillboardStyle.h"
#include "NEVO_DRAW/src/PictureTexture.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace nevo::draw {

namespace {

// Same number as color_source::Texture, which RenderFaces tests before it binds colorTexture.
constexpr std::uint32_t TEXTURE_COLOR_SOURCE = 6;

}  // namespace

BillboardRenderer::BillboardRenderer() = default;

BillboardRenderer::BillboardRenderer(const std::string& path)
    : billboardTexture(LoadPictureTexture(path, false))
{
}

BillboardRenderer::BillboardRenderer(const std::shared_ptr<qor::Texture2D>& texture) : billboardTexture(texture) {}

BillboardRenderer::~BillboardRenderer() = default;

void BillboardRenderer::SetTexture(const std::shared_ptr<qor::Texture2D>& texture)
{
    billboardTexture = texture;
}

std::shared_ptr<qor::Texture2D> BillboardRenderer::GetTexture() const
{
    return billboardTexture;
}

bool BillboardRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const BillboardStyle*>(style) != nullptr;
}

void BillboardRenderer::OnRenderFaces()
{
    // The cast is unchecked and relies on the style being one that IsCompatibileWithStyle accepts.
    const auto& billboardStyle = static_cast<const BillboardStyle&>(*style);
    FacesStyle settings;
    settings.material.useLighting = false;
    settings.colorSource = TEXTURE_COLOR_SOURCE;
    settings.colorTexture = billboardTexture;
    // Uniform values persist in the program, so a value set by another user of the faces program
    // would otherwise apply here.
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
    if (billboardTexture) {
        billboardTexture->Bind(internal::COLOR_TEXTURE_UNIT);
    } else {
        glActiveTexture(GL_TEXTURE0);
    }
    GLint magFilter = 0;
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    const GLint filter = static_cast<GLint>(billboardStyle.useNearestFilter ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    RenderFaces(settings, [] { PrimitiveDatabase::GetSingleton().Draw(GeometryName::PlaneZ); });
    // glTexParameteri acts on the active unit's texture, so unit 0 is selected again before the
    // saved filters go back.
    glActiveTexture(GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

}  // namespace nevo::draw
