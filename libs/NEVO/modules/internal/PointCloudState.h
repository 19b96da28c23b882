#pragma once
// The point-cloud gadget's level of its state file: the style's stream, a version word and the five
// colouring fields, with the read-time repair of stored indices. The point-cloud and scan gadgets use it.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "NEVO/modules/PointCloudGadget.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

using PointCloudColoring = PointCloudGadget::Coloring;

constexpr std::uint32_t POINT_CLOUD_STATE_VERSION = 0;

// The style's stream, u32 version 0, then colour source, colouring option, data option (i32),
// correction (f32) and colour map (i32), little-endian as in memory.
NEVO_EXPORT void WritePointCloudLevel(std::ostream& stream, nevo::draw::PointCloudStyle& style,
                                      const PointCloudColoring& coloring);

// Reads what WritePointCloudLevel writes. False, with the fields untouched, when the style's stream
// fails or the version differs; fields past the end of a short stream keep their values.
NEVO_EXPORT bool ReadPointCloudLevel(std::istream& stream, nevo::draw::PointCloudStyle& style,
                                     PointCloudColoring& coloring);

// A stored colour source that names a list the resource lacks falls back to the material; an index
// outside the list of the chosen source becomes 0.
NEVO_EXPORT void RepairColoring(PointCloudColoring& coloring, std::size_t coloringCount, std::size_t dataCount);

}  // namespace nevo::modules::internal
