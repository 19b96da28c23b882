#pragma once
// A rigid placement (translation and rotation, no scale), stored in lists in small JSON files that the
// host application reads and writes through ScalePreservingTransformSerializer.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zolt {

struct ScalePreservingTransform {
    glm::vec3 translation{0.0f};
    // Stored x, y, z, w; identity by default.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace zolt
