#include "NEVO_DRAW/src/Renderer.h"

namespace nevo::draw {

void Renderer::LoadRequiredShaderPrograms(qor::ProgramList*) {}

void Renderer::Render(const std::string&) {}

void Renderer::OnRenderSimple() {}

void Renderer::Render2D(const std::string&) {}

void Renderer::OnRenderSimple2D() {}

void Renderer::FillTextRenderer(TextRenderer*) {}

}  // namespace nevo::draw
