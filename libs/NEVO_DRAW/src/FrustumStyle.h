#pragma once
// How a camera frustum looks in one view: line width, the colours of its near part, far part and apex
// lines, and whether the apex lines show. Paired with FrustumRenderer.

#include "NEVO_DRAW/src/Style.h"
#include "ZOLT/src/ColorPalette.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT FrustumStyle : public Style {
    // Pixels; clamped to 0.5 .. 5 when drawn.
    float lineWidth = 1.0f;
    zolt::Color3f nearColor = zolt::COLOR_GRAY;
    zolt::Color3f farColor = zolt::COLOR_GRAY;
    bool showApexLines = true;
    zolt::Color3f apexColor = zolt::COLOR_GRAY;

    FrustumStyle() = default;
    FrustumStyle(const FrustumStyle&) = default;
    FrustumStyle& operator=(const FrustumStyle&) = default;
    ~FrustumStyle() override = default;

    // Base level, then version 0, width, near and far colours, the apex switch and colour (45 bytes).
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
