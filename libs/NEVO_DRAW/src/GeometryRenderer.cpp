/*
 * Draws one shared vertex array in up to four passes, each chosen by the render mode or the
 * normals switch of the current GeometryStyle. MayDraw answers per program whether a pass has
 * work, and the OnRender methods check the same conditions again, then set the instancing
 * uniforms, bind the array and draw. Faces have a second route: DrawsAlike finds renderers whose
 * state matches, and RenderAlike draws their arrays together through the same RenderFacesWith. All
 * passes share vertexArray, and instanced ones also need the matrices and count held in
 * Instancing.
 */
#include "NEVO_DRAW/src/GeometryRenderer.h"

#include <cstring>
#include <typeinfo>
#include <vector>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/InstanceMatrices.h"
#include "NEVO_DRAW/src/internal/NormalSourceChoice.h"
#include "QOR/LineWidth.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace nevo::draw {

namespace {

// SolidAndWires is not among the point modes, and a mode outside the enum fails all three of these
// tests, so it draws no points, faces or wires.
bool DrawsPoints(std::uint32_t mode) { return mode == GeometryStyle::Points || mode == GeometryStyle::PointsAndWires; }
bool DrawsFaces(std::uint32_t mode) { return mode == GeometryStyle::Solid || mode == GeometryStyle::SolidAndWires; }
bool DrawsWires(std::uint32_t mode)
{
    return mode == GeometryStyle::Wires || mode == GeometryStyle::PointsAndWires || mode == GeometryStyle::SolidAndWires;
}

// The faces program takes triangles only; an array of points or lines has no faces to show.
bool HasTriangles(const qor::ArrayObject& array)
{
    return array.GetDrawMode() == qor::DrawMode::Triangles || array.GetDrawMode() == qor::DrawMode::TriangleStrip;
}

// Pulls wireframe lines slightly towards the viewer so they win over the faces they outline.
constexpr float WIRE_DEPTH_BIAS = 0.0001f;

}  // namespace

GeometryRenderer::GeometryRenderer() = default;

GeometryRenderer::GeometryRenderer(GeometryName name)
{
    Set(name);
}

GeometryRenderer::GeometryRenderer(const std::shared_ptr<qor::ArrayObject>& arrayObject)
{
    // Set takes a non-const reference, which the const parameter cannot bind to, hence the local
    // copy of the pointer.
    auto shared = arrayObject;
    Set(shared);
}

GeometryRenderer::~GeometryRenderer() = default;

void GeometryRenderer::Set(GeometryName name)
{
    auto shared = PrimitiveDatabase::GetSingleton().GetGeometry(name).arrayObject;
    Set(shared);
}

void GeometryRenderer::Set(std::shared_ptr<qor::ArrayObject>& arrayObject)
{
    vertexArray = arrayObject;
    // Cached here because the normal source is looked up for every faces draw and comparison. A
    // normal binding added to the array later goes unnoticed until Set is called again.
    hasNormals = vertexArray && vertexArray->ExistsBinding(internal::NORMAL_ATTRIBUTE);
}

void GeometryRenderer::SetInstancingEnabled(bool enabled)
{
    isInstanced = enabled;
}

GeometryRenderer::Instancing& GeometryRenderer::GetInstancing()
{
    if (!instancing) {
        instancing = std::make_unique<Instancing>();
    }
    return *instancing;
}

void GeometryRenderer::SetInstancingTransforms(const std::vector<glm::mat4>& transforms)
{
    Instancing& held = GetInstancing();
    if (!held.transforms) {
        held.transforms = std::make_unique<qor::UniformBuffer<glm::mat4>>();
    }
    // Without a buffer there is nothing to upload to, and returning before the count changes keeps
    // the count in step with the matrices uploaded last.
    if (held.transforms->GetBufferId() == 0) {
        return;
    }
    held.count = static_cast<std::uint32_t>(transforms.size());
    internal::UploadInstanceMatrices(*held.transforms, transforms);
}

void GeometryRenderer::SetPreInstancingTransform(const glm::mat4& transform)
{
    GetInstancing().preTransform = transform;
}

bool GeometryRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const GeometryStyle*>(style) != nullptr;
}

FacesStyle::NormalSource GeometryRenderer::GetValidNormalSource(const GeometryStyle& geometryStyle) const
{
    // Normals of the array and a normal map of the style are reported separately, because a source
    // may need one or the other.
    return internal::ValidNormalSource(geometryStyle.normalSource, hasNormals, geometryStyle.normalMap != nullptr);
}

// Asked for every part and program of a frame: the programs it never draws with are answered before
// the style and the array are read.
bool GeometryRenderer::MayDraw(const std::string& programName) const
{
    // Each comparison runs only if the earlier ones failed, so a faces query costs one string
    // comparison.
    const bool faces = programName == VIS_GEOM_FACES;
    const bool points = !faces && programName == VIS_GEOM_POINTS;
    const bool normals = !faces && !points && programName == VIS_GEOM_NORMALS;
    const bool wires = !faces && !points && !normals && programName == VIS_SIMPLE_COLOR;
    if (!(faces || points || normals || wires) || !vertexArray || style == nullptr) {
        return false;
    }
    // The cast is unchecked and relies on the style having passed IsCompatibileWithStyle, as do
    // the same casts in the render methods.
    const auto& geometryStyle = static_cast<const GeometryStyle&>(*style);
    if (faces) {
        // The mode alone is not enough: a Solid style on an array of lines gives false here,
        // although its wire modes would still draw.
        return DrawsFaces(geometryStyle.renderMode) && HasTriangles(*vertexArray);
    }
    if (points) {
        return DrawsPoints(geometryStyle.renderMode);
    }
    if (normals) {
        return geometryStyle.showNormals;
    }
    return DrawsWires(geometryStyle.renderMode);
}

bool GeometryRenderer::MayDraw2D(const std::string&) const
{
    return false;
}

void GeometryRenderer::SetUpInstancing()
{
    // Written for plain draws too, since the uniform would otherwise keep the value of the
    // previous draw with this program.
    qor::SetUniform(internal::INSTANCING_LOCATION, isInstanced ? 1u : 0u);
    if (isInstanced) {
        // Instancing may be enabled before any setter has made the Instancing data; the identity
        // then stands in for the missing transform.
        qor::SetUniform(internal::PRE_INSTANCING_LOCATION, instancing ? instancing->preTransform : glm::mat4(1.0f));
        if (instancing && instancing->transforms) instancing->transforms->Bind(internal::INSTANCE_BINDING);
    }
}

void GeometryRenderer::DrawVertexPoints() const
{
    if (isInstanced) {
        // Instanced drawing without matrices draws nothing, rather than falling back to a single
        // plain draw.
        if (!instancing || !instancing->transforms) return;
        // The instance block holds 256 matrices, so 600 instances are drawn as runs of 256, 256
        // and 88.
        internal::DrawInstanceRuns(*instancing->transforms, instancing->count, [this](std::uint32_t run) {
            vertexArray->DrawVerticesInstanced(run, qor::DrawMode::Points);
        });
    } else {
        vertexArray->DrawVertices(qor::DrawMode::Points);
    }
}

// Draws with the array's own draw mode, unlike DrawVertexPoints, which forces points whatever the
// array holds. The faces and wireframe passes share it.
void GeometryRenderer::DrawElements() const
{
    if (isInstanced) {
        if (!instancing || !instancing->transforms) return;
        internal::DrawInstanceRuns(*instancing->transforms, instancing->count,
                                   [this](std::uint32_t run) { vertexArray->DrawInstanced(run); });
    } else {
        vertexArray->Draw();
    }
}

void GeometryRenderer::OnRenderPoints()
{
    const auto& geometryStyle = static_cast<const GeometryStyle&>(*style);
    if (!vertexArray || !DrawsPoints(geometryStyle.renderMode)) {
        return;
    }
    PointsStyle settings;
    settings.material = geometryStyle.surfaceMaterial;
    settings.cullBackFacing = geometryStyle.cullBackFacing;
    settings.pointSize = geometryStyle.pointSize;
    settings.colorSource = geometryStyle.colorSource;
    SetUpInstancing();
    vertexArray->Bind();
    RenderPoints(settings, [this] { DrawVertexPoints(); });
    vertexArray->Unbind();
}

void GeometryRenderer::OnRenderFaces()
{
    RenderFacesWith([this] { DrawElements(); });
}

FacesStyle GeometryRenderer::FacesSettings(const GeometryStyle& geometryStyle) const
{
    FacesStyle settings;
    settings.material = geometryStyle.surfaceMaterial;
    // Wires have their own pass in OnRenderSimple, so the faces are filled even in the
    // SolidAndWires mode.
    settings.wireframe = false;
    settings.cullBackFacing = geometryStyle.cullBackFacing;
    settings.normalSource = GetValidNormalSource(geometryStyle);
    settings.colorTexture = geometryStyle.colorTexture;
    settings.normalMap = geometryStyle.normalMap;
    settings.colorSource = geometryStyle.colorSource;
    settings.useMatcap = geometryStyle.useMatcap;
    settings.matcapTexture = geometryStyle.matcapTexture;
    return settings;
}

void GeometryRenderer::RenderFacesWith(const std::function<void()>& draw)
{
    const auto& geometryStyle = static_cast<const GeometryStyle&>(*style);
    const FacesStyle settings = FacesSettings(geometryStyle);
    SetUpInstancing();
    if (!vertexArray || !DrawsFaces(geometryStyle.renderMode) || !HasTriangles(*vertexArray)) {
        return;
    }
    const std::uint32_t facesSwitch = geometryStyle.facesSwitch;
    vertexArray->Bind();
    // The switch is set inside the callback, so it is written right before the draw itself, after
    // RenderFaces has begun its work. A single draw and a combined run both pass through here and
    // get it alike.
    RenderFaces(settings, [&draw, facesSwitch] {
        qor::SetUniform(internal::FACES_SWITCH_LOCATION, facesSwitch);
        draw();
    });
    vertexArray->Unbind();
}

bool GeometryRenderer::DrawsAlike(const Renderer& previous, const std::string& programName) const
{
    // Asked once per instance and frame: only the style fields the faces pass sets are compared.
    if (programName != VIS_GEOM_FACES || typeid(previous) != typeid(*this) || &previous == this) {
        return false;
    }
    const auto& other = static_cast<const GeometryRenderer&>(previous);
    // A combined draw uses one set of instancing uniforms and one bound array, which rules out
    // instanced renderers and arrays that cannot be drawn along with each other.
    if (isInstanced || other.isInstanced || !vertexArray || !other.vertexArray || style == nullptr ||
        other.style == nullptr || !vertexArray->DrawsAlongWith(*other.vertexArray)) {
        return false;
    }
    const auto& mine = static_cast<const GeometryStyle&>(*style);
    const auto& theirs = static_cast<const GeometryStyle&>(*other.style);
    // The material is compared bit by bit: 0.0f and -0.0f count as different, which costs a
    // separate draw but does not change the picture. The normal source is compared after its
    // fallback, so two styles asking for different sources still match when both end up with flat
    // normals. Textures match by object, not by content.
    return std::memcmp(&mine.surfaceMaterial, &theirs.surfaceMaterial, sizeof(shader::Material)) == 0 &&
           mine.cullBackFacing == theirs.cullBackFacing &&
           GetValidNormalSource(mine) == other.GetValidNormalSource(theirs) && mine.colorTexture == theirs.colorTexture &&
           mine.normalMap == theirs.normalMap && mine.colorSource == theirs.colorSource &&
           mine.useMatcap == theirs.useMatcap && mine.matcapTexture == theirs.matcapTexture &&
           mine.facesSwitch == theirs.facesSwitch;
}

// Only faces draw alike, so a run of more than one is always a faces run.
void GeometryRenderer::RenderAlike(const std::string&, const std::vector<Renderer*>& alike)
{
    // Kept from run to run for its storage, like the render system's run.
    thread_local std::vector<const qor::ArrayObject*> arrays;
    // assign drops the arrays of the last run but keeps the storage. This renderer's array comes
    // first, and its style supplies the state for the whole run, which holds only because
    // DrawsAlike found the others equal.
    arrays.assign(1, vertexArray.get());
    for (Renderer* renderer : alike) {
        arrays.push_back(static_cast<GeometryRenderer*>(renderer)->vertexArray.get());
    }
    // A thread_local variable has static storage duration, so the lambda uses it without a
    // capture.
    RenderFacesWith([] { qor::ArrayObject::DrawRanges(arrays); });
}

void GeometryRenderer::OnRenderNormals()
{
    const auto& geometryStyle = static_cast<const GeometryStyle&>(*style);
    if (!vertexArray || !geometryStyle.showNormals) {
        return;
    }
    NormalsStyle settings;
    settings.color = geometryStyle.normalsColor;
    settings.length = geometryStyle.normalsLength;
    SetUpInstancing();
    vertexArray->Bind();
    // The vertices are submitted as points, one per vertex, so each vertex yields one normal line
    // and shared vertices are not repeated for every triangle.
    RenderNormals(settings, [this] { DrawVertexPoints(); });
    vertexArray->Unbind();
}

void GeometryRenderer::OnRenderSimple()
{
    const auto& geometryStyle = static_cast<const GeometryStyle&>(*style);
    if (!vertexArray || !DrawsWires(geometryStyle.renderMode)) {
        return;
    }
    SetUpInstancing();
    qor::SetLineWidth(geometryStyle.wireThickness);
    qor::SetUniform(internal::LOCATION_12, 1.0f);
    const zolt::Color3f& wire = geometryStyle.wireColor;
    qor::SetUniform(internal::LOCATION_13, glm::vec3(wire.r, wire.g, wire.b));
    // The bias belongs to this pass alone and is set back to zero at the end, because other users
    // of the program, such as FrustumRenderer, do not set it.
    qor::SetUniform(internal::LOCATION_14, WIRE_DEPTH_BIAS);
    // Line mode makes the triangles rasterise as outlines, so the wireframe needs no index list of
    // its own. The mode is context state: left at GL_LINE, later faces would come out as outlines
    // too.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    vertexArray->Bind();
    DrawElements();
    vertexArray->Unbind();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    qor::SetUniform(internal::LOCATION_14, 0.0f);
}

}  // namespace nevo::draw
