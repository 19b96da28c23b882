/*
 * Supplies the defaults behind the optional slots, so a subclass overrides just the passes it
 * takes part in: queries answer that it may draw but never alike, and drawing does nothing.
 */
#include "NEVO_DRAW/src/Renderer.h"

namespace nevo::draw {

void Renderer::LoadRequiredShaderPrograms(qor::ProgramList*) {}

bool Renderer::MayDraw(const std::string&) const { return true; }

bool Renderer::MayDraw2D(const std::string&) const { return true; }

bool Renderer::DrawsAlike(const Renderer&, const std::string&) const { return false; }

void Renderer::RenderAlike(const std::string& programName, const std::vector<Renderer*>& alike)
{
    // The list leaves out this instance, so an empty one still draws it.
    Render(programName);
    for (Renderer* renderer : alike) renderer->Render(programName);
}

void Renderer::Render(const std::string&) {}

void Renderer::OnRenderSimple() {}

void Renderer::Render2D(const std::string&) {}

void Renderer::OnRenderSimple2D() {}

void Renderer::FillTextRenderer(TextRenderer*) {}

}  // namespace nevo::draw
