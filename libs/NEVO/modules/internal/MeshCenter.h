#pragma once
// The centre of a mesh that frames it in a view, taken from every tenth vertex only: meshes are large
// and the centre only aims the camera. Used by MeshResource.

#include <cstdint>

#include <glm/vec3.hpp>

#include "nevo_export.h"

namespace nevo::modules::internal {

// Mean of positions 0, 10, 20 ... below count (ceil(count / 10) of them); zero for no positions.
NEVO_EXPORT glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count);

}  // namespace nevo::modules::internal
