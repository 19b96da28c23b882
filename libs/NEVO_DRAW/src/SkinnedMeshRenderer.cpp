/*
 * Poses a private copy of an armature and uploads one matrix per bone, placed by bone id, for
 * skinning programs. The bone count read at construction goes into the program names and the
 * shader defines, so armatures with different counts get separate programs.
 */
#include "NEVO_DRAW/src/SkinnedMeshRenderer.h"

#include <vector>

#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/internal/ProgramFiles.h"
#include "QOR/ProgramList.h"
#include "ZOLT/src/Bone.h"

namespace nevo::draw {

// The names are built from boneCount, so it must stay declared before them in the class: members
// initialise in declaration order.
SkinnedMeshRenderer::SkinnedMeshRenderer(const zolt::Armature& armature)
    : MeshRenderer(*armature.GetMesh()),
      boneCount(armature.GetBoneCount()),
      pointsProgramName("VIS_SKINNED_MESH_POINTS_B" + std::to_string(boneCount)),
      facesProgramName("VIS_SKINNED_MESH_B" + std::to_string(boneCount)),
      armature(armature)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::SetPose(const zolt::SkeletonPose& pose)
{
    std::vector<glm::mat4> matrices(armature.GetBoneCount(), glm::mat4(1.0f));
    armature.ApplyPose(pose, false);
    for (const zolt::Bone* bone : armature.GetAllBones()) {
        // An id past the end would write outside the vector and is skipped; a slot that no bone
        // claims stays identity.
        if (bone->GetId() < matrices.size()) {
            matrices[bone->GetId()] = bone->GetGlobalTransformHead();
        }
    }
    boneMatrices.Reset(matrices);
}

bool SkinnedMeshRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const GeometryStyle*>(style) != nullptr;
}

void SkinnedMeshRenderer::LoadRequiredShaderPrograms(qor::ProgramList* programs)
{
    if (!programs) {
        return;
    }
    // With 24 bones the define is "24" and the faces program is VIS_SKINNED_MESH_B24, so name and
    // define agree.
    const qor::ProgramList::Defines defines = {{"@BONECOUNT@", std::to_string(boneCount)}};
    const struct {
        const std::string& name;
        const char* geom;
    } stages[] = {
        {facesProgramName, "renderers/skinned_mesh.geom"},
        {pointsProgramName, "renderers/skinned_mesh_points.geom"},
    };
    for (const auto& stage : stages) {
        internal::AddProgramFromFiles(programs, stage.name, "renderers/skinned_mesh.vert", stage.geom,
                                      "renderers/skinned_mesh.frag", defines);
    }
}

void SkinnedMeshRenderer::Render(const std::string&) {}

bool SkinnedMeshRenderer::DrawsAlike(const Renderer&, const std::string&) const { return false; }

}  // namespace nevo::draw
