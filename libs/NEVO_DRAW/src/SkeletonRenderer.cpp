/*
 * Draws a skeleton from instance matrices that are computed when the renderer is made or given a
 * pose, then reused by each draw. The style picks the path: OnRenderSimple draws the stickman's
 * points and lines and, whatever the mode, the bases if they are shown; OnRenderFaces draws
 * octahedra and joint spheres for the other modes. Both paths set the instancing uniforms before
 * drawing, because uniform values persist from one draw to the next.
 */
#include "NEVO_DRAW/src/SkeletonRenderer.h"

#include <glbinding/gl/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/InstanceMatrices.h"
#include "NEVO_DRAW/src/internal/SkeletonMatrices.h"
#include "QOR/LineWidth.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace nevo::draw {

namespace {

constexpr float JOINT_POINT_SIZE = 12.0f;
constexpr float BONE_LINE_WIDTH = 4.0f;
constexpr float BASIS_LINE_WIDTH = 2.0f;
constexpr float BASIS_SCALE = 0.3f;
// Colour mode of the simple program: the colour of location 13, or the vertices' own colours.
constexpr int SINGLE_COLOR = 1;
constexpr int VERTEX_COLORS = 0;

glm::vec3 MaterialColor(const shader::Material& material)
{
    return glm::vec3(material.color.r, material.color.g, material.color.b);
}

}  // namespace

SkeletonRenderer::SkeletonRenderer(const zolt::Skeleton& source)
    : boneCount(source.GetBoneCount()), matrices(std::make_unique<internal::SkeletonMatrices>())
{
    skeleton = source;
    // Reads the skeleton and fills the matrices object, so both must be in place before this call.
    ResetTransfromBuffers();
    // One unit segment along x serves all bones and links; their instance matrices place it.
    const glm::vec3 line[2] = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f)};
    boneLine.SetDrawMode(qor::DrawMode::Lines);
    boneLine.Bind();
    boneLine.AddBufferBinding3f(internal::POSITION_ATTRIBUTE, line);
    boneLine.Unbind();
}

// Defaulted here, where internal::SkeletonMatrices is a complete type, as deleting it through the
// unique_ptr requires.
SkeletonRenderer::~SkeletonRenderer() = default;

void SkeletonRenderer::SetPose(const zolt::SkeletonPose& pose)
{
    // boneCount keeps its value from the constructor, so the draws count on a pose leaving the
    // number of bones unchanged.
    skeleton.ApplyPose(pose, false);
    ResetTransfromBuffers();
}

bool SkeletonRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const SkeletonStyle*>(style) != nullptr;
}

void SkeletonRenderer::ResetTransfromBuffers()
{
    internal::ComputeSkeletonMatrices(skeleton, *matrices);
    internal::UploadInstanceMatrices(boneTransforms, matrices->bones);
    internal::UploadInstanceMatrices(basisTransforms, matrices->bases);
    internal::UploadInstanceMatrices(jointTransforms, matrices->joints);
    internal::UploadInstanceMatrices(linkTransforms, matrices->links);
    linkCount = static_cast<std::uint32_t>(matrices->links.size());
    // The point count is fixed at creation, so the array is made anew each time. Without joints it
    // still exists with zero points, and OnRenderSimple can bind it without a null test.
    jointPoints = qor::ArrayObject::Create(static_cast<std::uint32_t>(matrices->jointPoints.size()));
    jointPoints->SetDrawMode(qor::DrawMode::Points);
    if (!matrices->jointPoints.empty()) {
        jointPoints->Bind();
        jointPoints->AddBufferBinding3f(internal::POSITION_ATTRIBUTE, matrices->jointPoints.data());
        jointPoints->Unbind();
    }
}

void SkeletonRenderer::OnRenderSimple()
{
    const auto& skeletonStyle = static_cast<const SkeletonStyle&>(*style);
    if (skeletonStyle.renderMode == SkeletonStyle::Stickman) {
        glPointSize(JOINT_POINT_SIZE);
        qor::SetUniform(internal::LOCATION_12, SINGLE_COLOR);
        qor::SetUniform(internal::LOCATION_13, MaterialColor(skeletonStyle.material));
        if (skeletonStyle.showJoints) {
            // Joint points carry their positions in the vertex buffer and are drawn without
            // instance matrices, unlike the bones below.
            qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
            jointPoints->Bind();
            jointPoints->Draw();
            jointPoints->Unbind();
        }
        qor::SetUniform(internal::INSTANCING_LOCATION, 1u);
        // The basis branch leaves its 0.3 scale in this uniform; without the reset, bones drawn
        // afterwards would shrink too.
        qor::SetUniform(internal::PRE_INSTANCING_LOCATION, glm::mat4(1.0f));
        qor::SetLineWidth(BONE_LINE_WIDTH);
        boneLine.Bind();
        internal::DrawInstanceRuns(boneTransforms, boneCount, [this](std::uint32_t run) { boneLine.DrawInstanced(run); });
        internal::DrawInstanceRuns(linkTransforms, linkCount, [this](std::uint32_t run) { boneLine.DrawInstanced(run); });
        boneLine.Unbind();
    }
    if (skeletonStyle.showBasis) {
        // Bases lie inside the bones and would be hidden by them. The test is switched on again
        // below whatever its state was before, so this slot expects to be entered with it enabled.
        glDisable(GL_DEPTH_TEST);
        qor::SetLineWidth(BASIS_LINE_WIDTH);
        // Line width and instancing are set again because this branch also runs when the stickman
        // branch was skipped.
        qor::SetUniform(internal::INSTANCING_LOCATION, 1u);
        qor::SetUniform(internal::PRE_INSTANCING_LOCATION, glm::scale(glm::mat4(1.0f), glm::vec3(BASIS_SCALE)));
        qor::SetUniform(internal::LOCATION_12, VERTEX_COLORS);
        internal::DrawInstanceRuns(basisTransforms, boneCount, [](std::uint32_t run) {
            PrimitiveDatabase::GetSingleton().DrawInstanced(run, PrimitiveName::Axes);
        });
        glEnable(GL_DEPTH_TEST);
    }
}

void SkeletonRenderer::OnRenderFaces()
{
    const auto& skeletonStyle = static_cast<const SkeletonStyle&>(*style);
    if (skeletonStyle.renderMode == SkeletonStyle::Stickman) {
        // The stickman consists of points and lines only, which OnRenderSimple draws.
        return;
    }
    FacesStyle settings;
    settings.material = skeletonStyle.material;
    settings.wireframe = skeletonStyle.renderMode == SkeletonStyle::WiredOctahedron;
    qor::SetUniform(internal::INSTANCING_LOCATION, 1u);
    qor::SetUniform(internal::PRE_INSTANCING_LOCATION, glm::mat4(1.0f));
    if (skeletonStyle.showJoints) {
        settings.normalSource = FacesStyle::PointNormals;
        RenderFaces(settings, [this] {
            // Two spheres per bone, so 10 bones draw 20; the joint matrices must hold that many.
            internal::DrawInstanceRuns(jointTransforms, 2 * boneCount, [](std::uint32_t run) {
                PrimitiveDatabase::GetSingleton().DrawInstanced(run, GeometryName::SphereSubdiv0);
            });
        });
    }
    // The same settings object serves both calls, so this must follow the spheres: they are shaded
    // with point normals, the octahedra with one normal per face.
    settings.normalSource = FacesStyle::FlatNormals;
    RenderFaces(settings, [this] {
        const auto octahedra = [](std::uint32_t run) {
            PrimitiveDatabase::GetSingleton().DrawInstanced(run, GeometryName::Octahedron);
        };
        internal::DrawInstanceRuns(boneTransforms, boneCount, octahedra);
        internal::DrawInstanceRuns(linkTransforms, linkCount, octahedra);
    });
}

}  // namespace nevo::draw
