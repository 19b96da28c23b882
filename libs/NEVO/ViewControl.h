#pragma once
// What the window's views share: the render system, camera controller, default lights, view-area layout and the
// views. Routes the input the GUI left to the camera and the views, keeps "viewareas.bin". The engine owns it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/ActiveResourceInfo.h"
#include "NEVO/Key.h"
#include "NEVO/ModKeys.h"
#include "NEVO/MouseButton.h"
#include "NEVO/ViewareaLook.h"
#include "nevo_export.h"

namespace CEGUI {
class Window;
}
namespace qor {
class Window;
}

namespace nevo {

namespace draw {
class RenderSystem;
class Scene;
}  // namespace draw

class Camera;
class CameraController;
class GuiViewareaOptions;
class Viewarea;

class NEVO_EXPORT ViewControl {
public:
    // The render system draws at most this many scenes, so at most this many views exist.
    static constexpr std::size_t MAX_VIEWS = 16;

    // Builds the render system at the window's size, the lights, the font, the camera controller and
    // the view-area options pop-up, and reads the view-area layout from the asset directory.
    ViewControl(std::shared_ptr<qor::Window> window, const bool& optionsEnabled);
    // Releases the members in reverse order; nothing is written.
    ~ViewControl();
    ViewControl(const ViewControl&) = delete;
    ViewControl& operator=(const ViewControl&) = delete;

    // The views stored in "viewareas.bin", at most MAX_VIEWS of them, read one by one; empty when there is
    // none or it cannot be read whole (cut short, a count or length past its end: one warning). A field
    // out of its range (not finite, a place or size far outside the window, a size that leaves no usable
    // view, a size or distance that is not positive, a near plane not below the far one or planes the
    // depth buffer cannot resolve, a grid mode outside the list, a camera pose that gives no usable view
    // or lies farther out than framing reaches) takes the default of a fresh view, with a warning.
    // refusedCameras, when given, gets one flag per returned view: whether its camera or clipping planes
    // were refused.
    static std::vector<ViewareaLook> LoadViewLayout(std::vector<bool>* refusedCameras = nullptr);
    // The stored layout as LoadViewLayout reads it, with what its views met ("viewareas.met.bin").
    struct StoredLayout {
        std::vector<ViewareaLook> views;
        std::vector<bool> refusedCameras;
        // Per view, the resources it met and does not show; none where not known: the met file was
        // missing, damaged or of another layout.
        std::vector<std::optional<std::vector<ResourceLook>>> hidden;
        // A record was in the earlier build's form: the layout is to be written again.
        bool earlierForm = false;
        // The layout, or the met set beside it, is of another version (one warning said so): another
        // build's, which the start leaves as it is (KeepStoredLayoutFiles).
        bool otherVersion = false;
    };
    static StoredLayout LoadStoredLayout();
    // Kept views only move; new views are made from their looks; views beyond the list are removed.
    void ApplyViewLayout(const std::vector<ViewareaLook>& looks);
    std::vector<ViewareaLook> GetViewLayout() const;
    // Writes "viewareas.bin", and beside it what the views met, now when the layout changed since the
    // last write; nothing while kept files of another build stay as they are (KeepStoredLayoutFiles).
    void SaveViewLayout();
    // The layout is written once it has rested (the engine's pending saves), at the end of a drag or at exit.
    void MarkLayoutChanged();
    // The stored layout files (another build's) stay as they are until the user changes the layout: what
    // the start-up and the host do before the user's first action (the views built, framed, their gadgets
    // made) leaves them alone, and so does any later layout that equals the one at that action.
    void KeepStoredLayoutFiles();
    // The engine calls it before it handles each press of a key or mouse button, turn of the wheel or drop.
    void NoteUserAction();
    // The render system loads its shaders before the next frame.
    void RequestShaderLoad();
    // Registers a new view's scene and camera with the render system and the camera controller.
    void AddScene(std::shared_ptr<draw::Scene> scene, std::shared_ptr<Camera> camera);

    void Update(float seconds);
    void Render();

    // Window input that the GUI did not use: Escape closing the layout chooser and the options pop-up,
    // shortcuts, the camera, then the first view under the mouse.
    void OnKeyDown(Key key, const ModKeys& mods);
    void OnKeyUp(Key key, const ModKeys& mods);
    // Window pixels.
    void OnMouseMove(double x, double y);
    // A press over a view may start a camera drag (not while the view options pop-up shows), unless
    // another button is already down, wherever that one went down; a right press and release in one
    // view opens that pop-up, in two views joins their cameras.
    void OnMouseDown(MouseButton button, const ModKeys& mods, bool otherButtonHeld);
    // Ends a camera drag, then goes to the view under the mouse.
    void OnMouseUp(MouseButton button, const ModKeys& mods);
    // The wheel zooms the view under the mouse.
    void OnMouseWheel(float x, float y);
    // Mouse input that the GUI used: a camera drag follows the mouse over the GUI too and ends at any
    // release, and the mouse still leaves a pending right click behind; the views see none of it.
    void OnMouseMoveOverGui(double x, double y);
    void OnMouseUpOverGui();
    // After the GUI took the new size: every view fits its sidebar to it, then tells its gadgets.
    void OnWindowResize(int width, int height);

    // Null when the id is not below the number of views.
    std::shared_ptr<Viewarea> GetViewarea(unsigned char id) const;
    std::size_t GetViewareaCount() const { return viewareas_.size(); }
    std::vector<ActiveResourceInfo> GetActiveResources() const;
    void ClearViews();

    std::shared_ptr<draw::RenderSystem> GetRenderSystem() const;
    std::shared_ptr<CameraController> GetCameraController() const;

private:
    struct LayoutFiles;
    LayoutFiles CurrentLayoutFiles() const;
    void AddLights();
    // Null, with a message, when the layout text does not give the windows a view needs.
    CEGUI::Window* LoadLayoutTemplate() const;
    void CreateViewarea(const ViewareaLook& look);
    Viewarea* GetViewareaUnderMouse() const;
    // The mouse position in the GUI's units, where the pop-up is placed and clicks are measured.
    glm::vec2 GuiMousePosition() const;
    void FollowMouse(double x, double y);
    void EndCameraDrag();
    void ToggleFullscreen();
    // Hides the layout chooser and the view options pop-up; whether either was open.
    bool CloseOverlays();

    std::shared_ptr<draw::RenderSystem> renderSystem_;
    std::shared_ptr<qor::Window> window_;
    std::shared_ptr<CameraController> cameraController_;
    std::unique_ptr<GuiViewareaOptions> viewareaOptions_;
    std::vector<std::shared_ptr<Viewarea>> viewareas_;
    bool shadersPending_ = true;
    bool layoutChanged_ = false;
    // Stored layout files are kept and the user has not acted yet: no save writes.
    bool keptUntilUserActs_ = false;
    // From the user's first action on: the layout that leaves the kept files alone (layout and met set
    // bytes); none when no files are kept.
    std::optional<std::string> keptLayoutBody_;
    bool rightClickPending_ = false;
    bool optionsEnabled_ = true;
    std::vector<unsigned int> lights_;
    struct {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
    } windowedRect_;
    // The view in which the right button went down, until its release; none when it went down outside
    // every view, so such a click neither joins cameras nor opens the options.
    std::optional<unsigned> rightPressedViewarea_;
    CEGUI::Window* rootWindow_ = nullptr;
    // The view-area layout parsed once; every view is a clone of it.
    CEGUI::Window* layoutTemplate_ = nullptr;
    glm::vec2 mousePosition_{0.0f};
    // GUI units.
    glm::vec2 pressPosition_{0.0f};
};

}  // namespace nevo
