#pragma once
// Draws a skeleton's bones as lit or wired octahedra or as a stick figure, with joint spheres and bone
// frames on request, instanced over the bones in runs of at most the instance block's 256 matrices. A bone
// whose head lies away from the joint it hangs from is joined to that joint by a link of the bones' look.
// Skeleton gadgets own one each and pose it per frame.

#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>

#include "NEVO_DRAW/src/ElementRenderer.h"
#include "QOR/ArrayObject.h"
#include "QOR/UniformBuffer.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonPose.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

namespace internal {
struct SkeletonMatrices;
}  // namespace internal

class NEVO_DRAW_EXPORT SkeletonRenderer : public ElementRenderer {
public:
    // Copies the skeleton and builds every GPU object (context current).
    explicit SkeletonRenderer(const zolt::Skeleton& skeleton);
    ~SkeletonRenderer() override;

    // Poses the renderer's copy and recomputes the per-bone matrices and joint points.
    void SetPose(const zolt::SkeletonPose& pose);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void OnRenderSimple() override;
    void OnRenderFaces() override;

private:
    void ResetTransfromBuffers();

    std::uint32_t boneCount;
    zolt::Skeleton skeleton;
    // What the last pose gave, kept so that the lists are refilled rather than allocated every frame.
    std::unique_ptr<internal::SkeletonMatrices> matrices;
    qor::UniformBuffer<glm::mat4> jointTransforms;
    qor::UniformBuffer<glm::mat4> boneTransforms;
    qor::UniformBuffer<glm::mat4> basisTransforms;
    // The links between bones and the joints they hang from; their number changes with the pose.
    qor::UniformBuffer<glm::mat4> linkTransforms;
    std::uint32_t linkCount = 0;
    std::shared_ptr<qor::ArrayObject> jointPoints;
    qor::ArrayObject boneLine{2};
};

}  // namespace nevo::draw
