#pragma once
// Which ground grid the render system draws for a scene; the scene's groundGrid field holds it.
// Any other non-zero value draws the grid in the plane z = 0.

namespace nevo::draw {

enum GroundGrid : int {
    GROUND_GRID_NONE = 0,
    GROUND_GRID_XY = 1,  // the plane z = 0
    GROUND_GRID_YZ = 2,  // the plane x = 0
    GROUND_GRID_XZ = 3,  // the plane y = 0
};

}  // namespace nevo::draw
