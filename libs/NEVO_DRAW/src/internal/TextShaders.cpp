#include "NEVO_DRAW/src/internal/TextShaders.h"

namespace nevo::draw::internal {

const std::string TEXT_RENDER_PROGRAM = "VIS_TEXT_RENDER";

// The unit square scaled and moved onto one glyph's bitmap, in pixels projected to the viewport.
const char* const TEXT_VERTEX_SOURCE = R"(#version 430
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;

layout(location = 0) out vec2 outCoord;

layout(location = 0) uniform mat4 matModel;
layout(location = 4) uniform mat4 matProjView;

void main() {
    outCoord = texCoord;
    gl_Position = matProjView * matModel * vec4(position, 0.0, 1.0);
}
)";

// The glyph bitmap's coverage becomes the alpha of the text colour.
const char* const TEXT_FRAGMENT_SOURCE = R"(#version 430
layout(location = 0) in vec2 coord;

layout(binding = 0) uniform sampler2D map;
layout(location = 8) uniform vec4 color;

out vec4 frag_color;

void main() {
    frag_color = color * vec4(1.0, 1.0, 1.0, texture(map, coord).r);
}
)";

}  // namespace nevo::draw::internal
