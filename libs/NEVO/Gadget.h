#pragma once
// Presents one resource in one view: adds the resource's renderers to the view's scene, fills the
// sidebar with its controls, takes part in the view's input chain and keeps a per-view state file.

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <glm/vec3.hpp>

#include "NEVO/EventStatus.h"
#include "NEVO/Framing.h"
#include "NEVO/Key.h"
#include "NEVO/ModKeys.h"
#include "NEVO/MouseButton.h"
#include "NEVO/ResourceId.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "nevo_export.h"

namespace CEGUI {
class Element;
}

namespace nevo {

namespace draw {
class Renderer;
struct Style;
class TextRenderer;
}  // namespace draw

class Camera;
class GuiGenerator;
class Resource;
class Viewarea;

// Held by std::shared_ptr; the view's gadget manager keeps it while the resource is shown there. The
// resource must outlive its gadgets.
class NEVO_EXPORT Gadget {
public:
    // Subscribes to GUI value changes of the resource, which save the state file once the values rest.
    explicit Gadget(const Resource* resource);
    // Copies the state; the copy makes no subscription of its own.
    Gadget(const Gadget& other);
    Gadget& operator=(const Gadget&) = delete;
    // Leaves the notification hub, so a gadget dropped without Terminate is never called again; a change
    // not written yet is lost (Terminate writes it).
    virtual ~Gadget();

    virtual void Initialize();
    // Writes a pending state change and leaves the notification hub; the gadget manager removes the
    // scene instances.
    virtual void Terminate();
    virtual void GenerateGui(GuiGenerator& generator);
    virtual void Update(float seconds);
    // A gadget that can frame its data fills the point to look at and the eye and returns true.
    virtual bool FocusCamera(glm::vec3& target, glm::vec3& position) const;

    // Event slots: each receives the running status of the view's dispatch and returns its own.
    virtual EventStatus KeyPressed(Key key, const ModKeys& mods, EventStatus status);
    virtual EventStatus KeyReleased(Key key, const ModKeys& mods, EventStatus status);
    virtual EventStatus MouseButtonPressed(MouseButton button, const ModKeys& mods, EventStatus status);
    virtual EventStatus MouseButtonReleased(MouseButton button, const ModKeys& mods, EventStatus status);
    virtual EventStatus MouseWheel(float change, EventStatus status);
    virtual EventStatus MouseMoved(float x, float y, EventStatus status);
    virtual EventStatus ViewResized(unsigned width, unsigned height, EventStatus status);

    // Called while the view's texts are queued for the frame.
    virtual void RenderTexts(draw::TextRenderer& textRenderer);

    // The scene instance handle, or -1 (also before Initialize, with a warning).
    virtual int AddRenderer(const std::shared_ptr<draw::Renderer>& renderer, const std::shared_ptr<draw::Style>& style,
                            unsigned char layer) const;
    virtual void RemoveRenderer(int handle) const;

    // The gadget manager sets the view before Initialize.
    void SetViewarea(Viewarea* viewarea);
    // The camera of the gadget's view; null before the view is set.
    Camera* GetCamera() const;
    draw::ProjectionParams GetProjectionParams();
    void SetNearFar(float nearDistance, float farDistance) const;
    // The region the last FocusCamera framed through FrameSphere; none for gadgets that place the eye
    // otherwise. The gadget manager frames several gadgets together with it.
    const std::optional<BoundingSphere>& GetFramedSphere() const { return framedSphere_; }
    void AddCeguiElement(CEGUI::Element* element);

    const ResourceId& GetResourceId() const { return id_; }
    const Resource* GetResource() const { return resource_; }
    bool IsInitialized() const { return initialized_; }

    // Writes the state file through a temporary file that replaces it only when complete; false when the
    // state was never loaded, before Initialize, or when the file cannot be written (logged, and the
    // former file is kept).
    bool SaveState() const;

protected:
    // Reads the state file when there is one; later saves are allowed from here on. A file that another
    // program made since the engine's last update is found from the next update on.
    void LoadState();
    // Each class level reads and writes its own version word first; a level whose stored version
    // differs ends the reading there.
    virtual bool ReadFromStream(std::istream& stream);
    virtual void WriteToStream(std::ostream& stream) const;
    static bool ReadStateVersion(std::istream& stream, unsigned expected);
    static void WriteStateVersion(std::ostream& stream, unsigned version);

    void DrawOnNextUpdate() const;
    // Focus helper: the target is the sphere's centre and the eye sees the whole sphere from the
    // (1, 1, 1) side for the view's field of view; the view's clipping planes are fitted to it. A sphere
    // that is not framable (IsFramable) is refused with false, and nothing is changed; the first refusal
    // logs a warning.
    bool FrameSphere(const BoundingSphere& sphere, glm::vec3& target, glm::vec3& position) const;
    // 0 while no view is set.
    unsigned GetViewAreaId() const;
    // The state file's path; its name tells the messages about a damaged state apart. Each resource has
    // its own file per view, named after its type, the view and a plain form of its name with a hash of
    // the whole id; a resource that is the only one of its type and has no such file yet uses the type's
    // file "<type>State<view>.bin" instead, as hosts with one resource per type always have.
    std::string GetStateFileName() const;

private:
    void LeaveHub();
    bool TestInitialization(const std::string& name) const;
    // Whether the registry holds another resource of this resource's type.
    bool SharesTypeWithOthers() const;

    // The flags last: a view of thousands of parts holds as many gadgets.
    ResourceId id_;
    const Resource* resource_;
    Viewarea* viewarea_ = nullptr;
    mutable std::optional<BoundingSphere> framedSphere_;
    bool initialized_ = false;
    bool stateLoaded_ = false;
    mutable bool unframableReported_ = false;
};

}  // namespace nevo
