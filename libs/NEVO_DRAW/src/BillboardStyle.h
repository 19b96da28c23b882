#pragma once
// Per-view appearance of a billboard: nearest-neighbour texture filtering for a pixel-sharp look.
// Hosts pair it with a BillboardRenderer.

#include "NEVO_DRAW/src/Style.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT BillboardStyle : public Style {
    // True: GL_NEAREST while drawing; false: GL_LINEAR.
    bool useNearestFilter = false;

    BillboardStyle() = default;
    BillboardStyle(const BillboardStyle&) = default;
    BillboardStyle& operator=(const BillboardStyle&) = default;
    ~BillboardStyle() override = default;

    // The Style level, then 5 bytes: version 0 and the filter switch.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
