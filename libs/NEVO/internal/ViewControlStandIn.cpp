#include "NEVO/internal/ViewControlStandIn.h"

#include <algorithm>

#include "NEVO/Engine.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "QOR/Window.h"

namespace nevo {

ViewControl::ViewControl(std::shared_ptr<qor::Window> window, const bool& optionsEnabled)
    : window_(std::move(window)), optionsEnabled_(optionsEnabled) {
    renderSystem_ = std::make_shared<draw::RenderSystem>(window_->GetResolution(), draw::RenderSystem::Mode::Visualization);
    renderSystem_->SetShaderBuildDirectory(Engine::GetInstance().GetAssetDirectory() + "shaders/");
    renderSystem_->LoadShaders();
}

ViewControl::~ViewControl() = default;

std::vector<ViewareaLook> ViewControl::LoadViewLayout() {
    return {};
}

void ViewControl::ApplyViewLayout(const std::vector<ViewareaLook>& looks) {
    views_ = looks;
}

std::vector<ViewareaLook> ViewControl::GetViewLayout() const {
    return views_;
}

void ViewControl::ClearViews() {
    views_.clear();
}

void ViewControl::RequestShaderLoad() {
    shadersPending_ = true;
}

void ViewControl::Update(float) {
    if (shadersPending_) {
        renderSystem_->LoadShaders();
        shadersPending_ = false;
    }
}

void ViewControl::Render() {
    renderSystem_->Render();
}

void ViewControl::OnWindowResize(int width, int height) {
    renderSystem_->SetFramebufferSize(glm::uvec2(static_cast<unsigned int>(std::max(width, 0)),
                                                 static_cast<unsigned int>(std::max(height, 0))));
}

std::shared_ptr<draw::RenderSystem> ViewControl::GetRenderSystem() const {
    return renderSystem_;
}

}  // namespace nevo
