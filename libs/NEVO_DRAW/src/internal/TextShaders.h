#pragma once
// The text program's name and GLSL sources, held in the library so that texts need no shader files.
// The text renderer builds its program from them.

#include <string>

namespace nevo::draw::internal {

extern const std::string TEXT_RENDER_PROGRAM;
extern const char* const TEXT_VERTEX_SOURCE;
extern const char* const TEXT_FRAGMENT_SOURCE;

}  // namespace nevo::draw::internal
