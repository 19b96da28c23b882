/*
 * Keeps the gadgets of one view in a map from resource id to gadget and scene handles, next to a
 * scene and camera shared with the view control. Create enters a gadget in the map before
 * initialising it, so that renderers added through AddRenderer meanwhile are booked to its entry;
 * TakeOut later clears the scene by those handles. recent_ and walkOrder_ are derived from the
 * map, so code that adds or erases an entry must bring both up to date. Size and move events of
 * the view's windows end in UpdateViewport, which carries the canvas rectangle over to the scene.
 */
#include "NEVO/GadgetManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include <CEGUI/Element.h>
#include <CEGUI/Window.h>

#include "NEVO/Camera.h"
#include "NEVO/Engine.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/Framing.h"
#include "NEVO/Gadget.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/ToolkitConnections.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "QOR/Window.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

std::runtime_error MissingGadget(const ResourceId& id) {
    return std::runtime_error("View with id '" + id.ToString() + "' do not exist.");
}

// A view placed far outside the window (or sized so) must not overflow the integer viewport maths: pixel
// values are held to a range whose sums still fit an int.
int ToViewportPixels(float value) {
    // The limit is 268435456, a power of two that a float holds exactly. Even four such values add
    // up to 1073741824, which is still below the int maximum of 2147483647.
    constexpr float LIMIT = 1 << 28;
    // NaN would pass both comparisons below as false and reach the cast, where its conversion to
    // int is undefined.
    if (std::isnan(value)) return 0;
    if (value <= -LIMIT) return -(1 << 28);
    if (value >= LIMIT) return 1 << 28;
    // The cast cuts towards zero: 10.9 becomes 10 and -0.5 becomes 0.
    return static_cast<int>(value);
}

}  // namespace

// The members are initialised in the order of their declaration: the scene before the camera,
// which takes its raw pointer, and gadgets_ before recent_, which starts as its end.
GadgetManager::GadgetManager(Viewarea* viewarea, ViewControl& viewControl)
    : viewarea_(viewarea),
      viewControl_(viewControl),
      canvas_(viewarea->GetCanvas()),
      scene_(std::make_shared<draw::Scene>(0, 0, 0, 0)),
      camera_(std::make_shared<Camera>(scene_.get())),
      recent_(gadgets_.end()),
      areaConnections_(std::make_unique<internal::ToolkitConnections>()) {
    camera_->Reset();
    viewControl_.AddScene(scene_, camera_);
    // The scene was made with an empty viewport, so it gets its real rectangle here instead of
    // waiting for the first size or move event.
    UpdateViewport();

    const auto subscribe = [this](CEGUI::Window* window) {
        for (const CEGUI::String& event : {CEGUI::Element::EventSized, CEGUI::Element::EventMoved}) {
            // The subscriber holds a bare pointer to this manager, so each connection is kept for
            // the destructor to cut.
            areaConnections_->Add(
                window->subscribeEvent(event, CEGUI::Event::Subscriber(&GadgetManager::OnAreaChanged, this)));
        }
    };
    subscribe(viewarea_->GetWindow());
    subscribe(canvas_);

    // The stored view layout holds every view's camera.
    // The camera controller shares the camera and may outlive this manager (and its view control), so
    // the callback asks for the running view control instead of keeping one.
    camera_->SubscribeChange([] {
        const Engine* engine = Engine::GetInstance();
        if (ViewControl* viewControl = engine ? engine->GetViewControl() : nullptr) {
            viewControl->MarkLayoutChanged();
        }
    });
}

GadgetManager::~GadgetManager() {
    // The events are cut first, so that no size or move of a window reaches the manager while its
    // gadgets are being terminated.
    areaConnections_->DisconnectAll();
    for (auto& entry : gadgets_) {
        entry.second.gadget->Terminate();
    }
}

std::shared_ptr<Gadget> GadgetManager::Create(const ResourceId& id) {
    // Null is passed down the chain: no registry gives no resource, and no resource gives no
    // gadget, so the single test below covers all three cases.
    ResourceRegistry* registry = internal::Registry();
    const std::shared_ptr<Resource> resource = registry ? registry->Get(id) : nullptr;
    std::shared_ptr<Gadget> gadget = resource ? resource->CreateGadget() : nullptr;
    if (!gadget) {
        ulog::Warn("Gadget instantiated by \"" + id.ToString() + "\" is nullptr.", "nevo::GadgetManager::Create");
        return nullptr;
    }
    // A gadget made again for a shown resource replaces the former one with its scene instances, which
    // would otherwise stay drawn and subscribed beside the new ones.
    auto place = PlaceOf(id);
    // PlaceOf gives the first entry not less than the id, so only a comparison tells an existing
    // entry from the mere place for a new one.
    if (place != gadgets_.end() && *place->first == id) {
        TakeOut(place);
        // TakeOut erased the entry that place pointed to, which made the iterator invalid. The
        // removal listeners are not told of such a replacement.
        place = gadgets_.lower_bound(id);
    }
    Entry entry;
    entry.gadget = gadget;
    // The map stores only a pointer, so the id must live as long as the entry: either inside the
    // gadget that the entry holds, or in ownId. Moving the entry into the map moves the unique_ptr
    // but not the id it points to, so the key stays valid.
    const ResourceId* key = &gadget->GetResourceId();
    if (*key != id) {
        entry.ownId = std::make_unique<const ResourceId>(id);
        key = entry.ownId.get();
    }
    // The hint is the entry that will follow the new one, which spares the map a search. With A
    // and C present, B is placed with C as the hint.
    recent_ = gadgets_.emplace_hint(place, key, std::move(entry));
    walkOrder_.reset();
    // From here on the gadget can be found by its id, which Initialize needs if it adds renderers:
    // AddRenderer records a handle only for an id that has an entry.
    gadget->SetViewarea(viewarea_);
    gadget->Initialize();
    internal::Notify(NotifierId::GadgetCreated, id);
    for (const Listener& listener : creationListeners_) {
        listener(id);
    }
    // The local pointer keeps the gadget alive for the caller even if a listener has just removed
    // its entry.
    return gadget;
}

// An id without a gadget is passed over silently, and the listeners hear nothing.
void GadgetManager::Remove(const ResourceId& id) {
    const auto found = Find(id);
    if (found == gadgets_.end()) {
        return;
    }
    TakeOut(found);
    for (const Listener& listener : removalListeners_) {
        listener(id);
    }
}

void GadgetManager::TakeOut(Entries::iterator entry) {
    for (int handle : entry->second.Handles()) {
        scene_->RemoveInstance(handle);
    }
    // The entry goes before the gadget is released, so listeners see the view without it.
    const std::shared_ptr<Gadget> gadget = entry->second.gadget;
    // Terminate runs while the entry is still in the map, so a gadget that looks itself up by id
    // on the way out is still found.
    gadget->Terminate();
    // Erasing a map entry invalidates only the iterators to that entry, so recent_ needs resetting
    // in this one case.
    if (entry == recent_) {
        recent_ = gadgets_.end();
    }
    gadgets_.erase(entry);
    walkOrder_.reset();
}

// Tries the neighbour of the last made entry first. With a and c in the map and a made last, b
// lies after a and c is not less than b, so c is returned without a search. An id equal to the
// neighbour also returns the neighbour, which lets Create notice the duplicate.
GadgetManager::Entries::iterator GadgetManager::PlaceOf(const ResourceId& id) {
    if (recent_ != gadgets_.end() && *recent_->first < id) {
        const auto next = std::next(recent_);
        if (next == gadgets_.end() || !(*next->first < id)) {
            return next;
        }
    }
    return gadgets_.lower_bound(id);
}

GadgetManager::Entries::iterator GadgetManager::Find(const ResourceId& id) {
    if (recent_ != gadgets_.end() && *recent_->first == id) {
        return recent_;
    }
    return gadgets_.find(id);
}

GadgetManager::Entries::const_iterator GadgetManager::Find(const ResourceId& id) const {
    if (recent_ != gadgets_.end() && *recent_->first == id) {
        return recent_;
    }
    return gadgets_.find(id);
}

// A handle is recorded once. Adding 7, 9 and 7 to a new entry leaves 7 in firstHandle and only 9
// in the list.
void GadgetManager::Entry::AddHandle(int handle) {
    if (handle == firstHandle ||
        (moreHandles && std::find(moreHandles->begin(), moreHandles->end(), handle) != moreHandles->end())) {
        return;
    }
    if (firstHandle == draw::Scene::INVALID_INSTANCE_INDEX) {
        firstHandle = handle;
        return;
    }
    if (!moreHandles) moreHandles = std::make_unique<std::vector<int>>();
    moreHandles->push_back(handle);
}

// Emptying the first slot does not move a handle up from the list. With 7 first and 9 in the list,
// removing 7 leaves the slot invalid, and a later 12 takes it while 9 stays where it is.
void GadgetManager::Entry::RemoveHandle(int handle) {
    if (handle == firstHandle) {
        firstHandle = draw::Scene::INVALID_INSTANCE_INDEX;
        return;
    }
    if (!moreHandles) return;
    const auto found = std::find(moreHandles->begin(), moreHandles->end(), handle);
    if (found != moreHandles->end()) {
        moreHandles->erase(found);
    }
}

std::vector<int> GadgetManager::Entry::Handles() const {
    std::vector<int> handles = moreHandles ? *moreHandles : std::vector<int>{};
    if (firstHandle != draw::Scene::INVALID_INSTANCE_INDEX) {
        handles.push_back(firstHandle);
    }
    // The first handle was appended last and may be smaller or larger than those in the list, so
    // the order has to be made here.
    std::sort(handles.begin(), handles.end());
    return handles;
}

bool GadgetManager::HasGadget(const ResourceId& id) const {
    return Find(id) != gadgets_.end();
}

std::shared_ptr<Gadget> GadgetManager::GetGadget(const ResourceId& id) const {
    const auto found = Find(id);
    if (found == gadgets_.end()) {
        throw MissingGadget(id);
    }
    return found->second.gadget;
}

std::size_t GadgetManager::GetGadgetCount() const {
    return gadgets_.size();
}

void GadgetManager::ForEachGadget(const std::function<void(Gadget&)>& function) const {
    // A gadget's event or update may remove resources, and with them gadgets of this view: walk the
    // gadgets of the moment, kept alive by the walk's list, and once the gadgets changed, skip those gone.
    if (!walkOrder_) {
        auto order = std::make_shared<WalkOrder>();
        order->reserve(gadgets_.size());
        for (const auto& entry : gadgets_) {
            order->push_back(entry.second.gadget);
        }
        walkOrder_ = std::move(order);
    }
    // The list is fixed for this walk, so gadgets created meanwhile wait for the next one. Holding
    // it also makes the pointer comparison below reliable, as no new list can take the address of
    // one still alive.
    const std::shared_ptr<const WalkOrder> gadgets = walkOrder_;
    for (const std::shared_ptr<Gadget>& gadget : *gadgets) {
        // Any change made a new list or dropped this one.
        if (walkOrder_ != gadgets) {
            const auto found = gadgets_.find(gadget->GetResourceId());
            if (found == gadgets_.end() || found->second.gadget != gadget) {
                continue;
            }
        }
        function(*gadget);
    }
}

int GadgetManager::AddRenderer(const ResourceId& id, std::shared_ptr<draw::Renderer> renderer,
                               std::shared_ptr<draw::Style> style, unsigned char layer) {
    // Stays invalid when AddInstance throws, so the caller gets the same answer as for a refused
    // pair.
    int handle = draw::Scene::INVALID_INSTANCE_INDEX;
    try {
        handle = scene_->AddInstance(std::move(renderer), std::move(style), layer);
        const auto found = Find(id);
        // An instance added for an id without an entry is still drawn, but TakeOut will not know
        // it; its caller has to remove it by the returned handle.
        if (handle != draw::Scene::INVALID_INSTANCE_INDEX && found != gadgets_.end()) {
            found->second.AddHandle(handle);
        }
    } catch (const std::runtime_error& error) {
        ulog::Warn(std::string("Can not add render object to Viewarea. ") + error.what(),
                   "nevo::GadgetManager::AddRenderer");
    }
    viewControl_.RequestShaderLoad();
    return handle;
}

void GadgetManager::RemoveRenderer(const ResourceId& id, int handle) {
    scene_->RemoveInstance(handle);
    const auto found = Find(id);
    if (found != gadgets_.end()) {
        // Forgetting the handle keeps TakeOut from handing it to the scene a second time.
        found->second.RemoveHandle(handle);
    }
}

// Listeners stay for the life of the manager. One must not add another of its kind while being
// called, because the vector being looped over could reallocate.
void GadgetManager::AddCreationListener(const Listener& listener) {
    creationListeners_.push_back(listener);
}

void GadgetManager::AddRemovalListener(const Listener& listener) {
    removalListeners_.push_back(listener);
}

std::shared_ptr<draw::Scene> GadgetManager::GetScene() const {
    return scene_;
}

Camera* GadgetManager::GetCamera() const {
    return camera_.get();
}

void GadgetManager::ResetCamera() {
    camera_->Reset();
}

void GadgetManager::RenderTexts(draw::TextRenderer& textRenderer) {
    textRenderer.SetSceneContext(scene_);
    ForEachGadget([&textRenderer](Gadget& gadget) { gadget.RenderTexts(textRenderer); });
    textRenderer.SetSceneContext(nullptr);
}

bool GadgetManager::FocusCamera(const ResourceId& id) {
    // Focus requests come from GUI handlers, also right after a creation that failed: an exception
    // would leave the toolkit's event handling.
    const auto found = Find(id);
    if (found == gadgets_.end()) {
        ulog::Warn(MissingGadget(id).what(), "nevo::GadgetManager::FocusCamera");
        return false;
    }
    Camera::Pose pose;
    if (!found->second.gadget->FocusCamera(pose.target, pose.position)) {
        return false;
    }
    // The gadget supplies only target and position; the up vector is carried over, so focusing
    // keeps the camera's current one.
    pose.up = camera_->GetUp();
    camera_->SetPose(pose);
    return true;
}

// Collects a pose from each gadget that can frame and, apart from that, grows one sphere over
// those that have one. A gadget may give a pose without a sphere; it then counts as focused but
// does not widen the sphere.
bool GadgetManager::FocusAll() {
    std::vector<Camera::Pose> focused;
    std::optional<BoundingSphere> all;
    for (const auto& [id, active] : gadgets_) {
        Camera::Pose pose;
        if (!active.gadget->FocusCamera(pose.target, pose.position)) {
            continue;
        }
        focused.push_back(pose);
        if (const std::optional<BoundingSphere>& sphere = active.gadget->GetFramedSphere()) {
            all = all ? Enclose(*all, *sphere) : *sphere;
        }
    }
    if (focused.empty()) {
        return false;
    }
    // The first pose in map order serves when a single gadget framed, and also when several did
    // but none had a sphere.
    Camera::Pose pose = focused.front();
    if (focused.size() > 1 && all) {
        const SphereFraming framing = FrameSphereFrom(*all, glm::vec3(1.0f), scene_->GetFovX(), scene_->GetFovY());
        pose.target = framing.framed.centre;
        pose.position = framing.eye;
        viewarea_->SetNear(framing.planes.nearDistance);
        viewarea_->SetFar(framing.planes.farDistance);
    }
    pose.up = camera_->GetUp();
    camera_->SetPose(pose);
    return true;
}

void GadgetManager::UpdateViewport() {
    const CEGUI::Vector2f position = canvas_->getPixelPosition();
    const CEGUI::Sizef size = canvas_->getPixelSize();
    const Engine* engine = Engine::GetInstance();
    const std::shared_ptr<qor::Window> window = engine ? engine->GetWindow() : nullptr;
    // Without an engine or window the scale is 1 and canvas pixels are used as they are.
    const glm::vec2 scale = window ? window->GetContentScaling() : glm::vec2(1.0f);
    // Scaling comes before the cut to whole pixels: a position of 100.5 at scale 1.5 gives 150.75
    // and so 150, whereas cutting first would lose the half pixel before it is scaled.
    scene_->SetViewport(ToViewportPixels(position.d_x * scale.x), ToViewportPixels(position.d_y * scale.y),
                        ToViewportPixels(size.d_width * scale.x), ToViewportPixels(size.d_height * scale.y));
    viewarea_->GetWindow()->notifyScreenAreaChanged(true);
}

bool GadgetManager::OnAreaChanged(const CEGUI::EventArgs&) {
    UpdateViewport();
    // True tells CEGUI that the event was handled.
    return true;
}

}  // namespace nevo
