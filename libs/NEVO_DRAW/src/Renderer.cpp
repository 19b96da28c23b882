#include "NEVO_DRAW/src/Renderer.h"

namespace nevo::draw {

void Renderer::LoadRequiredShaderPrograms(qor::ProgramList*) {}

bool Renderer::MayDraw(const std::string&) const { return true; }

bool Renderer::MayDraw2D(const std::string&) const { return true; }

void Renderer::Render(const std::string&) {}

void Renderer::OnRenderSimple() {}

void Renderer::Render2D(const std::string&) {}

void Renderer::OnRenderSimple2D() {}

void Renderer::FillTextRenderer(TextRenderer*) {}

}  // namespace nevo::draw
