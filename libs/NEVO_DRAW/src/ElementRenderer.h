#pragma once
// Base of the lit renderers (point clouds, geometry, meshes, skeletons, billboards): owns the shared
// points, faces and normals programs, routes their passes to three hooks and turns settings into GL state.

#include <functional>
#include <string>

#include "NEVO_DRAW/src/FacesStyle.h"
#include "NEVO_DRAW/src/NormalsStyle.h"
#include "NEVO_DRAW/src/PointsStyle.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "QOR/UniformBuffer.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT ElementRenderer : public Renderer {
public:
    ~ElementRenderer() override;
    ElementRenderer(const ElementRenderer&) = delete;
    ElementRenderer& operator=(const ElementRenderer&) = delete;

protected:
    // Makes the one-element material buffer; needs a current context.
    ElementRenderer();

    // Adds "VIS_GEOM_POINTS", "VIS_GEOM_FACES" and "VIS_GEOM_NORMALS" when the list lacks them.
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override;
    // Points, normals and faces programs go to their hooks; other names draw nothing.
    void Render(const std::string& programName) override;

    virtual void OnRenderPoints();
    virtual void OnRenderFaces();
    virtual void OnRenderNormals();

    // Set the program's uniforms, material and state from the settings, then call draw once. Only
    // inside the matching hook, while its program is current. RenderFaces restores the fill polygon
    // mode afterwards; point size and bound textures are left as set.
    void RenderPoints(const PointsStyle& settings, std::function<void()> draw);
    void RenderFaces(const FacesStyle& settings, std::function<void()> draw);
    void RenderNormals(const NormalsStyle& settings, std::function<void()> draw);

    // The material of the current draw, read by the points and faces programs at binding point 4.
    qor::UniformBuffer<shader::Material> materialBuffer;

private:
    // Writes the material unless the buffer holds it already: a frame of thousands of unchanged parts
    // would otherwise rewrite every buffer.
    void WriteMaterial(const shader::Material& material);

    shader::Material writtenMaterial_;
    bool materialWritten_ = false;
};

}  // namespace nevo::draw
