#pragma once
// The gadgets of one view, with the view's scene and camera: creates a resource's gadget, keeps the
// scene instances each gadget added, and keeps the scene's viewport on the view's canvas. A view area owns one.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace nevo {

namespace internal {
class ToolkitConnections;
}  // namespace internal

namespace draw {
class Renderer;
class Scene;
struct Style;
class TextRenderer;
}  // namespace draw

class Camera;
class Gadget;
class Viewarea;
class ViewControl;

class NEVO_EXPORT GadgetManager {
public:
    using Listener = std::function<void(const ResourceId&)>;

    struct ActiveGadget {
        std::shared_ptr<Gadget> gadget;
        // Scene instances added for the resource in this view.
        std::set<int> handles;
    };

    // Makes the view's scene and camera and registers them with the view control, which owns the view.
    GadgetManager(Viewarea* viewarea, ViewControl& viewControl);
    // Terminates every gadget in map order.
    ~GadgetManager();
    GadgetManager(const GadgetManager&) = delete;
    GadgetManager& operator=(const GadgetManager&) = delete;

    // Asks the registered resource for its gadget, initialises and announces it; null (with a
    // warning) when the resource gives none or is not registered. A gadget the view already has for
    // the resource is replaced, its scene instances removed.
    std::shared_ptr<Gadget> Create(const ResourceId& id);
    // Removes the gadget with its scene instances, then tells the removal listeners.
    void Remove(const ResourceId& id);
    bool HasGadget(const ResourceId& id) const;
    // Throws std::runtime_error for an id without a gadget.
    std::shared_ptr<Gadget> GetGadget(const ResourceId& id) const;
    std::size_t GetGadgetCount() const;
    // In the order of the resource ids (type name first), not in creation order.
    void ForEachGadget(const std::function<void(Gadget&)>& function) const;

    // The scene instance handle, or -1 when the scene refuses the pair.
    int AddRenderer(const ResourceId& id, std::shared_ptr<draw::Renderer> renderer, std::shared_ptr<draw::Style> style,
                    unsigned char layer);
    void RemoveRenderer(const ResourceId& id, int handle);

    void AddCreationListener(const Listener& listener);
    void AddRemovalListener(const Listener& listener);

    std::shared_ptr<draw::Scene> GetScene() const;
    // Owned by the manager.
    Camera* GetCamera() const;
    void ResetCamera();
    void RenderTexts(draw::TextRenderer& textRenderer);
    // Frames the resource's data; false leaves the camera untouched. An id without a gadget gives false
    // with a warning.
    bool FocusCamera(const ResourceId& id);
    // Frames every gadget's data together: one gadget as its own focus does, several by the sphere that
    // holds all their framed spheres. False, with the camera untouched, when no gadget can frame.
    bool FocusAll();
    // The scene's viewport becomes the canvas's screen rectangle times the window's content scale.
    void UpdateViewport();

private:
    // Orders the entries by the ids their keys point to, and finds them by an id alone.
    struct IdLess {
        using is_transparent = void;
        bool operator()(const ResourceId* a, const ResourceId* b) const { return *a < *b; }
        bool operator()(const ResourceId& a, const ResourceId* b) const { return a < *b; }
        bool operator()(const ResourceId* a, const ResourceId& b) const { return *a < b; }
    };
    // A shown gadget with the scene instances it added; most gadgets add one, which needs no list.
    struct Entry {
        std::shared_ptr<Gadget> gadget;
        // Made with the second handle.
        std::unique_ptr<std::vector<int>> moreHandles;
        // The key's id for a gadget that names another resource than the one it was made for; the key
        // of any other entry is the gadget's own id, so a view of thousands of parts keeps no copies.
        std::unique_ptr<const ResourceId> ownId;
        int firstHandle = -1;

        void AddHandle(int handle);
        void RemoveHandle(int handle);
        // In ascending order.
        std::vector<int> Handles() const;
    };
    using Entries = std::map<const ResourceId*, Entry, IdLess>;

    bool OnAreaChanged(const CEGUI::EventArgs& args);
    // Takes the gadget out of the view: its scene instances, its entry, then the gadget itself.
    void TakeOut(Entries::iterator entry);
    // The first entry whose id is not less than the given one. The parts of a file mostly come in the
    // order of their names, so the place after the gadget made last is tried before a search.
    Entries::iterator PlaceOf(const ResourceId& id);
    // The entry of the id, or the end. The gadget made last is compared before the map is searched:
    // its own start, its view's sidebar and its renderers ask for it right away.
    Entries::iterator Find(const ResourceId& id);
    Entries::const_iterator Find(const ResourceId& id) const;

    Viewarea* viewarea_;
    ViewControl& viewControl_;
    CEGUI::Window* canvas_;
    std::shared_ptr<draw::Scene> scene_;
    std::shared_ptr<Camera> camera_;
    Entries gadgets_;
    // The entry made last, or the end once it is gone.
    Entries::iterator recent_;
    // The gadgets in map order for the walks of every frame, made again on the first walk after a
    // change. A walk holds its own reference, so a change during the walk leaves its list whole, and
    // one that finds another list here (or none) knows the gadgets changed.
    using WalkOrder = std::vector<std::shared_ptr<Gadget>>;
    mutable std::shared_ptr<const WalkOrder> walkOrder_;
    std::vector<Listener> creationListeners_;
    std::vector<Listener> removalListeners_;
    // The view's windows outlive the manager for a moment while the view goes.
    std::unique_ptr<internal::ToolkitConnections> areaConnections_;
};

}  // namespace nevo
