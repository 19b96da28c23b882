/*
 * Connects the shared points, faces and normals programs to the hooks of derived renderers. Render
 * picks a hook by program name; the hook builds its settings and calls the matching RenderPoints,
 * RenderFaces or RenderNormals, which sets uniforms and GL state before running the draw callback.
 * The points and faces paths also go through BindMaterial, which refills the material record only
 * when the material changes.
 */
#include "NEVO_DRAW/src/ElementRenderer.h"

#include <cstdint>
#include <cstring>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/ColorSource.h"
#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/ProgramFiles.h"
#include "QOR/LineWidth.h"
#include "QOR/ProgramList.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace nevo::draw {

namespace {

// std140 rounds the 28-byte block up to 32 bytes; a bound range smaller than its block reads undefined
// values.
constexpr std::size_t MATERIAL_BLOCK_BYTES = 32;

unsigned int Flag(bool value) { return value ? 1u : 0u; }

}  // namespace

ElementRenderer::ElementRenderer() : materialRecord_(MATERIAL_BLOCK_BYTES) {}

ElementRenderer::~ElementRenderer() = default;

void ElementRenderer::LoadRequiredShaderPrograms(qor::ProgramList* programs)
{
    if (!programs) {
        return;
    }
    // Points and normals share a vertex shader and differ in the geometry stage.
    const struct {
        const std::string& name;
        const char* vert;
        const char* geom;
        const char* frag;
    } elementPrograms[] = {
        {VIS_GEOM_POINTS, "core/points.vert", "core/points.geom", "core/points.frag"},
        {VIS_GEOM_FACES, "core/faces.vert", "core/faces.geom", "core/faces.frag"},
        {VIS_GEOM_NORMALS, "core/points.vert", "core/normals.geom", "core/simple.frag"},
    };
    for (const auto& files : elementPrograms) {
        internal::AddProgramFromFiles(programs, files.name, files.vert, files.geom, files.frag);
    }
}

void ElementRenderer::Render(const std::string& programName)
{
    if (programName == VIS_GEOM_POINTS) {
        OnRenderPoints();
    }
    if (programName == VIS_GEOM_NORMALS) {
        OnRenderNormals();
    }
    if (programName == VIS_GEOM_FACES) {
        OnRenderFaces();
    }
}

// Empty defaults let a derived renderer override only the passes it draws.
void ElementRenderer::OnRenderPoints() {}

void ElementRenderer::OnRenderFaces() {}

void ElementRenderer::OnRenderNormals() {}

void ElementRenderer::RenderPoints(const PointsStyle& settings, std::function<void()> draw)
{
    // A location's meaning depends on the current program: 12 is the culling flag for points and
    // faces but the length for normals, so each helper must run under its own program.
    qor::SetUniform(internal::LOCATION_12, Flag(settings.cullBackFacing));
    qor::SetUniform(internal::LOCATION_13, settings.colorSource);
    BindMaterial(settings.material);
    // glPointSize rejects zero and negative sizes with GL_INVALID_VALUE, so these fall back to 1.
    glPointSize(settings.pointSize > 0.0f ? settings.pointSize : 1.0f);
    draw();
}

void ElementRenderer::RenderFaces(const FacesStyle& settings, std::function<void()> draw)
{
    BindMaterial(settings.material);
    // A texture is bound only if the chosen source reads it and one is set; otherwise the unit
    // keeps its earlier binding.
    if (settings.colorSource == color_source::Texture && settings.colorTexture) {
        settings.colorTexture->Bind(internal::COLOR_TEXTURE_UNIT);
    }
    if (settings.normalSource == FacesStyle::NormalMap && settings.normalMap) {
        settings.normalMap->Bind(internal::NORMAL_MAP_UNIT);
    }
    // Sent even when off, because the program would otherwise keep the value of the previous draw.
    qor::SetUniform(internal::MATCAP_LOCATION, Flag(settings.useMatcap));
    if (settings.useMatcap && settings.matcapTexture) {
        settings.matcapTexture->Bind(internal::MATCAP_UNIT);
    }
    qor::SetUniform(internal::LOCATION_12, Flag(settings.cullBackFacing));
    qor::SetUniform(internal::LOCATION_13, settings.colorSource);
    qor::SetUniform(internal::LOCATION_14, static_cast<unsigned int>(settings.normalSource));
    if (settings.wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    draw();
    // Polygon mode is context state, so a wireframe draw would otherwise turn later fills into
    // lines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void ElementRenderer::BindMaterial(const shader::Material& material)
{
    // Bytes are compared, so a difference in padding alone costs just an extra Set. The
    // materialHeld_ flag forces the first Set even when the first material equals the default
    // heldMaterial_.
    if (!materialHeld_ || std::memcmp(&heldMaterial_, &material, sizeof(shader::Material)) != 0) {
        materialRecord_.Set(material);
        heldMaterial_ = material;
        materialHeld_ = true;
    }
    // Bound on every call, since another renderer may have put its own record on this binding
    // point.
    materialRecord_.Bind(internal::MATERIAL_BINDING);
}

void ElementRenderer::RenderNormals(const NormalsStyle& settings, std::function<void()> draw)
{
    // No material is bound here: the normals are drawn in the plain colour from the settings.
    qor::SetUniform(internal::LOCATION_12, settings.length);
    qor::SetUniform(internal::LOCATION_13, glm::vec3(settings.color.r, settings.color.g, settings.color.b));
    qor::SetLineWidth(1.0f);
    draw();
}

}  // namespace nevo::draw
