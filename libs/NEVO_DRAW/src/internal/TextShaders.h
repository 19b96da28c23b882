#pragma once
// The text program's name and its shader files (relative to the shader directory), from which the
// text renderer builds it.

#include <string>

namespace nevo::draw::internal {

extern const std::string TEXT_RENDER_PROGRAM;
extern const char* const TEXT_VERTEX_FILE;
extern const char* const TEXT_FRAGMENT_FILE;

}  // namespace nevo::draw::internal
