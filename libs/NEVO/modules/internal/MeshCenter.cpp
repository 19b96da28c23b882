#include "NEVO/modules/internal/MeshCenter.h"

#include "Utils/GlmFinite.h"

namespace nevo::modules::internal {

glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count)
{
    if (positions == nullptr) return glm::vec3(0.0f);
    // A broken vertex would turn the whole mean into NaN; far-off meshes keep their precision in double.
    glm::dvec3 sum(0.0);
    std::uint32_t taken = 0;
    for (std::uint64_t i = 0; i < count; i += 10) {
        if (!glm_ext::IsFinite(positions[i])) continue;
        sum += glm::dvec3(positions[i]);
        ++taken;
    }
    return taken == 0 ? glm::vec3(0.0f) : glm::vec3(sum / static_cast<double>(taken));
}

}  // namespace nevo::modules::internal
