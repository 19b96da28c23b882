#pragma once
// Where a window opens on the monitors' work areas: a plain rectangle calculation, kept apart from
// GLFW so that it can be tested without a display. The framework's window manager uses it.

#include <vector>

#include <glm/vec2.hpp>

#include "qor_export.h"

namespace qor {

// A rectangle in screen coordinates: top-left corner and size.
struct ScreenRect {
    glm::ivec2 position{0, 0};
    glm::ivec2 size{0, 0};
};

// The rectangle a window asked for as the given one opens at on monitors with these work areas (the
// primary monitor's first; areas without a positive size are skipped). The window fits into one work
// area: smaller where it is too large, moved in where it sticks out; a size or coordinate that fits is
// kept. storedPlacement false (a first window, or a size from a look): the area that holds its top-left
// corner, else the primary one. storedPlacement true (where the user left it in an earlier run): the area
// that shows most of it, else as for a first window.
// Without any usable work area the rectangle is returned as asked, with a size of at least 1 x 1.
QOR_EXPORT ScreenRect PlaceWindow(const ScreenRect& requested, bool storedPlacement,
                                  const std::vector<ScreenRect>& workAreas);

}  // namespace qor
