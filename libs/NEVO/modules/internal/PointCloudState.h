#pragma once
// The point-cloud gadget's level of its state file: the style's stream, a version word and the five
// colouring fields, with the read-time repair of stored indices. The point-cloud and scan gadgets use it.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

// The gadget's choice of per-point colours.
struct PointCloudColoring {
    // 0 material, 1 normals, 2 a colour channel, 3 a float channel through a colour map.
    std::int32_t colorSource = 0;
    std::int32_t coloringOption = 0;
    std::int32_t dataOption = 0;
    // Divides the float channel's range: above 1 the top of the map starts lower.
    float correction = 1.0f;
    // A zolt::ColorMap value; gray-scale by default.
    std::int32_t colorMap = 5;
};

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
