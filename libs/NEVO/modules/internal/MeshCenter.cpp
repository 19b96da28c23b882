#include "NEVO/modules/internal/MeshCenter.h"

namespace nevo::modules::internal {

glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count)
{
    if (positions == nullptr || count == 0) return glm::vec3(0.0f);
    glm::vec3 sum(0.0f);
    std::uint32_t taken = 0;
    for (std::uint64_t i = 0; i < count; i += 10) {
        sum += positions[i];
        ++taken;
    }
    return sum / static_cast<float>(taken);
}

}  // namespace nevo::modules::internal
