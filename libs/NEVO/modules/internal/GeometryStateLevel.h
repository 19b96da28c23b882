#pragma once
// The geometry gadget's own level of its state file (after the base gadget's version word): the style
// stream, version 1, the matcap index. GeometryGadget, and so MeshGadget, store their state with it.

#include <cstdint>
#include <istream>
#include <ostream>

#include "NEVO_DRAW/src/GeometryStyle.h"

#include "nevo_export.h"

namespace nevo::modules::internal {

constexpr std::uint32_t GEOMETRY_GADGET_STATE_VERSION = 1;

// 128 bytes of style stream, the u32 version 1 and the index as i32. Textures are not stored.
NEVO_EXPORT void WriteGeometryStateLevel(std::ostream& stream, draw::GeometryStyle& style, std::int32_t matcapIndex);

// False at the first item that fails (a refused style stream, another version, a short stream): what was
// read before it stays, the rest keeps its value.
NEVO_EXPORT bool ReadGeometryStateLevel(std::istream& stream, draw::GeometryStyle& style, std::int32_t& matcapIndex);

}  // namespace nevo::modules::internal
