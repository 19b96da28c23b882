/*
 * Draws the window through one render system that holds a scene for each placed view look.
 * Applying a layout rebuilds the scenes, places them in window pixels and leaves a shader load
 * pending; the next Update does that load, and Render then draws. A resize keeps the scenes and
 * only places them again.
 */
#include "NEVO/internal/ViewControlStandIn.h"

#include <algorithm>

#include "NEVO/CameraController.h"
#include "NEVO/Engine.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/Window.h"

namespace nevo {

ViewControl::ViewControl(std::shared_ptr<qor::Window> window, const bool& optionsEnabled)
    : window_(std::move(window)), cameraController_(std::make_shared<CameraController>()), optionsEnabled_(optionsEnabled) {
    // Made in the body because renderSystem_ is declared before window_: an initializer above
    // would run before window_ is set. The directory must be given before the shaders load.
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
    // The scenes leave the render system while the list still names them; after the clear they
    // could no longer be removed.
    for (const auto& scene : scenes_) {
        renderSystem_->RemoveScene(scene);
    }
    scenes_.clear();
    // The render system draws at most 16 scenes.
    for (std::size_t i = 0; i < views_.size() && i < 16; ++i) {
        // The 1 x 1 viewport only holds until PlaceScenes below.
        scenes_.push_back(std::make_shared<draw::Scene>(0, 0, 1, 1));
        renderSystem_->AddScene(scenes_.back());
    }
    PlaceScenes();
    shadersPending_ = true;
}

void ViewControl::PlaceScenes() {
    const glm::vec2 size(window_->GetWidth(), window_->GetHeight());
    // Runs over the scenes, since 20 looks give 16 scenes while views_ keeps all 20; scene i
    // belongs to look i.
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        const ViewareaLook& look = views_[i];
        // A relative 0.5 plus 10 pixels in a window 800 wide starts at 410.
        const glm::vec2 position(look.position.x.relative * size.x + look.position.x.pixels,
                                 look.position.y.relative * size.y + look.position.y.pixels);
        const glm::vec2 extent(look.size.width.relative * size.x + look.size.width.pixels,
                               look.size.height.relative * size.y + look.size.height.pixels);
        scenes_[i]->SetViewport(static_cast<int>(position.x), static_cast<int>(position.y),
                                std::max(1, static_cast<int>(extent.x)), std::max(1, static_cast<int>(extent.y)));
    }
}

std::vector<ViewareaLook> ViewControl::GetViewLayout() const {
    return views_;
}

void ViewControl::ClearViews() {
    ApplyViewLayout({});
}

void ViewControl::RequestShaderLoad() {
    // Only sets a flag, so several requests within a frame cost one load.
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
    // A negative size becomes 0 first, as the cast to unsigned would make it huge. PlaceScenes
    // asks the window for its size, not these arguments.
    renderSystem_->SetFramebufferSize(glm::uvec2(static_cast<unsigned int>(std::max(width, 0)),
                                                 static_cast<unsigned int>(std::max(height, 0))));
    PlaceScenes();
}

std::shared_ptr<draw::RenderSystem> ViewControl::GetRenderSystem() const {
    return renderSystem_;
}

std::shared_ptr<CameraController> ViewControl::GetCameraController() const {
    return cameraController_;
}

}  // namespace nevo
