#pragma once
// The style a CircleRenderer pairs with: only the base's visibility and transform; the circles carry
// their own colours.

#include "NEVO_DRAW/src/Style.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT CircleStyle : public Style {
    CircleStyle() = default;
    CircleStyle(const CircleStyle&) = default;
    CircleStyle& operator=(const CircleStyle&) = default;
    ~CircleStyle() override = default;
};

}  // namespace nevo::draw
