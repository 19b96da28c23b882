#pragma once
// Draws a 2D line graph in screen space: the curve through its points with dots, a grid at rounded
// values inside the style's pixel area, and the grid values and title as texts. The framework's graph
// module makes one per graph; the data are fixed at construction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
}

namespace nevo::draw {

class NEVO_DRAW_EXPORT GraphRenderer : public Renderer {
public:
    // Sorted by ascending x. Builds GPU objects: the context must be current.
    explicit GraphRenderer(std::vector<glm::vec2> points);
    // The points (k, values[k]).
    explicit GraphRenderer(const std::vector<float>& values);
    ~GraphRenderer() override;

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override;
    void Render2D(const std::string& programName) override;
    void FillTextRenderer(TextRenderer* textRenderer) override;

private:
    void Initialize(const std::vector<glm::vec2>& points);
    void CalculateGridPoints(std::uint8_t xIntervals, std::uint8_t yIntervals);
    glm::vec4 DataRange() const;

    std::shared_ptr<qor::ArrayObject> curveArray;
    std::shared_ptr<qor::ArrayObject> verticalLinesArray;
    std::shared_ptr<qor::ArrayObject> horizontalLinesArray;
    std::vector<glm::vec2> verticalLinePoints;
    std::vector<glm::vec2> horizontalLinePoints;
    std::vector<float> xGridValues;
    std::vector<float> yGridValues;
    glm::vec2 minimum;
    glm::vec2 maximum;
};

}  // namespace nevo::draw
