/*
 * Ties one view's window, sidebar, gadgets, scene and camera together and translates between them
 * and the stored look. ApplyLook pushes a look into the live objects and then follows the engine's
 * resource notices; GetLook reads the same state back from those objects, so most settings have no
 * second copy here. Input goes through Dispatch to the gadgets, and the S shortcut is considered
 * only after them. Changes that belong in the stored layout end in MarkLayoutChanged, which
 * forwards to the ViewControl. The sidebar has two reasons to be hidden, the user's choice and
 * lack of room, and two flags keep them apart.
 */
#include "NEVO/Viewarea.h"

#include <algorithm>
#include <set>

#include <CEGUI/Element.h>
#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/PushButton.h>

#include "NEVO/Camera.h"
#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Sidebar.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/UsableView.h"
#include "NEVO/internal/ViewareaWindows.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/TextRenderer.h"

namespace nevo {
namespace {

constexpr float FIELD_OF_VIEW = 0.7853982f;
// A near plane of zero or less (typed 0) takes this, which keeps the depth buffer some precision.
constexpr float NEAR_DISTANCE_FOR_ZERO = 0.0001f;
// Smaller positive near planes are kept down to this, so that data a few micrometres across can be
// framed: the depth precision depends on the ratio of far to near, which framing keeps moderate.
constexpr float SMALLEST_NEAR_DISTANCE = 1e-9f;

// The relative part is a share of the parent's size and the pixel part is added to it: {0.5, -10}
// in a parent 800 pixels wide gives 390 pixels.
CEGUI::UDim ToUDim(const CompositeFloat& value) {
    return CEGUI::UDim(value.relative, value.pixels);
}

// The exact inverse of ToUDim, so a position or size set from a look is read back with the same
// two numbers.
CompositeFloat ToComposite(const CEGUI::UDim& value) {
    return CompositeFloat{value.d_scale, value.d_offset};
}

// The id as the stored layout reads it back from its text form: the id itself, unless its type holds a
// ":" (the text is then split at that one). A look of thousands of parts saves without building texts.
ResourceId AsReadBack(const ResourceId& id) {
    return id.type.find(':') == std::string::npos ? id : ResourceId(id.ToString());
}

// Counts as off while there is no engine or it has no general options, so key handling needs no
// null checks of its own.
bool ShortcutsEnabled() {
    const Engine* engine = Engine::GetInstance();
    const GeneralOptions* options = engine ? engine->GetGeneralOptions() : nullptr;
    return options && options->AreShortcutsEnabled();
}

}  // namespace

// The window must already hold the canvas, the sidebar button inside the canvas, and the sidebar,
// because CEGUI's getChild throws for a name it cannot find. The callbacks capture this and
// viewControl_ is a reference, so the view must stay at its address and the ViewControl must
// outlive it.
Viewarea::Viewarea(unsigned id, CEGUI::Window* window, ViewControl& viewControl)
    : id_(id), viewControl_(viewControl), window_(window) {
    gadgetManager_ = std::make_shared<GadgetManager>(this, viewControl);
    // The gadgets decide which resource entries GetLook writes, so a gadget coming or going
    // changes the layout.
    gadgetManager_->AddCreationListener([this](const ResourceId&) { MarkLayoutChanged(); });
    gadgetManager_->AddRemovalListener([this](const ResourceId&) { MarkLayoutChanged(); });

    sidebarButton_ = GetCanvas()->getChild(internal::VIEWAREA_SIDEBAR_BUTTON);
    sidebarButton_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&Viewarea::OnSidebarButtonClicked, this));

    sidebar_ = std::make_unique<Sidebar>(window_->getChild(internal::VIEWAREA_SIDEBAR), gadgetManager_);
    sidebar_->onVisibilityChanged = [this](bool visible) { OnSidebarVisibilityChanged(visible); };
    // A pinned resource stays shown, as one the look holds permanently does.
    sidebar_->onPinned = [this](const ResourceId& id) {
        // From here on GetLook stores the resource as permanent, and OnResourceAdded creates its
        // gadget again if it is removed and later returns.
        permanentResources_.insert(id);
        MarkLayoutChanged();
    };
    // The stored layout names the active resource.
    sidebar_->onActiveChanged = [this](const ResourceId&) { MarkLayoutChanged(); };
    // The sidebar asks for the role when it needs it instead of holding a copy, so resources added
    // to the set later count at once.
    sidebar_->isPermanent = [this](const ResourceId& id) { return permanentResources_.count(id) != 0; };
}

// Unsubscribing comes first, so that no resource notice reaches a view whose sidebar and gadgets
// are already gone.
Viewarea::~Viewarea() {
    if (Engine* engine = Engine::GetInstance()) {
        engine->Unsubscribe(this);
    }
    // The sidebar and the gadgets go while their windows still exist.
    sidebar_.reset();
    // The sidebar was handed this shared pointer too, so it is released before the view gives up
    // its own reference.
    gadgetManager_.reset();
    if (CEGUI::Window* parent = window_->getParent()) {
        parent->removeChild(window_);
    }
    // A later layout makes new clones: the dropped view's windows would otherwise live until the GUI
    // toolkit shuts down.
    CEGUI::WindowManager::getSingleton().destroyWindow(window_);
}

// Meant for a freshly built view: it adds to the role sets and does not empty them. The order
// matters. The window gets its area before the sidebar is fitted to it, and every role is recorded
// before the resources are replayed, since OnResourceAdded decides from the roles what to show.
void Viewarea::ApplyLook(ViewareaLook look) {
    Engine* engine = Engine::GetInstance();
    if (engine) {
        // All three subscriptions use this as their key, which lets the destructor drop them with
        // a single Unsubscribe.
        engine->Subscribe(this, NotifierId::ResourceAdded, [this](const ResourceId& id) { OnResourceAdded(id); });
        engine->Subscribe(this, NotifierId::ResourceChanged, [this](const ResourceId& id) { OnResourceChanged(id); });
        engine->Subscribe(this, NotifierId::ResourceRemoved, [this](const ResourceId& id) { OnResourceRemoved(id); });
    }

    window_->setPosition(CEGUI::UVector2(ToUDim(look.position.x), ToUDim(look.position.y)));
    window_->setSize(CEGUI::USize(ToUDim(look.size.width), ToUDim(look.size.height)));

    if (look.sidebarEnabled) {
        sidebar_->SetVisible(look.sidebarVisible);
        sidebarButton_->setVisible(true);
    } else {
        sidebar_->SetVisible(false);
        sidebarButton_->setVisible(false);
    }
    // Assigned after the SetVisible calls above, so a visibility callback they raise still sees
    // the earlier value when it decides whether to resize the canvas.
    sidebarEnabled_ = look.sidebarEnabled;
    FitSidebarToSize();

    // Near goes before far because SetFar raises its value to at least the current near distance.
    SetNear(look.nearDistance);
    SetFar(look.farDistance);

    const std::shared_ptr<draw::Scene> scene = GetScene();
    scene->showAxes = look.axesVisible;
    scene->groundGrid = static_cast<draw::GroundGrid>(look.gridMode);
    scene->gridSize = look.gridUnits;

    Camera* camera = GetCamera();
    camera->SetPose(look.camera.pose);
    camera->SetFixedRotationAxis(look.camera.fixedRotationAxis);
    camera->SetFixedRotationEnabled(look.camera.fixedRotationEnabled);

    for (const ResourceLook& resourceLook : look.resourceLooks) {
        ApplyResourceLook(resourceLook);
    }
    if (const ResourceRegistry* registry = internal::Registry()) {
        // The global looks come after the view's own. An AUTO_SELECT among them therefore replaces
        // the active resource the view had stored, as activeResource_ holds one id and the last
        // one wins.
        ApplyResourceLook(registry->GetGlobalResourceLook(GlobalResource::CameraAnimator));
        ApplyResourceLook(registry->GetGlobalResourceLook(GlobalResource::Debugger));
        // Resources registered before the subscription send no further notice, so they are
        // replayed here as if just added; without this they would stay unshown.
        for (const ResourceId& id : registry->GetResourceIds()) {
            OnResourceAdded(id);
        }
    }
    sidebar_->SetToolbar(look.cameraAnimatorEnabled, look.settingsEnabled);
}

// Records the roles and leaves showing the resource to OnResourceAdded. Two entries for one id,
// PERMANENT and AUTO_SELECT, fill both roles, which is how GetLook stores a pinned active
// resource. The enabled flags work one way: false disables, while true does not undo an earlier
// disable.
void Viewarea::ApplyResourceLook(const ResourceLook& look) {
    if (look.displayMode == ResourceLook::PERMANENT) {
        permanentResources_.insert(look.id);
    } else if (look.displayMode == ResourceLook::AUTO_SELECT) {
        activeResource_ = look.id;
    }
    if (!look.selectEnabled) {
        sidebar_->DisableSelection(look.id);
    }
    if (!look.guiEnabled) {
        sidebar_->DisableGui(look.id);
    }
}

// Each gadget gives at least one resource entry; resources without a gadget are reported by
// GetUnshownResources instead.
ViewareaLook Viewarea::GetLook() const {
    ViewareaLook look;
    const CEGUI::UVector2 position = window_->getPosition();
    const CEGUI::USize size = window_->getSize();
    look.position = CompositePosition{ToComposite(position.d_x), ToComposite(position.d_y)};
    look.size = CompositeSize{ToComposite(size.d_width), ToComposite(size.d_height)};
    look.sidebarEnabled = sidebarEnabled_;
    // The user's choice: a sidebar hidden only for the view's size shows again in a larger window.
    look.sidebarVisible = sidebar_->IsVisible() || sidebarHiddenForSize_;

    const Camera* camera = GetCamera();
    look.camera.fixedRotationEnabled = camera->IsFixedRotationEnabled();
    look.camera.fixedRotationAxis = camera->GetFixedRotationAxis();
    look.camera.pose = camera->GetPose();

    const std::shared_ptr<draw::Scene> scene = GetScene();
    look.axesVisible = scene->showAxes;
    look.gridMode = static_cast<std::int32_t>(scene->groundGrid);
    look.gridUnits = scene->gridSize;
    look.nearDistance = scene->GetNearDistance();
    look.farDistance = scene->GetFarDistance();

    const ResourceId active = sidebar_->GetActiveResource();
    const std::set<ResourceId>& guiDisabled = sidebar_->GetGuiDisabled();
    const std::set<ResourceId>& selectionDisabled = sidebar_->GetSelectionDisabled();
    gadgetManager_->ForEachGadget([&](Gadget& gadget) {
        const bool isActive = gadget.GetResourceId() == active;
        const bool isPermanent = permanentResources_.count(gadget.GetResourceId()) != 0;
        ResourceLook resourceLook;
        resourceLook.id = AsReadBack(gadget.GetResourceId());
        // Only a gadget that is active and not pinned is stored as AUTO_SELECT. One that is
        // neither active nor pinned becomes PERMANENT, so that what is on screen now is shown
        // again in the next run.
        resourceLook.displayMode = isActive && !isPermanent ? ResourceLook::AUTO_SELECT : ResourceLook::PERMANENT;
        resourceLook.guiEnabled = guiDisabled.count(gadget.GetResourceId()) == 0;
        resourceLook.selectEnabled = selectionDisabled.count(gadget.GetResourceId()) == 0;
        look.resourceLooks.push_back(resourceLook);
        // One display mode per entry: a permanent resource that is also the active one gets a second
        // entry, so the next run both keeps it shown whatever is picked and selects it again.
        if (isActive && isPermanent) {
            resourceLook.displayMode = ResourceLook::AUTO_SELECT;
            look.resourceLooks.push_back(resourceLook);
        }
    });
    return look;
}

// The counterpart of GetLook for registered resources that have no gadget here. NO_ROLE makes
// ApplyResourceLook take over just the disabled flags, without pinning or selecting anything.
// Without a registry the list is empty.
std::vector<ResourceLook> Viewarea::GetUnshownResources() const {
    std::vector<ResourceLook> unshown;
    const ResourceRegistry* registry = internal::Registry();
    if (!registry) {
        return unshown;
    }
    const std::set<ResourceId>& guiDisabled = sidebar_->GetGuiDisabled();
    const std::set<ResourceId>& selectionDisabled = sidebar_->GetSelectionDisabled();
    for (const ResourceId& id : registry->GetResourceIds()) {
        if (gadgetManager_->HasGadget(id)) continue;
        ResourceLook hidden;
        hidden.id = AsReadBack(id);
        hidden.displayMode = ResourceLook::NO_ROLE;
        hidden.guiEnabled = guiDisabled.count(id) == 0;
        hidden.selectEnabled = selectionDisabled.count(id) == 0;
        unshown.push_back(std::move(hidden));
    }
    return unshown;
}

// The position matters to the sidebar as well as the size, because the fit is worked out from both
// together with the parent's size. This does not call MarkLayoutChanged itself.
void Viewarea::SetPosition(const CompositePosition& position) {
    window_->setPosition(CEGUI::UVector2(ToUDim(position.x), ToUDim(position.y)));
    window_->notifyScreenAreaChanged(true);
    FitSidebarToSize();
}

void Viewarea::SetSize(const CompositeSize& size) {
    window_->setSize(CEGUI::USize(ToUDim(size.width), ToUDim(size.height)));
    window_->notifyScreenAreaChanged(true);
    FitSidebarToSize();
}

// Hands the sidebar's current state and the view's shown size to the size rule and applies the
// answer. If the rule hides a visible sidebar and reports it as hidden for size, IsVisible is
// false but sidebarHiddenForSize_ is true, so GetLook still stores the sidebar as visible.
void Viewarea::FitSidebarToSize() {
    const CEGUI::UVector2 position = window_->getPosition();
    const CEGUI::USize size = window_->getSize();
    const CEGUI::Sizef parent = window_->getParentPixelSize();
    const glm::vec2 shown = internal::ShownViewSize(CompositePosition{ToComposite(position.d_x), ToComposite(position.d_y)},
                                                    CompositeSize{ToComposite(size.d_width), ToComposite(size.d_height)},
                                                    glm::vec2(parent.d_width, parent.d_height));
    const internal::SidebarState fitted = internal::FitSidebar({sidebar_->IsVisible(), sidebarHiddenForSize_}, shown);
    if (fitted.shown != sidebar_->IsVisible()) {
        // Tells OnSidebarVisibilityChanged that this change comes from the size rule, so it
        // neither clears the hidden-for-size flag nor marks the layout. It must cover just this
        // one call, or a user's change would be taken for the rule's.
        fittingSidebar_ = true;
        sidebar_->SetVisible(fitted.shown);
        fittingSidebar_ = false;
    }
    sidebarHiddenForSize_ = fitted.hiddenForSize;
}

void Viewarea::Update(float seconds) {
    sidebar_->Update();
    gadgetManager_->ForEachGadget([seconds](Gadget& gadget) { gadget.Update(seconds); });
}

void Viewarea::RenderTexts(draw::TextRenderer* textRenderer) {
    if (textRenderer) {
        gadgetManager_->RenderTexts(*textRenderer);
    }
}

// Consuming an event does not stop it: later gadgets still receive it, along with the status so
// far. With three gadgets of which the second consumes, the first two are passed NotConsumed and
// the third Consumed. The result stays Consumed whatever the third returns, and is NotConsumed
// when there are no gadgets.
template <typename Slot>
EventStatus Viewarea::Dispatch(const Slot& slot) const {
    EventStatus status = EventStatus::NotConsumed;
    gadgetManager_->ForEachGadget([&](Gadget& gadget) {
        if (slot(gadget, status) == EventStatus::Consumed) {
            status = EventStatus::Consumed;
        }
    });
    return status;
}

EventStatus Viewarea::KeyPressed(Key key, const ModKeys& mods) {
    // Read before the gadgets run, so a gadget that changes the option while handling this key
    // does not affect the same press.
    const bool shortcuts = ShortcutsEnabled();
    const EventStatus status =
        Dispatch([&](Gadget& gadget, EventStatus running) { return gadget.KeyPressed(key, mods, running); });
    if (status == EventStatus::NotConsumed && key == Key::S && shortcuts) {
        // Counts as the user's choice: the visibility callback runs outside the size rule and so
        // clears the hidden-for-size flag. The returned status remains NotConsumed.
        sidebar_->SetVisible(!sidebar_->IsVisible());
    }
    return status;
}

EventStatus Viewarea::KeyReleased(Key key, const ModKeys& mods) {
    return Dispatch([&](Gadget& gadget, EventStatus running) { return gadget.KeyReleased(key, mods, running); });
}

EventStatus Viewarea::MouseButtonPressed(MouseButton button, const ModKeys& mods) {
    return Dispatch(
        [&](Gadget& gadget, EventStatus running) { return gadget.MouseButtonPressed(button, mods, running); });
}

EventStatus Viewarea::MouseButtonReleased(MouseButton button, const ModKeys& mods) {
    return Dispatch(
        [&](Gadget& gadget, EventStatus running) { return gadget.MouseButtonReleased(button, mods, running); });
}

EventStatus Viewarea::MouseWheel(float change) {
    return Dispatch([&](Gadget& gadget, EventStatus running) { return gadget.MouseWheel(change, running); });
}

EventStatus Viewarea::MouseMoved(float x, float y) {
    return Dispatch([&](Gadget& gadget, EventStatus running) { return gadget.MouseMoved(x, y, running); });
}

EventStatus Viewarea::ViewResized(unsigned width, unsigned height) {
    return Dispatch([&](Gadget& gadget, EventStatus running) { return gadget.ViewResized(width, height, running); });
}

// One entry per gadget, so resources the view does not show are absent. The resource pointer is
// null when there is no registry.
std::vector<ActiveResourceInfo> Viewarea::GetActiveResources() const {
    const ResourceRegistry* registry = internal::Registry();
    const ResourceId active = sidebar_->GetActiveResource();
    std::vector<ActiveResourceInfo> result;
    gadgetManager_->ForEachGadget([&](Gadget& gadget) {
        ActiveResourceInfo info;
        info.resource = registry ? registry->Get(gadget.GetResourceId()) : nullptr;
        info.viewareaId = id_;
        info.isActive = gadget.GetResourceId() == active;
        result.push_back(info);
    });
    return result;
}

// The position must be in the same pixel coordinates as the scene's viewport. Fractions are cut
// off before the test, so 10.7 is tested as 10.
bool Viewarea::IsUnderMouse(const glm::vec2& position) const {
    const geom::TRect<int> viewport = GetScene()->GetProjectionParams().GetViewport();
    return viewport.Contains(glm::ivec2(static_cast<int>(position.x), static_cast<int>(position.y)));
}

void Viewarea::MarkLayoutChanged() const {
    viewControl_.MarkLayoutChanged();
}

std::shared_ptr<draw::Scene> Viewarea::GetScene() const {
    return gadgetManager_->GetScene();
}

Camera* Viewarea::GetCamera() const {
    return gadgetManager_->GetCamera();
}

void Viewarea::ResetCamera() {
    gadgetManager_->ResetCamera();
    // The home position lies inside any data larger than a few units: frame what the view shows.
    gadgetManager_->FocusAll();
}

CEGUI::Window* Viewarea::GetCanvas() const {
    return window_->getChild(internal::VIEWAREA_CANVAS);
}

int Viewarea::AddRenderer(const ResourceId& id, std::shared_ptr<draw::Renderer> renderer,
                          std::shared_ptr<draw::Style> style, unsigned char layer) {
    return gadgetManager_->AddRenderer(id, std::move(renderer), std::move(style), layer);
}

void Viewarea::RemoveRenderer(const ResourceId& id, int handle) {
    gadgetManager_->RemoveRenderer(id, handle);
}

// The scene holds the only copy of the axes and grid settings. GetLook reads them from there, so a
// setter needs just the write and the layout mark.
void Viewarea::SetAxesVisible(bool visible) {
    GetScene()->showAxes = visible;
    MarkLayoutChanged();
}

bool Viewarea::IsAxesVisible() const {
    return GetScene()->showAxes;
}

void Viewarea::SetGridMode(int plane) {
    // The cast checks nothing, so the caller must pass a number that is a GroundGrid value.
    GetScene()->groundGrid = static_cast<draw::GroundGrid>(plane);
    MarkLayoutChanged();
}

int Viewarea::GetGridMode() const {
    return static_cast<int>(GetScene()->groundGrid);
}

void Viewarea::SetGridUnits(float units) {
    GetScene()->gridSize = units;
    MarkLayoutChanged();
}

float Viewarea::GetGridUnits() const {
    return GetScene()->gridSize;
}

// A distance of 0 becomes 0.0001, 1e-12 becomes 1e-9 and 0.5 stays as it is. A NaN fails the
// comparison and also takes 0.0001. The far distance is not adjusted here, so a caller changing
// both sets near first.
void Viewarea::SetNear(float distance) {
    nearDistance_ = distance > 0.0f ? std::max(distance, SMALLEST_NEAR_DISTANCE) : NEAR_DISTANCE_FOR_ZERO;
    ApplyProjection();
}

// With near at 0.1, a far distance of 0.05 is raised to 0.1.
void Viewarea::SetFar(float distance) {
    farDistance_ = std::max(distance, nearDistance_);
    ApplyProjection();
}

// The projection is set as a whole, so a change to either distance passes both again.
void Viewarea::ApplyProjection() {
    GetScene()->SetProjectionPersp(FIELD_OF_VIEW, nearDistance_, farDistance_);
    MarkLayoutChanged();
}

std::pair<float, float> Viewarea::GetNearFar() const {
    return {nearDistance_, farDistance_};
}

// Clearing the flag matters even when the visibility does not change. If the size rule has hidden
// the sidebar and the user now asks for hidden, GetLook reports it as hidden and a larger window
// does not bring it back.
void Viewarea::SetSidebarVisible(bool visible) {
    // The user's choice, also where it leaves the sidebar as the size rule had it.
    sidebarHiddenForSize_ = false;
    sidebar_->SetVisible(visible);
}

bool Viewarea::IsSidebarVisible() const {
    return sidebar_->IsVisible();
}

// Runs for the engine's notices and for the replay in ApplyLook. The active role is tested first,
// so an id that has both roles is selected through the sidebar and not created here. An id with
// neither role gets no gadget. activeResource_ comes from the looks, not from the user's latest
// pick.
void Viewarea::OnResourceAdded(const ResourceId& id) {
    // Shown or not, the view has met the resource: the met set stored beside the layout changes.
    MarkLayoutChanged();
    if (id == activeResource_) {
        sidebar_->SelectResource(id);
    } else if (permanentResources_.count(id) != 0) {
        gadgetManager_->Create(id);
    }
}

// The gadget is replaced, not updated, so any state it held goes with it. Resources the view does
// not show are left alone, since Create would otherwise bring them on screen.
void Viewarea::OnResourceChanged(const ResourceId& id) {
    if (!gadgetManager_->HasGadget(id)) {
        return;
    }
    gadgetManager_->Remove(id);
    gadgetManager_->Create(id);
    internal::RequestRedraw();
}

// The layout is marked before the gadget test because the removal of an unshown resource also
// changes what GetUnshownResources returns. The roles are kept, so a pinned resource is shown
// again if the same id comes back.
void Viewarea::OnResourceRemoved(const ResourceId& id) {
    MarkLayoutChanged();
    if (!gadgetManager_->HasGadget(id)) {
        return;
    }
    gadgetManager_->Remove(id);
    internal::RequestRedraw();
}

void Viewarea::OnSidebarVisibilityChanged(bool visible) {
    sidebarButton_->setProperty("Glyph", visible ? "Icons16px/right" : "Icons16px/left");
    if (sidebarEnabled_) {
        const float width = visible ? sidebar_->GetWidth() : 0.0f;
        CEGUI::Window* canvas = GetCanvas();
        // Full width of the view less the sidebar: with a sidebar of 200 pixels in a view of 1000,
        // the canvas gets 800. This and the glyph also apply when the size rule made the change,
        // so both come before the early return below.
        canvas->setWidth(CEGUI::UDim(1.0f, -width));
    }
    // The size rule leaves the user's choice, and with it the stored layout, as it was; any other change
    // (S, the sidebar's button, the host) is the user's, and the rule no longer brings the sidebar back.
    if (fittingSidebar_) {
        return;
    }
    sidebarHiddenForSize_ = false;
    MarkLayoutChanged();
}

// Goes through SetSidebarVisible so that a click overrides the size rule; returning true tells
// CEGUI that the event was handled.
bool Viewarea::OnSidebarButtonClicked(const CEGUI::EventArgs&) {
    SetSidebarVisible(!IsSidebarVisible());
    return true;
}

}  // namespace nevo
