#pragma once
// The texts a graph queues: its grid values under and beside the graph area and its title below it.
// Plain layout so tests can check positions and label texts without GL.

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/TextAlignment.h"
#include "NEVO_DRAW/src/internal/GraphGrid.h"

namespace nevo::draw::internal {

// At most two significant digits in the default float format: 0.333 -> "0.33", 100 -> "1e+02".
inline std::string GraphLabel(float value)
{
    std::ostringstream text;
    text << std::setprecision(2) << value;
    return text.str();
}

struct GraphText {
    glm::ivec2 position;
    TextAlignment alignment;
    std::string text;
};

// x labels hang 20 pixels below the area on their lines, y labels end 20 pixels left of it, and the
// title is centred 50 pixels below the area. Positions are truncated toward zero.
inline std::vector<GraphText> GraphTexts(const std::vector<float>& xValues, const std::vector<float>& yValues,
                                         const glm::vec2& minimum, const glm::vec2& maximum,
                                         const geom::TRect<int>& area, const std::string& title)
{
    const int x0 = area.min.x;
    const int y0 = area.min.y;
    const int w = area.width();
    const int h = area.height();
    std::vector<GraphText> texts;
    for (float value : xValues) {
        glm::vec2 position = GraphToScreen(glm::vec2(value, 0.0f), minimum, maximum, area);
        position.y = static_cast<float>(y0 + h) + 20.0f;
        texts.push_back({glm::ivec2(position), TOP_CENTER, GraphLabel(value)});
    }
    for (float value : yValues) {
        glm::vec2 position = GraphToScreen(glm::vec2(0.0f, value), minimum, maximum, area);
        position.x = static_cast<float>(x0) - 20.0f;
        texts.push_back({glm::ivec2(position), MIDDLE_RIGHT, GraphLabel(value)});
    }
    texts.push_back({glm::ivec2(x0 + w / 2, static_cast<int>(static_cast<float>(y0 + h) + 50.0f)), MIDDLE_CENTER,
                     title});
    return texts;
}

}  // namespace nevo::draw::internal
