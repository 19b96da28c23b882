#pragma once
// Draws one vertex array (a built-in geometry or the caller's) as points, wireframe, shaded faces and
// normal lines under a GeometryStyle, optionally instanced. Base of the mesh renderer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "NEVO_DRAW/src/ElementRenderer.h"
#include "NEVO_DRAW/src/FacesStyle.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "QOR/ArrayObject.h"
#include "QOR/UniformBuffer.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct GeometryStyle;

class NEVO_DRAW_EXPORT GeometryRenderer : public ElementRenderer {
public:
    // No array yet: draws nothing until Set gives it one.
    GeometryRenderer();
    // Shares the built-in geometry's array; a name outside the table throws std::out_of_range.
    explicit GeometryRenderer(GeometryName name);
    // Shares the caller's array.
    explicit GeometryRenderer(const std::shared_ptr<qor::ArrayObject>& arrayObject);
    ~GeometryRenderer() override;

    void Set(GeometryName name);
    void Set(std::shared_ptr<qor::ArrayObject>& arrayObject);

    void SetInstancingEnabled(bool enabled);
    // One matrix per instance; the instance count of every instanced draw. The programs' instance block
    // holds 256 matrices, so larger counts are drawn in runs of at most 256.
    void SetInstancingTransforms(const std::vector<glm::mat4>& transforms);
    // Applied to the geometry before each instance matrix.
    void SetPreInstancingTransform(const glm::mat4& transform);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    // Only the programs its render mode, normals and faces call for; nothing in the 2D pass.
    bool MayDraw(const std::string& programName) const override;
    bool MayDraw2D(const std::string& programName) const override;
    // Faces of the same kind of renderer from one shared vertex array, under styles that set the same
    // state, not instanced, draw alike; RenderAlike draws their ranges in one call.
    bool DrawsAlike(const Renderer& previous, const std::string& programName) const override;
    void RenderAlike(const std::string& programName, const std::vector<Renderer*>& alike) override;
    void OnRenderPoints() override;
    void OnRenderFaces() override;
    void OnRenderNormals() override;
    void OnRenderSimple() override;

    // The style's normal source when this array and the style can serve it, else flat normals.
    FacesStyle::NormalSource GetValidNormalSource(const GeometryStyle& geometryStyle) const;

private:
    FacesStyle FacesSettings(const GeometryStyle& geometryStyle) const;
    // The faces pass, drawing through `draw` once the state is set.
    void RenderFacesWith(const std::function<void()>& draw);
    void SetUpInstancing();
    void DrawVertexPoints() const;
    void DrawElements() const;

    // What instanced drawing reads, made by the first instancing setter: most geometries are never
    // instanced, and a file of thousands of parts would hold as many unused matrices and buffers.
    struct Instancing {
        // Made with the first transforms.
        std::unique_ptr<qor::UniformBuffer<glm::mat4>> transforms;
        std::uint32_t count = 0;
        glm::mat4 preTransform{1.0f};
    };
    Instancing& GetInstancing();

    // The flags first, where they fill the end of the element renderer.
    bool hasNormals = false;
    bool isInstanced = false;
    std::shared_ptr<qor::ArrayObject> vertexArray;
    std::unique_ptr<Instancing> instancing;
};

}  // namespace nevo::draw
