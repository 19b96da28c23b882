/*
 * Records every cursor move and turns presses, drags and wheel steps into calls on the camera of
 * the view under the cursor. A press looks up the view by the last recorded position and picks a
 * binding; later moves hand the previous and current positions to that view's camera until
 * release. Each camera change comes back through a subscribed callback, which asks for a redraw
 * and copies the view to the rest of the group. Presses and wheel steps carry no position of their
 * own, so the cursor move must be injected before them.
 */
#include "NEVO/CameraController.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO/Camera.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO_DRAW/src/Scene.h"

namespace nevo {

namespace {

// The float just below 1.6: the factor of sensitivity 1 is then 1.8.
const float SENSITIVITY_SPAN = std::nextafter(1.6f, 0.0f);
// Added after scaling, so sensitivity 0 still lets the orbit follow the mouse.
constexpr float SENSITIVITY_BASE = 0.2f;

struct Binding {
    CameraController::Motion motion;
    MouseButton button;
    std::uint8_t mods;
};

// Only these modifiers take part; lock keys and Super held or not change nothing.
constexpr std::uint8_t BOUND_MODS = ModKeys::Shift | ModKeys::Control | ModKeys::Alt;

// Compared in this order; the held modifiers must match exactly.
const std::array<Binding, 4> BINDINGS{{
    {CameraController::Motion::Orbit, MouseButton::Left, 0},
    {CameraController::Motion::Pan, MouseButton::Middle, 0},
    {CameraController::Motion::Roll, MouseButton::Left, ModKeys::Control},
    {CameraController::Motion::Dolly, MouseButton::Right, 0},
}};

struct SceneEntry {
    std::shared_ptr<Camera> camera;
    unsigned index = 0;
    std::shared_ptr<draw::Scene> scene;
};

}  // namespace

struct CameraController::Impl {
    std::vector<SceneEntry> scenes;
    // Index into scenes rather than a pointer: the list may grow during a drag.
    std::optional<std::size_t> active;
    std::set<unsigned> group;
    // Other than None exactly while active holds a scene; both are set and cleared together.
    Motion motion = Motion::None;
    glm::vec2 previousMouse{0.0f};
    glm::vec2 currentMouse{0.0f};
    float sensitivityFactor = 0.5f * SENSITIVITY_SPAN + SENSITIVITY_BASE;
};

CameraController::CameraController() : impl_(std::make_unique<Impl>()) {}

CameraController::~CameraController() = default;

void CameraController::AddScene(const std::shared_ptr<draw::Scene>& scene, std::shared_ptr<Camera> camera)
{
    const unsigned index = static_cast<unsigned>(impl_->scenes.size());
    // The callback holds a plain this and stays with the camera, so the controller must still
    // exist whenever the camera changes.
    camera->SubscribeChange([this, index]() { OnCameraChange(index); });
    impl_->scenes.push_back(SceneEntry{std::move(camera), index, scene});
}

void CameraController::RemoveScenes(std::size_t count)
{
    // A count above the list's size empties the list.
    const std::size_t removed = std::min(count, impl_->scenes.size());
    impl_->scenes.resize(impl_->scenes.size() - removed);
    // A drag on a removed scene ends here, since the next move would index past the list. With
    // five scenes and two removed, a drag on index 3 stops while one on index 2 goes on.
    if (impl_->active && *impl_->active >= impl_->scenes.size()) {
        impl_->active.reset();
        impl_->motion = Motion::None;
    }
}

void CameraController::SetCameraGroup(const std::set<unsigned>& group)
{
    impl_->group = group;
    // The set is ordered, so the first element is the smallest index: {5, 1} spreads the view of
    // scene 1.
    if (!group.empty()) UpdateGroupedCameras(*group.begin());
}

const std::set<unsigned>& CameraController::GetCameraGroup() const { return impl_->group; }

void CameraController::SetMouseSensitivity(float sensitivity)
{
    impl_->sensitivityFactor = sensitivity * SENSITIVITY_SPAN + SENSITIVITY_BASE;
}

float CameraController::GetCameraSensitivity() const
{
    // Inverts SetMouseSensitivity: a factor of about 1.0 gives 0.8 / 1.6, or 0.5.
    return (impl_->sensitivityFactor - SENSITIVITY_BASE) / SENSITIVITY_SPAN;
}

void CameraController::ActivateSceneUnderMouse(MouseButton button, const ModKeys& mods, bool otherButtonHeld)
{
    // A further press during a drag changes nothing, so the first motion keeps its scene until
    // release.
    if (impl_->motion != Motion::None || otherButtonHeld) return;
    const int under = GetSceneUnderMousePos();
    if (under < 0) return;
    // Masking comes before the exact comparison: left with Control and Super still rolls, while
    // left with Shift matches no binding.
    const std::uint8_t held = mods.GetBits() & BOUND_MODS;
    for (const Binding& binding : BINDINGS) {
        if (binding.button == button && binding.mods == held) {
            impl_->motion = binding.motion;
            impl_->active = static_cast<std::size_t>(under);
            return;
        }
    }
}

std::optional<unsigned> CameraController::DeactivateArea()
{
    if (impl_->motion == Motion::None) return std::nullopt;
    impl_->motion = Motion::None;
    std::optional<unsigned> index;
    // Read before active is cleared; RemoveScenes keeps the position within the list.
    if (impl_->active) index = impl_->scenes[*impl_->active].index;
    impl_->active.reset();
    return index;
}

void CameraController::InjectMouseMove(double x, double y)
{
    // Recorded without a motion too, so the first step of a drag starts from the last position
    // before it and does not jump.
    impl_->previousMouse = impl_->currentMouse;
    impl_->currentMouse = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    if (!impl_->active || impl_->motion == Motion::None) return;
    Camera& camera = *impl_->scenes[*impl_->active].camera;
    const glm::vec2 from = impl_->previousMouse;
    const glm::vec2 to = impl_->currentMouse;
    switch (impl_->motion) {
    case Motion::Orbit:
        // Scaling both points scales the distance between them: at factor 1.8 a move of 10 pixels
        // counts as 18. The other motions take plain pixels.
        camera.ScreenRotate(from * impl_->sensitivityFactor, to * impl_->sensitivityFactor);
        break;
    case Motion::Pan:
        camera.ScreenMove(from, to);
        break;
    case Motion::Roll:
        camera.ScreenRoll(from, to);
        break;
    case Motion::Dolly:
        camera.ScreenDolly(from, to);
        break;
    case Motion::None:
        break;
    }
}

std::optional<unsigned> CameraController::ZoomSceneUnderMouse(float wheelChange)
{
    if (impl_->motion != Motion::None || impl_->active) return std::nullopt;
    const int under = GetSceneUnderMousePos();
    if (under < 0) return std::nullopt;
    const SceneEntry& entry = impl_->scenes[static_cast<std::size_t>(under)];
    // One wheel unit asks for a tenth of the distance to the target.
    entry.camera->Zoom(wheelChange * 0.1f);
    return entry.index;
}

CameraController::Motion CameraController::GetMotion() const { return impl_->motion; }

int CameraController::GetSceneUnderMousePos() const
{
    // The cast drops the fraction, so 99.7 tests as pixel 99.
    const glm::ivec2 mouse(static_cast<int>(impl_->currentMouse.x), static_cast<int>(impl_->currentMouse.y));
    for (std::size_t i = 0; i < impl_->scenes.size(); ++i) {
        const geom::TRect<int>& viewport = impl_->scenes[i].scene->GetViewport();
        // The minimum edge belongs to a view and the maximum edge does not: with views over 0 to
        // 400 and 400 to 800, x = 400 falls in the second. Where views overlap, the lowest index
        // wins.
        if (viewport.min.x <= mouse.x && mouse.x < viewport.max.x && viewport.min.y <= mouse.y &&
            mouse.y < viewport.max.y) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CameraController::OnCameraChange(unsigned index)
{
    internal::RequestRedraw();
    UpdateGroupedCameras(index);
}

void CameraController::UpdateGroupedCameras(unsigned index) const
{
    // Stops for cameras outside the group, and for an index beyond the list, which the callback of
    // a removed scene's camera can still deliver.
    if (impl_->group.count(index) == 0 || index >= impl_->scenes.size()) return;
    const Camera& source = *impl_->scenes[index].camera;
    for (unsigned member : impl_->group) {
        if (member == index || member >= impl_->scenes.size()) continue;
        // CopyView notifies nobody, so the copies do not call back into OnCameraChange.
        impl_->scenes[member].camera->CopyView(source);
    }
}

}  // namespace nevo
