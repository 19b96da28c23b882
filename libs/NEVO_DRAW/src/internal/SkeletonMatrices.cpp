#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"

#include <glm/gtc/matrix_transform.hpp>

#include "ZOLT/src/Bone.h"

namespace nevo::draw::internal {

SkeletonMatrices ComputeSkeletonMatrices(const zolt::Skeleton& skeleton)
{
    const std::size_t count = skeleton.GetBoneCount();
    SkeletonMatrices result;
    result.joints.assign(2 * count, glm::mat4(1.0f));
    result.bones.assign(count, glm::mat4(1.0f));
    result.bases.assign(count, glm::mat4(1.0f));
    result.jointPoints.assign(2 * count, glm::vec3(0.0f));
    const glm::mat4 identity(1.0f);
    for (const zolt::Bone* bone : skeleton.GetAllBones()) {
        const std::size_t id = bone->GetId();
        if (id >= count) {
            continue;
        }
        const float l = bone->GetLength();
        const glm::mat4 head = bone->GetGlobalTransformHead();
        const glm::vec3 h = bone->GetHead();
        const glm::vec3 t = bone->GetTail();
        result.bones[id] = head * glm::scale(identity, glm::vec3(l));
        result.bases[id] = (head * glm::translate(identity, glm::vec3(0.5f * l, 0.0f, 0.0f))) *
                           glm::scale(identity, glm::vec3(0.5f * l));
        const glm::mat4 jointScale = glm::scale(identity, glm::vec3(0.1f * l));
        result.joints[2 * id] = glm::translate(identity, h) * jointScale;
        result.joints[2 * id + 1] = glm::translate(identity, t) * jointScale;
        result.jointPoints[2 * id] = h;
        result.jointPoints[2 * id + 1] = t;
    }
    return result;
}

}  // namespace nevo::draw::internal
