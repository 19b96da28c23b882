/*
 * Defines the program names, each text equal to its constant's identifier. The header must be
 * included: its extern declarations give these const objects external linkage, which they would
 * otherwise lack.
 */
#include "NEVO_DRAW/src/ProgramNames.h"

namespace nevo::draw {

const std::string VIS_SIMPLE_COLOR = "VIS_SIMPLE_COLOR";
const std::string VIS_DEFERRED = "VIS_DEFERRED";
const std::string AVG_MSAA = "AVG_MSAA";
const std::string VIS_FXAA = "VIS_FXAA";
const std::string VIS_GEOM_POINTS = "VIS_GEOM_POINTS";
const std::string VIS_GEOM_FACES = "VIS_GEOM_FACES";
const std::string VIS_GEOM_NORMALS = "VIS_GEOM_NORMALS";
const std::string NEVODRAW_CIRCLE_SHADER = "NEVODRAW_CIRCLE_SHADER";
const std::string VIS_GRAPH = "VIS_GRAPH";
const std::string VIS_IMAGE = "VIS_IMAGE";

}  // namespace nevo::draw
