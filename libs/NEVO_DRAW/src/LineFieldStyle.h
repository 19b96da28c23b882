#pragma once
// How a line field looks in one view: line width and where the colours come from (one colour, the
// length scale, a caller's colour buffer, or the start-end pair). Paired with LineFieldRenderer.

#include <cstdint>

#include "NEVO_DRAW/src/Style.h"
#include "ZOLT/src/ColorPalette.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT LineFieldStyle : public Style {
    // Pixels; clamped to 0.5 .. 5 when drawn.
    float lineWidth = 1.0f;
    // 0 `color`, 1 length scale, 2 the buffer `userColorBuffer`, 3 blue start and red end.
    std::uint32_t colorMode = 0;
    zolt::Color3f color = zolt::COLOR_GRAY;
    // An index LineFieldRenderer::AddColors returned; 2^32 - 1 names no buffer.
    std::uint64_t userColorBuffer = 4294967295u;

    LineFieldStyle() = default;
    LineFieldStyle(const LineFieldStyle&) = default;
    LineFieldStyle& operator=(const LineFieldStyle&) = default;
    ~LineFieldStyle() override = default;

    // Base level, then version 1, buffer index, colour mode, colour and line width (32 bytes).
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
