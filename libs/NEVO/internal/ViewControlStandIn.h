#pragma once
// Stand-in for the view control until the views land: it owns the render system that draws the
// window, one scene per view look placed by the look, and follows the window's size. The engine owns one.

#include <memory>
#include <vector>

#include "NEVO/ViewareaLook.h"

namespace nevo::draw {
class RenderSystem;
class Scene;
}  // namespace nevo::draw
namespace qor {
class Window;
}

namespace nevo {

class CameraController;

class ViewControl {
public:
    // Builds the render system at the window's size with the asset directory's shaders and loads them.
    ViewControl(std::shared_ptr<qor::Window> window, const bool& optionsEnabled);
    ~ViewControl();

    // Stored view layouts are not read yet: always empty.
    std::vector<ViewareaLook> LoadViewLayout();
    void ApplyViewLayout(const std::vector<ViewareaLook>& looks);
    std::vector<ViewareaLook> GetViewLayout() const;
    void ClearViews();

    void RequestShaderLoad();
    void Update(float seconds);
    void Render();
    void OnWindowResize(int width, int height);

    std::shared_ptr<draw::RenderSystem> GetRenderSystem() const;
    std::shared_ptr<CameraController> GetCameraController() const;

private:
    void PlaceScenes();

    std::shared_ptr<draw::RenderSystem> renderSystem_;
    std::vector<std::shared_ptr<draw::Scene>> scenes_;
    std::shared_ptr<qor::Window> window_;
    std::shared_ptr<CameraController> cameraController_;
    std::vector<ViewareaLook> views_;
    bool shadersPending_ = true;
    bool optionsEnabled_ = true;
};

}  // namespace nevo
