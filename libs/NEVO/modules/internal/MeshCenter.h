#pragma once
// The centre of mass of a mesh, taken from every tenth vertex only: meshes are large and the centre is
// only a hint (the focus frames the box of all vertices instead). Used by MeshResource.

#include <cstdint>

#include <glm/vec3.hpp>

#include "nevo_export.h"

namespace nevo::modules::internal {

// Mean of the finite ones of positions 0, 10, 20 ... below count, summed in double; zero when none of
// them is finite.
NEVO_EXPORT glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count);

}  // namespace nevo::modules::internal
