#pragma once
// Rotation helpers shared by bones and bone transforms; internal to the library, not part of its interface.
// Wraps glm's shortest-arc rotation so that nearly opposite directions still give a unit quaternion.

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace zolt::internal {

// glm's rotation from one unit vector onto another. For almost opposite vectors glm divides by a number
// near zero and the quaternion drifts off unit length (and then scales whatever it turns): renormalise.
inline glm::quat ShortestArc(const glm::vec3& from, const glm::vec3& to)
{
    return glm::normalize(glm::rotation(from, to));
}

} // namespace zolt::internal
