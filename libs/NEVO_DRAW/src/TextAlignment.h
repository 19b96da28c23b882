#pragma once
// Where a printed text sits relative to its given point: a 3 x 3 grid, column = value % 3, row = value / 3.
// The text renderer aligns every printed text with the alignment current at print time.

#include <cstdint>

namespace nevo::draw {

enum TextAlignment : std::uint8_t {
    TOP_LEFT = 0,
    TOP_CENTER = 1,
    TOP_RIGHT = 2,
    MIDDLE_LEFT = 3,
    MIDDLE_CENTER = 4,
    MIDDLE_RIGHT = 5,
    BOTTOM_LEFT = 6,
    BOTTOM_CENTER = 7,
    BOTTOM_RIGHT = 8,
};

}  // namespace nevo::draw
