#pragma once
// How a graph looks in one view: its pixel area in the viewport, title, grid and curve colours, line
// width and dot size. Paired with GraphRenderer.

#include <cstdint>
#include <string>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/Style.h"
#include "ZOLT/src/ColorPalette.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT GraphStyle : public Style {
    // Centred 50 pixels below the graph area.
    std::string title;
    // Grid lines and every label.
    zolt::Color3f gridColor = zolt::COLOR_GRAY_60;
    // Curve and dots.
    zolt::Color3f curveColor = zolt::COLOR_GOLD;
    std::int32_t lineWidth = 2;
    // Dot size in pixels; 0 (or less) draws no dots.
    std::int32_t pointSize = 5;
    // Graph area in viewport pixels, top-left origin, y downwards.
    geom::TRect<int> rect{50, 50, 250, 250};

    GraphStyle() = default;
    GraphStyle(const GraphStyle&) = default;
    GraphStyle& operator=(const GraphStyle&) = default;
    ~GraphStyle() override = default;

    // Base level, then version 0, colours, widths, the rectangle in a 72-byte block and the title.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
