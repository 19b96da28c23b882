#pragma once
// One view of the window: a GUI rectangle with its own scene, camera, gadgets, settings and sidebar.
// The view control creates, updates and renders the views and routes the window's input to them.

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/ActiveResourceInfo.h"
#include "NEVO/EventStatus.h"
#include "NEVO/Key.h"
#include "NEVO/ModKeys.h"
#include "NEVO/MouseButton.h"
#include "NEVO/ResourceId.h"
#include "NEVO/ViewareaLook.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace nevo {

namespace draw {
class Renderer;
class Scene;
struct Style;
class TextRenderer;
}  // namespace draw

class Camera;
class GadgetManager;
class Sidebar;
class ViewControl;

class NEVO_EXPORT Viewarea {
public:
    // The window is a clone of the view-area layout, owned by the GUI toolkit; the view control owns the
    // view and keeps its layout.
    Viewarea(unsigned id, CEGUI::Window* window, ViewControl& viewControl);
    // Leaves the hub and takes the window off its parent; the gadgets are terminated.
    virtual ~Viewarea();
    Viewarea(const Viewarea&) = delete;
    Viewarea& operator=(const Viewarea&) = delete;

    // Once, right after creation: subscribes to the resource notifications and applies every setting.
    void ApplyLook(ViewareaLook look);
    // Every shown resource is listed: the active one to be selected again, the others permanent; one that
    // is both is listed twice, permanent first.
    ViewareaLook GetLook() const;
    // Every other resource of the registry, in the registry's order, without a role and with its panel
    // and selection switches: the view has met it and does not show it (the user hid it, or its look gave
    // it no role), which the next start tells from a resource the view has never met.
    std::vector<ResourceLook> GetUnshownResources() const;
    // Both fit the sidebar to the new size (FitSidebarToSize).
    void SetPosition(const CompositePosition& position);
    void SetSize(const CompositeSize& size);
    // Hides a shown sidebar where the view is too small for it beside the smallest canvas, and shows the
    // one it hid so once the view is large enough again; one the user hid stays hidden. The view control
    // calls it when the window's size changes.
    void FitSidebarToSize();

    void Update(float seconds);
    void RenderTexts(draw::TextRenderer* textRenderer);

    // Input: each event passes every gadget in map order with a running status, without early stop;
    // the result is the final status.
    virtual EventStatus KeyPressed(Key key, const ModKeys& mods);
    virtual EventStatus KeyReleased(Key key, const ModKeys& mods);
    virtual EventStatus MouseButtonPressed(MouseButton button, const ModKeys& mods);
    virtual EventStatus MouseButtonReleased(MouseButton button, const ModKeys& mods);
    virtual EventStatus MouseWheel(float change);
    virtual EventStatus MouseMoved(float x, float y);
    virtual EventStatus ViewResized(unsigned width, unsigned height);

    std::vector<ActiveResourceInfo> GetActiveResources() const;
    // Window pixels; the scene's left and top edges belong to the view, the right and bottom do not.
    bool IsUnderMouse(const glm::vec2& position) const;
    // The view layout file is written in this frame's view-control update.
    void MarkLayoutChanged() const;

    unsigned GetId() const { return id_; }
    std::shared_ptr<draw::Scene> GetScene() const;
    Camera* GetCamera() const;
    // The camera goes home, then frames everything the view shows that can be framed.
    void ResetCamera();
    CEGUI::Window* GetWindow() const { return window_; }
    CEGUI::Window* GetCanvas() const;
    std::shared_ptr<GadgetManager> GetGadgetManager() const { return gadgetManager_; }

    int AddRenderer(const ResourceId& id, std::shared_ptr<draw::Renderer> renderer, std::shared_ptr<draw::Style> style,
                    unsigned char layer);
    void RemoveRenderer(const ResourceId& id, int handle);

    void SetAxesVisible(bool visible);
    bool IsAxesVisible() const;
    // 0 none, 1 XY, 2 YZ, 3 ZX.
    void SetGridMode(int plane);
    int GetGridMode() const;
    void SetGridUnits(float units);
    float GetGridUnits() const;
    // Near is kept when positive (down to 1e-9, for tiny data) and becomes 0.0001 otherwise; far is at
    // least near. Both re-apply the perspective projection.
    void SetNear(float distance);
    void SetFar(float distance);
    std::pair<float, float> GetNearFar() const;

    // Owned by the view area.
    Sidebar* GetSidebar() const { return sidebar_.get(); }
    bool IsSidebarEnabled() const { return sidebarEnabled_; }
    // The user's choice (the sidebar's button, the host): the size rule no longer brings it back.
    void SetSidebarVisible(bool visible);
    bool IsSidebarVisible() const;

private:
    void ApplyResourceLook(const ResourceLook& look);
    void OnResourceAdded(const ResourceId& id);
    void OnResourceChanged(const ResourceId& id);
    void OnResourceRemoved(const ResourceId& id);
    void OnSidebarVisibilityChanged(bool visible);
    bool OnSidebarButtonClicked(const CEGUI::EventArgs& args);
    void ApplyProjection();
    template <typename Slot>
    EventStatus Dispatch(const Slot& slot) const;

    unsigned id_;
    ViewControl& viewControl_;
    float nearDistance_ = 0.0f;
    float farDistance_ = 0.0f;
    ResourceId activeResource_;
    std::shared_ptr<GadgetManager> gadgetManager_;
    std::unique_ptr<Sidebar> sidebar_;
    CEGUI::Window* window_;
    CEGUI::Window* sidebarButton_ = nullptr;
    bool sidebarEnabled_ = true;
    // The sidebar is hidden for the view's size only, not by the user.
    bool sidebarHiddenForSize_ = false;
    // Set while FitSidebarToSize shows or hides the sidebar.
    bool fittingSidebar_ = false;
    // Shown whatever is selected: from the look, and pinned in the sidebar. Only asked whether it holds
    // an id, once for every resource added: hashed, as a look may name thousands.
    std::unordered_set<ResourceId> permanentResources_;
};

}  // namespace nevo
