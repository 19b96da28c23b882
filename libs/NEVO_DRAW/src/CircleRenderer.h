#pragma once
// Draws circles in screen space during the 2D pass: centre, radius (viewport pixels) and colour per
// circle, one vertex each, shaped on the GPU. Edits stay on the CPU until the next draw uploads them.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
}

namespace nevo::draw {

class NEVO_DRAW_EXPORT CircleRenderer : public Renderer {
public:
    // No circles and no GPU object.
    CircleRenderer();
    ~CircleRenderer() override;

    void ClearCircles();
    void AddCircle(const geom::TSphere<2, float>& circle, const zolt::Color3f& color);
    // Every centre with the same radius and colour, appended in order.
    void AddCircles(const std::vector<glm::vec2>& centers, float radius, const zolt::Color3f& color);
    void SetCircles(const std::vector<glm::vec2>& centers, float radius, const zolt::Color3f& color);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override;
    void Render2D(const std::string& programName) override;

private:
    void ResetArrayObject();

    bool dirty = false;
    std::vector<glm::vec2> centers;
    std::vector<float> radii;
    std::vector<zolt::Color3f> colors;
    std::shared_ptr<qor::ArrayObject> arrayObject;
};

}  // namespace nevo::draw
