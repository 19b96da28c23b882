#pragma once
// The names under which the render system and the renderers find their programs in the shared list.
// Programs are looked up by name, so every renderer uses these texts.

#include <string>

#include "nevo_draw_export.h"

namespace nevo::draw {

// "core/simple.vert" and "core/simple.frag": unlit colour of the grid, the axes and simple renderers.
NEVO_DRAW_EXPORT extern const std::string VIS_SIMPLE_COLOR;
// "fullscreen_quad.vert" and "system/lighting_pass.frag", built per sample count.
NEVO_DRAW_EXPORT extern const std::string VIS_DEFERRED;
// "fullscreen_quad.vert" and "system/msaa.frag", built per sample count.
NEVO_DRAW_EXPORT extern const std::string AVG_MSAA;
// "fullscreen_quad.vert" and "system/fxaa.frag".
NEVO_DRAW_EXPORT extern const std::string VIS_FXAA;
// The element renderers' points, faces and normals programs.
NEVO_DRAW_EXPORT extern const std::string VIS_GEOM_POINTS;
NEVO_DRAW_EXPORT extern const std::string VIS_GEOM_FACES;
NEVO_DRAW_EXPORT extern const std::string VIS_GEOM_NORMALS;
NEVO_DRAW_EXPORT extern const std::string NEVODRAW_CIRCLE_SHADER;
NEVO_DRAW_EXPORT extern const std::string VIS_GRAPH;
NEVO_DRAW_EXPORT extern const std::string VIS_IMAGE;

}  // namespace nevo::draw
