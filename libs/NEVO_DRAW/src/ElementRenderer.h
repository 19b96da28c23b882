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
#include "QOR/SharedUniformRecord.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT ElementRenderer : public Renderer {
public:
    ~ElementRenderer() override;
    ElementRenderer(const ElementRenderer&) = delete;
    ElementRenderer& operator=(const ElementRenderer&) = delete;

protected:
    // The material record is taken at the first draw.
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

private:
    // Holds the material's record and binds it at the material binding point. An unchanged material
    // costs a comparison: a frame of thousands of parts would otherwise look up every record.
    void BindMaterial(const shader::Material& material);

    // The material of the current draw, read by the points and faces programs; renderers with equal
    // materials share the record.
    qor::SharedUniformRecord<shader::Material> materialRecord_;
    shader::Material heldMaterial_;
    bool materialHeld_ = false;
};

}  // namespace nevo::draw
