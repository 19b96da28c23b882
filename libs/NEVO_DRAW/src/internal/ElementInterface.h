#pragma once
// The program interface of the element renderers: uniform locations, block binding points, texture
// units and vertex attributes, shared by the renderers and their tests (names: ProgramNames.h).

#include <cstdint>

namespace nevo::draw::internal {

// The instancing switch (uint, 0 off) of every program of the layer passes; the shaders read the same
// number from INSTANCING_LOCATION of common/interface.glsl.
inline constexpr int INSTANCING_LOCATION = 7;
inline constexpr int PRE_INSTANCING_LOCATION = 8;
// Points and faces: culling switch (uint); normals: line length (float); simple: colour mode (int).
inline constexpr int LOCATION_12 = 12;
// Points and faces: colour source (uint); normals and simple: colour (vec3).
inline constexpr int LOCATION_13 = 13;
// Faces: normal source (uint); simple: depth bias of wireframes (float).
inline constexpr int LOCATION_14 = 14;
inline constexpr int MATCAP_LOCATION = 15;
inline constexpr int FACES_SWITCH_LOCATION = 16;

inline constexpr unsigned int INSTANCE_BINDING = 0;
inline constexpr unsigned int MATERIAL_BINDING = 4;

inline constexpr unsigned int COLOR_TEXTURE_UNIT = 0;
inline constexpr unsigned int NORMAL_MAP_UNIT = 1;
inline constexpr unsigned int MATCAP_UNIT = 2;

inline constexpr unsigned int POSITION_ATTRIBUTE = 0;
inline constexpr unsigned int NORMAL_ATTRIBUTE = 1;
inline constexpr unsigned int UV_ATTRIBUTE = 2;
inline constexpr unsigned int COLOR_ATTRIBUTE = 3;
inline constexpr unsigned int TANGENT_ATTRIBUTE = 4;

// Matrices the instance block of the programs declares (binding 0). A buffer bound there is padded
// to this many so the block is always backed; instanced draws address no more instances than this.
inline constexpr std::uint32_t INSTANCE_BLOCK_MATRICES = 256;

}  // namespace nevo::draw::internal
