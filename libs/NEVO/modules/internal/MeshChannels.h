#pragma once
// The arithmetic of the mesh module that needs no GPU: the centre from every tenth vertex, a float
// channel with its range, and the mapping of a channel onto a colour map. Used by MeshResource and
// MeshGadget.

#include <cstdint>
#include <functional>

#include <glm/vec3.hpp>

#include "NEVO/modules/MeshResource.h"

#include "nevo_export.h"

namespace nevo::modules::internal {

// Mean of positions 0, 10, 20 ... below count (ceil(count / 10) of them); zero for no positions.
NEVO_EXPORT glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count);

// The values in vertex order; min and max start at 0 and widen to every value (NaN widens nothing).
NEVO_EXPORT MeshResource::DataRecord MakeDataRecord(const float* values, std::uint32_t count);

// x -> (x - min) / scale while that stays below 1, else 1, with scale = (max - min) / rangeCorrection:
// a correction of 2 gives the upper half of the range the top colour. A channel without extent (or a
// scale that is not a number) maps everything to 1.
NEVO_EXPORT std::function<float(float)> MakeRangeMapping(const MeshResource::DataRecord& record, float rangeCorrection);

}  // namespace nevo::modules::internal
