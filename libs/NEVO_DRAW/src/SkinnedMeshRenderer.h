#pragma once
// The renderer of an armature: its mesh as a MeshRenderer (shown unposed through the wireframe pass),
// bone-count programs and one matrix per bone after SetPose. Hosts may add it with a GeometryStyle.

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "NEVO_DRAW/src/MeshRenderer.h"
#include "QOR/UniformBuffer.h"
#include "ZOLT/src/Armature.h"
#include "ZOLT/src/SkeletonPose.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT SkinnedMeshRenderer : public MeshRenderer {
public:
    explicit SkinnedMeshRenderer(const zolt::Armature& armature);
    ~SkinnedMeshRenderer() override;

    // Poses the renderer's copy of the armature and keeps each bone's global head transform.
    void SetPose(const zolt::SkeletonPose& pose);

    bool IsCompatibileWithStyle(const Style* style) override;

    // "VIS_SKINNED_MESH_B" + bone count, and "VIS_SKINNED_MESH_POINTS_B" + bone count.
    const std::string& GetFacesProgramName() const { return facesProgramName; }
    const std::string& GetPointsProgramName() const { return pointsProgramName; }
    std::uint32_t GetBoneMatrixCount() const { return boneMatrices.GetCapacity(); }

protected:
    // Builds the two bone-count programs instead of the element renderer's three.
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override;
    // Draws nothing for any program, alone or with others.
    void Render(const std::string& programName) override;
    bool DrawsAlike(const Renderer& previous, const std::string& programName) const override;

private:
    std::uint32_t boneCount;
    std::string pointsProgramName;
    std::string facesProgramName;
    zolt::Armature armature;
    qor::UniformBuffer<glm::mat4> boneMatrices;
};

}  // namespace nevo::draw
