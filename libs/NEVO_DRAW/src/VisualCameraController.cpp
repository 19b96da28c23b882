/*
 * Turns window events into motion of the cameras of an indexed list of scenes. A button press
 * picks the scene under the cursor and one kind of drag; until a button is released, cursor
 * motions go to that scene's proxy, and Update applies the held keys to it. The drag kind and the
 * active index are set and cleared together, so a running drag has a valid index. Wheel steps work
 * only between drags. Mouse handlers then copy the moved camera's pose to its group, while
 * subscribers are told at the end of a drag or after a wheel step.
 */
#include "NEVO_DRAW/src/VisualCameraController.h"

#include <algorithm>
#include <cmath>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/VisualCamera.h"
#include "Utils/Log.h"

namespace nevo::draw {

namespace {

// Window-library codes of the buttons, modifier bits and keys the controller reacts to.
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;
constexpr int BUTTON_MIDDLE = 2;
constexpr int MOD_CONTROL = 2;
constexpr int KEY_SPACE = 32;
constexpr int KEY_A = 65;
constexpr int KEY_D = 68;
constexpr int KEY_E = 69;
constexpr int KEY_Q = 81;
constexpr int KEY_S = 83;
constexpr int KEY_W = 87;
constexpr int KEY_LEFT_ALT = 342;

// Radians of turn per pixel at the public setting 0; the range below is added in full at setting
// 1.
constexpr float SENSITIVITY_MIN = 0.001f;
// The single-precision difference, one unit in the last place below 0.008f.
constexpr float SENSITIVITY_RANGE = 0.009f - 0.001f;
constexpr float ZOOM_STEP = 0.1f;
// Distance to the point of interest, in world units, at which zooming in stops.
constexpr float ZOOM_CLOSEST = 0.0002f;
constexpr float DOLLY_PER_PIXEL = 0.001f;
constexpr float KEY_MOVE_PER_SECOND = 0.05f;
constexpr float KEY_ROLL_PER_SECOND = 0.4f;

enum DragKind : int { DRAG_NONE = 0, DRAG_ROTATE = 1, DRAG_MOVE = 2, DRAG_ROLL = 3, DRAG_DOLLY = 4 };

// One button with its exact modifier bits; 0 means no modifier may be down.
struct MouseBinding {
    int button;
    int mods;
};

struct CameraControls {
    MouseBinding rotate{BUTTON_LEFT, 0};
    MouseBinding move{BUTTON_MIDDLE, 0};
    MouseBinding dolly{BUTTON_RIGHT, 0};
    MouseBinding roll{BUTTON_LEFT, MOD_CONTROL};
};

bool IsOrbit(CameraMode mode)
{
    return mode != CAMERA_MODE_FREE;
}

// Relies on the six held modes being numbered consecutively in CameraMode.
bool IsHeld(CameraMode mode)
{
    return mode >= CAMERA_MODE_ORBIT_POS_X && mode <= CAMERA_MODE_ORBIT_NEG_Z;
}

// +X, -X, +Y, -Y, +Z, -Z for modes 2 to 7.
glm::vec3 HeldAxis(CameraMode mode)
{
    // Pairs of modes share an axis and the odd one of a pair is negated: mode 5 gives offset 3,
    // axis 3 / 2 = 1 and a minus sign.
    const int offset = static_cast<int>(mode) - CAMERA_MODE_ORBIT_POS_X;
    const glm::vec3 axis = geom::AxisToVector(static_cast<geom::Axis>(offset / 2));
    return offset % 2 == 0 ? axis : -axis;
}

// The per-scene state: its camera, the point it orbits and its mode.
class CameraProxy {
public:
    // The camera is read through the scene_ member because the parameter has been moved from by
    // then, so scene_ must stay declared before camera_. The scene must not be null.
    CameraProxy(unsigned int index, std::shared_ptr<Scene> scene)
        : index_(index), scene_(std::move(scene)), camera_(scene_->GetCamera())
    {
    }

    unsigned int GetIndex() const { return index_; }
    const Scene& GetScene() const { return *scene_; }
    VisualCamera* GetCamera() const { return camera_; }
    CameraMode GetMode() const { return mode_; }
    const glm::vec3& GetPoi() const { return poi_; }

    void Rotate(const glm::vec2& from, const glm::vec2& to, float sensitivity)
    {
        // The difference runs from new to old: 10 pixels to the right at 0.005 give a pan of -0.05
        // radians, which turns the view right.
        const glm::vec2 d = (from - to) * sensitivity;
        camera_->Pan(d.x);
        camera_->Tilt(d.y);
        if (IsHeld(mode_)) {
            camera_->AlignUpVector(HeldAxis(mode_));
        }
        // Pan and Tilt turn the camera in place, so the distance is still the one from before the
        // drag step. Backing off from the point by that distance along the new forward makes the
        // turn an orbit.
        if (IsOrbit(mode_)) {
            const float distance = glm::distance(camera_->GetPosition(), poi_);
            camera_->SetPosition(poi_ - distance * camera_->GetForward());
        }
    }

    // Cursor positions are window pixels; they are taken relative to the viewport's corner so that a
    // view anywhere in the window drags the point under the cursor along.
    void Move(const glm::vec2& from, const glm::vec2& to)
    {
        const geom::TRect<int>& viewport = scene_->GetViewport();
        const glm::vec2 corner(viewport.min);
        const glm::vec2 size(viewport.size());
        const glm::mat4 clipToWorld = camera_->GetViewMatrix().inv * scene_->GetProjectionMat().inv;
        const auto onNearPlane = [&](const glm::vec2& pixel) {
            const glm::vec2 n = (pixel - corner) / size * 2.0f - 1.0f;
            // Window y grows downwards and clip y upwards, hence the minus sign: the viewport's
            // corner pixel becomes (-1, 1). Clip z of -1 is the near plane.
            const glm::vec4 q = clipToWorld * glm::vec4(n.x, -n.y, -1.0f, 1.0f);
            return glm::vec3(q) / q.w;
        };
        const glm::vec3 p = onNearPlane(from);
        const glm::vec3 c = onNearPlane(to);
        const glm::vec3 eye = camera_->GetPosition();
        // Similar triangles carry the motion from the near plane out to the depth of the point of
        // interest. With that point 10 units from the eye and p 0.1 away, the motion is multiplied
        // by 100.
        const glm::vec3 motion = (c - p) * (glm::distance(eye, poi_) / glm::distance(eye, p));
        // The camera moves against the drag so that the scene follows the cursor. The point of
        // interest shifts equally, which keeps the orbit distance and direction.
        camera_->Move(-motion);
        poi_ -= motion;
    }

    void Roll(const glm::vec2& from, const glm::vec2& to)
    {
        // A held up vector leaves no freedom to roll.
        if (IsHeld(mode_)) {
            return;
        }
        const glm::vec2 centre(scene_->GetViewport().GetCenter());
        const glm::vec2 a = glm::normalize(to - centre);
        const glm::vec2 b = glm::normalize(from - centre);
        // Rounding can take the dot product of two unit vectors slightly past 1, where acos would
        // give NaN.
        float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
        // The cross product gives the direction of the turn. Dragging from right of the centre to
        // below it, clockwise on screen, gives a = (0, 1), b = (1, 0) and -1, so the angle stays
        // positive.
        if (a.x * b.y - a.y * b.x > 0.0f) {
            angle = -angle;
        }
        // A cursor exactly on the centre has no direction: normalising the zero vector gives NaN,
        // and a roll by it would spoil the axes.
        if (!std::isnan(angle)) {
            camera_->Roll(angle);
        }
    }

    void Dolly(const glm::vec2& from, const glm::vec2& to)
    {
        // Dragging up moves forward: 100 pixels give 0.1 world units. The point of interest
        // travels along, so unlike Zoom this leaves the orbit distance unchanged.
        const float k = DOLLY_PER_PIXEL * (from.y - to.y);
        poi_ += k * camera_->GetForward();
        camera_->Dolly(k);
    }

    // One 10 % step toward (positive offset) or away from the point of interest; free mode stays put.
    void Zoom(float offset)
    {
        if (!IsOrbit(mode_) || offset == 0.0f) {
            return;
        }
        const float distance = glm::distance(camera_->GetPosition(), poi_);
        // Only the sign of the offset counts, not its size. From distance 10 a step out leads to
        // 11, and a step in from there to 9.9.
        float step = -ZOOM_STEP * distance;
        if (offset > 0.0f) {
            step = ZOOM_STEP * distance;
            // A full step would end at or inside the closest distance, so the step is cut to land
            // on it. At 0.00021 the step is 0.00001; from nearer than the limit it is negative and
            // backs the camera out.
            if (!(distance > ZOOM_CLOSEST + ZOOM_STEP * distance)) {
                step = distance - ZOOM_CLOSEST;
            }
        }
        camera_->Dolly(step);
    }

    void ApplyKeys(const std::set<int>& keys, float dt)
    {
        if (IsOrbit(mode_)) {
            return;
        }
        const float m = KEY_MOVE_PER_SECOND * dt;
        const float r = KEY_ROLL_PER_SECOND * dt;
        // The axes are read once before the loop, so a roll key held in the same frame does not
        // bend this frame's motion. Opposite keys cancel out.
        const glm::vec3 forward = camera_->GetForward();
        const glm::vec3 up = camera_->GetUp();
        const glm::vec3 right = camera_->GetRight();
        glm::vec3 motion(0.0f);
        for (const int key : keys) {
            switch (key) {
            case KEY_SPACE: motion += m * up; break;
            case KEY_A: motion -= m * right; break;
            case KEY_D: motion += m * right; break;
            case KEY_E: camera_->Roll(-r); break;
            case KEY_Q: camera_->Roll(r); break;
            case KEY_S: motion -= m * forward; break;
            case KEY_W: motion += m * forward; break;
            case KEY_LEFT_ALT: motion -= m * up; break;
            default: break;
            }
        }
        camera_->Move(motion);
        poi_ += motion;
    }

    void SetMode(CameraMode mode)
    {
        if (mode == mode_) {
            return;
        }
        // Turning in free mode leaves the old point of interest off the view axis, so a new one is
        // placed 0.1 units ahead. This replaces a point set during free mode: choose the orbit
        // mode first, then the point.
        if (mode_ == CAMERA_MODE_FREE) {
            poi_ = camera_->GetPosition() + 0.1f * camera_->GetForward();
        }
        mode_ = mode;
        if (IsHeld(mode_)) {
            camera_->AlignUpVector(HeldAxis(mode_));
        }
    }

    void SetPoi(const glm::vec3& point)
    {
        poi_ = point;
        if (!IsOrbit(mode_)) {
            return;
        }
        // The distance is measured from the present eye to the new point, and the view direction
        // is kept. An eye at (0, 0, 5) looking along -Z, given the point (3, 0, 0), keeps distance
        // 5.83 and moves to (3, 0, 5.83).
        const float distance = glm::distance(camera_->GetPosition(), point);
        camera_->SetPosition(point - distance * camera_->GetForward());
        if (IsHeld(mode_)) {
            camera_->AlignUpVector(HeldAxis(mode_));
        }
    }

private:
    unsigned int index_;
    std::shared_ptr<Scene> scene_;
    // Not owned; scene_ keeps the scene it came from alive.
    VisualCamera* camera_;
    glm::vec3 poi_{0.0f};
    CameraMode mode_ = CAMERA_MODE_ORBIT;
};

}  // namespace

class VisualCameraController::Impl {
public:
    // Index of the first scene whose viewport holds the cursor position before the latest motion; -1 if none.
    int GetSceneUnderMousePos() const
    {
        const glm::ivec2 cursor(static_cast<int>(prev_mouse_pos_.x), static_cast<int>(prev_mouse_pos_.y));
        for (std::size_t i = 0; i < proxies_.size(); ++i) {
            if (proxies_[i].GetScene().GetViewport().Contains(cursor)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Modifiers must match exactly, so left with control rolls and does not also rotate, and a
    // further modifier bit matches neither.
    bool Matches(const MouseBinding& binding, int button, int mods) const
    {
        return binding.button == button && binding.mods == mods;
    }

    std::vector<CameraProxy> proxies_;
    // An index into proxies_ rather than a pointer: adding scenes during a drag must not leave it dangling.
    int active_ = -1;
    std::set<unsigned int> group_;
    std::vector<std::function<void(unsigned int)>> subscribers_;
    int drag_ = DRAG_NONE;
    glm::vec2 prev_mouse_pos_{0.0f};
    glm::vec2 mouse_pos_{0.0f};
    // Radians per pixel; this start value reads as 0.5 on the public 0 to 1 scale.
    float sensitivity_ = 0.005f;
    CameraControls controls_;
    // Filled whether or not a drag is running, so a key already down takes effect as soon as one
    // starts.
    std::set<int> pressed_keys_;
};

VisualCameraController::VisualCameraController() : impl_(std::make_unique<Impl>()) {}

VisualCameraController::~VisualCameraController() = default;

void VisualCameraController::SetScenes(const std::vector<std::shared_ptr<Scene>>& scenes)
{
    // Appends to the scenes already present; a second call replaces nothing.
    for (const auto& scene : scenes) {
        AddScene(scene);
    }
}

void VisualCameraController::AddScene(const std::shared_ptr<Scene>& scene)
{
    if (!scene) {
        ulog::Fail("Scene can not be nullptr.", "nevo::draw::VisualCameraController::AddScene");
        return;
    }
    // The size is read before the element is added, so a proxy's stored index equals its place in
    // the vector.
    impl_->proxies_.emplace_back(static_cast<unsigned int>(impl_->proxies_.size()), scene);
}

void VisualCameraController::Update(double dt)
{
    if (impl_->active_ < 0 || impl_->drag_ == DRAG_NONE) {
        return;
    }
    impl_->proxies_[static_cast<std::size_t>(impl_->active_)].ApplyKeys(impl_->pressed_keys_, static_cast<float>(dt));
}

void VisualCameraController::SetCameraMode(unsigned int index, CameraMode mode)
{
    if (index >= impl_->proxies_.size()) {
        return;
    }
    impl_->proxies_[index].SetMode(mode);
    UpdateGroupedCameras(index);
}

CameraMode VisualCameraController::GetCameraMode(unsigned int index) const
{
    if (index >= impl_->proxies_.size()) {
        return CAMERA_MODE_FREE;
    }
    return impl_->proxies_[index].GetMode();
}

void VisualCameraController::SetCameraPoi(unsigned int index, const glm::vec3& point)
{
    if (index >= impl_->proxies_.size()) {
        return;
    }
    impl_->proxies_[index].SetPoi(point);
    UpdateGroupedCameras(index);
}

glm::vec3 VisualCameraController::GetCameraPoi(unsigned int index) const
{
    if (index >= impl_->proxies_.size()) {
        return glm::vec3(0.0f);
    }
    return impl_->proxies_[index].GetPoi();
}

void VisualCameraController::SetCameraGroup(const std::set<unsigned int>& group)
{
    impl_->group_ = group;
}

const std::set<unsigned int>& VisualCameraController::GetCameraGroup() const
{
    return impl_->group_;
}

void VisualCameraController::UpdateGroupedCameras(unsigned int index) const
{
    const auto& proxies = impl_->proxies_;
    // Only a member of the group can lead it.
    if (impl_->group_.count(index) == 0 || index >= proxies.size()) {
        return;
    }
    const VisualCamera& leader = *proxies[index].GetCamera();
    for (const unsigned int member : impl_->group_) {
        if (member != index && member < proxies.size()) {
            // Only the pose is copied: a member keeps its own mode and point of interest.
            proxies[member].GetCamera()->CopyView(leader);
        }
    }
}

void VisualCameraController::SubscribeEventCameraChanged(const std::function<void(unsigned int)>& callback)
{
    impl_->subscribers_.push_back(callback);
}

void VisualCameraController::SetCameraSensitivity(float sensitivity)
{
    // For example 0.5 gives 0.001 + 0.5 * 0.008 = 0.005; the getter inverts this.
    impl_->sensitivity_ = SENSITIVITY_MIN + sensitivity * SENSITIVITY_RANGE;
}

float VisualCameraController::GetCameraSensitivity()
{
    return (impl_->sensitivity_ - SENSITIVITY_MIN) / SENSITIVITY_RANGE;
}

void VisualCameraController::OnMouseMove(double x, double y)
{
    Impl& s = *impl_;
    // Tracked outside drags too, so the first step of a drag starts from the last known cursor
    // position and does not jump.
    s.prev_mouse_pos_ = s.mouse_pos_;
    s.mouse_pos_ = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    if (s.active_ < 0 || s.drag_ == DRAG_NONE) {
        return;
    }
    CameraProxy& proxy = s.proxies_[static_cast<std::size_t>(s.active_)];
    switch (s.drag_) {
    case DRAG_ROTATE: proxy.Rotate(s.prev_mouse_pos_, s.mouse_pos_, s.sensitivity_); break;
    case DRAG_MOVE: proxy.Move(s.prev_mouse_pos_, s.mouse_pos_); break;
    case DRAG_ROLL: proxy.Roll(s.prev_mouse_pos_, s.mouse_pos_); break;
    case DRAG_DOLLY: proxy.Dolly(s.prev_mouse_pos_, s.mouse_pos_); break;
    default: break;
    }
    UpdateGroupedCameras(proxy.GetIndex());
}

void VisualCameraController::OnMouseDown(int button, int mods)
{
    Impl& s = *impl_;
    // A second button pressed during a drag neither changes its kind nor its scene.
    if (s.drag_ != DRAG_NONE) {
        return;
    }
    const int scene = s.GetSceneUnderMousePos();
    if (scene < 0) {
        return;
    }
    if (s.Matches(s.controls_.rotate, button, mods)) {
        s.drag_ = DRAG_ROTATE;
    } else if (s.Matches(s.controls_.move, button, mods)) {
        s.drag_ = DRAG_MOVE;
    } else if (s.Matches(s.controls_.roll, button, mods)) {
        s.drag_ = DRAG_ROLL;
    } else if (s.Matches(s.controls_.dolly, button, mods)) {
        s.drag_ = DRAG_DOLLY;
    } else {
        return;
    }
    s.active_ = scene;
}

// The release of any button ends the drag, not just the one that began it.
void VisualCameraController::OnMouseUp(int, int)
{
    Impl& s = *impl_;
    if (s.drag_ == DRAG_NONE) {
        return;
    }
    // Taken by value before the subscribers run, since one that adds a scene could move the
    // proxies in memory. They are called while the drag still counts as running.
    const unsigned int index = s.proxies_[static_cast<std::size_t>(s.active_)].GetIndex();
    NotifyOnCameraChange(index);
    s.drag_ = DRAG_NONE;
    s.active_ = -1;
}

void VisualCameraController::OnMouseWheel(double, double yOffset)
{
    Impl& s = *impl_;
    if (s.drag_ != DRAG_NONE || s.active_ >= 0) {
        return;
    }
    const int scene = s.GetSceneUnderMousePos();
    if (scene < 0) {
        return;
    }
    const auto index = static_cast<unsigned int>(scene);
    s.proxies_[index].Zoom(static_cast<float>(yOffset));
    UpdateGroupedCameras(index);
    NotifyOnCameraChange(index);
}

void VisualCameraController::OnKeyDown(int key, int, bool)
{
    impl_->pressed_keys_.insert(key);
}

void VisualCameraController::OnKeyUp(int key, int)
{
    impl_->pressed_keys_.erase(key);
}

void VisualCameraController::NotifyOnCameraChange(unsigned int index)
{
    // By index over the subscribers present now, so one that subscribes from inside its call is safe.
    const std::size_t count = impl_->subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied because a subscription made during the call may reallocate the vector and destroy
        // the function being run.
        const auto subscriber = impl_->subscribers_[i];
        if (subscriber) {
            subscriber(index);
        }
    }
}

}  // namespace nevo::draw
