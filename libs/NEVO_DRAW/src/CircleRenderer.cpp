/*
 * Keeps circles as three parallel arrays and draws them as one batch of points. Edits change only
 * the arrays and set dirty; Render2D rebuilds the array object when dirty is set, then draws it.
 * Several edits between two draws therefore cost a single upload, and GL is touched only during
 * the 2D pass.
 */
#include "NEVO_DRAW/src/CircleRenderer.h"

#include "NEVO_DRAW/src/CircleStyle.h"
#include "NEVO_DRAW/src/internal/ProgramFiles.h"
#include "QOR/ArrayObject.h"

namespace nevo::draw {

CircleRenderer::CircleRenderer() = default;

CircleRenderer::~CircleRenderer() = default;

void CircleRenderer::ClearCircles()
{
    centers.clear();
    radii.clear();
    colors.clear();
    dirty = true;
}

void CircleRenderer::AddCircle(const geom::TSphere<2, float>& circle, const zolt::Color3f& color)
{
    centers.push_back(circle.center);
    radii.push_back(circle.radius);
    colors.push_back(color);
    dirty = true;
}

void CircleRenderer::AddCircles(const std::vector<glm::vec2>& newCenters, float radius, const zolt::Color3f& color)
{
    centers.insert(centers.end(), newCenters.begin(), newCenters.end());
    // Radius and colour are repeated once per new centre so that index i means the same circle in
    // all three arrays: 2 circles plus 3 new centres leave 5 entries in each.
    radii.insert(radii.end(), newCenters.size(), radius);
    colors.insert(colors.end(), newCenters.size(), color);
    dirty = true;
}

void CircleRenderer::SetCircles(const std::vector<glm::vec2>& newCenters, float radius, const zolt::Color3f& color)
{
    ClearCircles();
    AddCircles(newCenters, radius, color);
}

bool CircleRenderer::IsCompatibileWithStyle(const Style* candidate)
{
    // A null candidate also gives false, since dynamic_cast of null yields null.
    return dynamic_cast<const CircleStyle*>(candidate) != nullptr;
}

void CircleRenderer::LoadRequiredShaderPrograms(qor::ProgramList* programs)
{
    internal::AddProgramFromFiles(programs, NEVODRAW_CIRCLE_SHADER, "renderers/circle.vert", "renderers/circle.geom",
                                  "renderers/circle.frag");
}

void CircleRenderer::ResetArrayObject()
{
    // The vertex count is given at creation, so a changed number of circles needs a new object.
    // Attributes 0, 1 and 2 carry 2, 1 and 3 floats per circle.
    arrayObject = qor::ArrayObject::Create(static_cast<std::uint32_t>(centers.size()));
    arrayObject->Bind();
    arrayObject->AddBufferBinding2f(0, centers.data());
    arrayObject->AddBufferBinding1f(1, radii.data());
    arrayObject->AddBufferBinding3f(2, colors.data());
}

void CircleRenderer::Render2D(const std::string& programName)
{
    if (programName != NEVODRAW_CIRCLE_SHADER) {
        return;
    }
    if (dirty) {
        ResetArrayObject();
        dirty = false;
    }
    // Null until the first edit has been uploaded, so a renderer that was never given circles
    // draws nothing.
    if (arrayObject) {
        arrayObject->Bind();
        arrayObject->DrawVertices(qor::DrawMode::Points);
    }
}

}  // namespace nevo::draw
