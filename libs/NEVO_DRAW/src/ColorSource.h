#pragma once
// The colour sources a points or faces style can pick: the numbers the element shaders test and style
// streams store. Used by the element renderers and by the gadgets that let the user choose a source.

#include <cstdint>

namespace nevo::draw::color_source {

constexpr std::uint32_t Material = 0;
// The element's per-vertex colour buffer.
constexpr std::uint32_t PerVertex = 3;
constexpr std::uint32_t Normals = 4;
// A checker over the texture coordinates.
constexpr std::uint32_t Checker = 5;
// Faces only: the style's colour texture.
constexpr std::uint32_t Texture = 6;

}  // namespace nevo::draw::color_source
