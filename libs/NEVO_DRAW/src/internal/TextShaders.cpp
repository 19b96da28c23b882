/*
 * Holds the single definitions of the constants that the header declares extern.
 */
#include "NEVO_DRAW/src/internal/TextShaders.h"

namespace nevo::draw::internal {

const std::string TEXT_RENDER_PROGRAM = "VIS_TEXT_RENDER";
const char* const TEXT_VERTEX_FILE = "system/text.vert";
const char* const TEXT_FRAGMENT_FILE = "system/text.frag";

}  // namespace nevo::draw::internal
