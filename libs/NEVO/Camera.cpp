/*
 * An orbit camera: it keeps a target point and an optional fixed rotation axis, and turns pointer
 * movements given as pixel pairs into motions of a draw::VisualCamera obtained from the scene.
 * Position and orientation live in that visual camera, while target, axis and the fixed rotation
 * flag live in Impl. Motions that change the orientation finish by realigning the up vector when
 * fixed rotation is on. The free functions at the end blend stored poses without touching a
 * camera.
 */
#include "NEVO/Camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/VisualCamera.h"
#include "Utils/GlmFinite.h"

namespace nevo {

namespace {

// Radians per pixel: a drag of 100 pixels turns the view by 0.5 radians.
constexpr float ORBIT_RATE = 0.005f;
// The fixed-axis orbit stops 0.01 radians short of the axis.
constexpr double TILT_LIMIT = 1.5607963705062866;
// Share of the target distance per pixel, so a dolly drag feels alike for small and large data.
constexpr float DOLLY_RATE = 0.001f;
constexpr float MIN_ZOOM_DISTANCE = 2e-4f;
// A view already closer than that (tiny data) may still come closer, by at most this share at once, but
// never to the target itself.
constexpr float CLOSEST_ZOOM_SHARE = 0.01f;
// Keeps the limit above zero even when the camera already sits on the target.
constexpr float SMALLEST_ZOOM_DISTANCE = 1e-9f;
const glm::vec3 RESET_POSITION{2.0f, 2.0f, 2.0f};
const glm::vec3 Y_AXIS{0.0f, 1.0f, 0.0f};

// Angle from x to y, negative when it turns clockwise seen along ref.
float OrientedAngle(const glm::vec3& x, const glm::vec3& y, const glm::vec3& ref)
{
    // Both vectors must have unit length. Rounding can push their dot product slightly past 1,
    // where acos would return a value that is not a number.
    const float angle = std::acos(glm::clamp(glm::dot(x, y), -1.0f, 1.0f));
    return glm::dot(ref, glm::cross(x, y)) < 0.0f ? -angle : angle;
}

using glm_ext::IsFinite;

}  // namespace

// Neither pointer is owned, so scene and visual camera have to outlive the Camera and its copies.
struct Camera::Impl {
    draw::Scene* scene = nullptr;
    draw::VisualCamera* visual = nullptr;
    glm::vec3 target{0.0f};
    bool fixedRotation = false;
    glm::vec3 fixedAxis{Y_AXIS};
};

glm::mat4 Camera::Pose::GetViewMatrix() const { return glm::lookAt(position, target, up); }

// The scene must not be null, and constructing a Camera resets the view of the scene's camera.
Camera::Camera(draw::Scene* scene) : impl_(std::make_unique<Impl>())
{
    impl_->scene = scene;
    impl_->visual = scene->GetCamera();
    Reset();
}

// Copies the pointers as well: both objects then steer the same visual camera, each with its own
// target and axis. CopyView is the way to carry a view over to another visual camera.
Camera::Camera(const Camera& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

Camera& Camera::operator=(const Camera& other)
{
    *impl_ = *other.impl_;
    return *this;
}

Camera::~Camera() = default;

void Camera::Reset()
{
    impl_->visual->Reset();
    // The position is set before LookAt, because the direction to the target depends on it.
    impl_->visual->SetPosition(RESET_POSITION);
    impl_->target = glm::vec3(0.0f);
    impl_->visual->LookAt(impl_->target, Y_AXIS);
    impl_->fixedAxis = Y_AXIS;
    impl_->fixedRotation = false;
}

glm::vec3 Camera::GetPosition() const { return impl_->visual->GetPosition(); }
glm::vec3 Camera::GetForward() const { return impl_->visual->GetForward(); }
glm::vec3 Camera::GetRight() const { return impl_->visual->GetRight(); }
glm::vec3 Camera::GetUp() const { return impl_->visual->GetUp(); }

void Camera::SetPosition(const glm::vec3& position)
{
    impl_->visual->SetPosition(position);
    // Turns the camera so that the target stays in view from the new position.
    impl_->visual->LookAt(impl_->target, impl_->visual->GetUp());
    CorrectUpVectorIfRequired();
}

glm::vec3 Camera::GetTarget() const { return impl_->target; }

void Camera::SetTarget(const glm::vec3& target)
{
    impl_->target = target;
    impl_->visual->LookAt(target, impl_->visual->GetUp());
    CorrectUpVectorIfRequired();
}

void Camera::AlignUp(const glm::vec3& up) { impl_->visual->AlignUpVector(up); }

bool Camera::IsFixedRotationEnabled() const { return impl_->fixedRotation; }

void Camera::SetFixedRotationEnabled(bool enabled)
{
    if (enabled == impl_->fixedRotation) return;
    impl_->fixedRotation = enabled;
    CorrectUpVectorIfRequired();
}

const glm::vec3& Camera::GetFixedRotationAxis() const { return impl_->fixedAxis; }

void Camera::SetFixedRotationAxis(const glm::vec3& axis)
{
    // Written as a negated test so that an axis holding not-a-number values is refused as well.
    // The dot product is a squared length, so axes shorter than about 0.00035 are ignored.
    if (!(glm::dot(axis, axis) > FLT_EPSILON)) return;
    impl_->fixedAxis = glm::normalize(axis);
    CorrectUpVectorIfRequired();
}

void Camera::Zoom(float fraction)
{
    const glm::vec3 position = GetPosition();
    const float distance = glm::distance(position, impl_->target);
    // From a distance of 10 the limit is 0.0002. From 0.001 it is 1% of that, 0.00001, so a camera
    // that is already very near can still approach.
    const float closest =
        std::max(std::min(MIN_ZOOM_DISTANCE, distance * CLOSEST_ZOOM_SHARE), SMALLEST_ZOOM_DISTANCE);
    // A fraction of 0.1 at distance 10 leads to 9, a negative one moves away, and 1 or more ends
    // at the limit.
    float closer = distance - distance * fraction;
    if (closer < closest) closer = closest;
    impl_->visual->SetPosition(impl_->target - closer * GetForward());
}

void Camera::ScreenRotate(const glm::vec2& p, const glm::vec2& q)
{
    draw::VisualCamera& visual = *impl_->visual;
    float tilt = ORBIT_RATE * (p.y - q.y);
    const float pan = ORBIT_RATE * (p.x - q.x);
    if (impl_->fixedRotation) {
        // Taken before the pan below, which would change it.
        const glm::vec3 right = visual.GetRight();
        const glm::vec3 candidate = glm::angleAxis(tilt, right) * visual.GetForward();
        // The viewing direction levelled against the axis; the angle from it to the tilted
        // direction is the elevation that gets limited.
        const glm::vec3 horizon = glm::normalize(glm::cross(impl_->fixedAxis, right));
        const float angle = OrientedAngle(horizon, candidate, right);
        // A tilt that would reach the limit is dropped whole, not shortened: at 1.55 radians a
        // further 0.05 is ignored, while the pan still applies.
        if (std::fabs(static_cast<double>(angle)) >= TILT_LIMIT) tilt = 0.0f;
        visual.Rotate(glm::angleAxis(pan, impl_->fixedAxis));
    } else {
        visual.Pan(pan);
    }
    visual.Tilt(tilt);
    CorrectUpVectorIfRequired();
    // The turns above change the direction, so the camera is put back at its distance with the
    // target straight ahead; this makes the turn an orbit.
    const float distance = glm::distance(visual.GetPosition(), impl_->target);
    visual.SetPosition(impl_->target - distance * visual.GetForward());
}

void Camera::ScreenRoll(const glm::vec2& p, const glm::vec2& q)
{
    // A roll would tip the up vector away from the fixed axis.
    if (impl_->fixedRotation) return;
    const geom::TRect<int>& viewport = impl_->scene->GetViewport();
    const glm::ivec2 centreInt = (viewport.min + viewport.max) / 2;
    const glm::vec2 centre(centreInt);
    const glm::vec2 u = glm::normalize(q - centre);
    const glm::vec2 v = glm::normalize(p - centre);
    // Pixel rows grow downwards, so the reference along -z makes anticlockwise turns on the screen
    // positive.
    const float angle = OrientedAngle(glm::vec3(u, 0.0f), glm::vec3(v, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    // A pointer exactly on the centre has no direction, and normalising it gives not-a-number;
    // such a step is skipped.
    if (!std::isnan(angle)) impl_->visual->Roll(angle);
}

void Camera::ScreenMove(const glm::vec2& p, const glm::vec2& q)
{
    const glm::vec3 move = MoveInProjectionSpace(impl_->target, p, q);
    // Camera and target shift by the same vector against the drag, so the scene follows the
    // pointer and the orbit distance stays.
    impl_->visual->Move(-move);
    impl_->target -= move;
}

void Camera::ScreenDolly(const glm::vec2& p, const glm::vec2& q)
{
    const float distance = DOLLY_RATE * glm::distance(impl_->target, GetPosition()) * (p.y - q.y);
    // Unlike Zoom, this takes the target along, so it cannot get stuck at a closest distance. At
    // distance 5, a drag of 100 pixels gives 0.5.
    impl_->target += distance * GetForward();
    impl_->visual->Dolly(distance);
}

// Finds the world movement that makes a point at the target's depth follow the pointer from p to
// q. Both pixels are taken back to the near plane, and the step between them is scaled up to the
// target's distance.
glm::vec3 Camera::MoveInProjectionSpace(const glm::vec3& target, const glm::vec2& p, const glm::vec2& q) const
{
    const glm::mat4 unproject = impl_->visual->GetViewMatrix().inv * impl_->scene->GetProjectionMat().inv;
    const geom::TRect<int>& viewport = impl_->scene->GetViewport();
    const glm::vec2 origin(viewport.min);
    const glm::vec2 size(viewport.max - viewport.min);
    const auto nearPoint = [&](const glm::vec2& pixel) {
        // Maps the viewport to -1..1: in a width of 800, pixel 600 gives 0.5. Width and height
        // must not be zero, since both divide here.
        const glm::vec2 ndc = (pixel - origin) / size * 2.0f - 1.0f;
        // The y sign flips because pixel rows grow downwards; a z of -1 selects the near plane.
        const glm::vec4 world = unproject * glm::vec4(ndc.x, -ndc.y, -1.0f, 1.0f);
        return glm::vec3(world / world.w);
    };
    const glm::vec3 from = nearPoint(p);
    const glm::vec3 to = nearPoint(q);
    const glm::vec3 eye = GetPosition();
    // Similar triangles: with the near point 0.1 from the eye and the target 5 away, the step
    // grows by 50.
    return (to - from) * (glm::distance(eye, target) / glm::distance(eye, from));
}

void Camera::SubscribeChange(const std::function<void()>& callback) { impl_->visual->SubscribeChange(callback); }

void Camera::CopyView(const Camera& other)
{
    // Copies the state of the other visual camera; the scene and visual pointers of this object
    // stay its own.
    impl_->visual->CopyView(*other.impl_->visual);
    impl_->target = other.impl_->target;
    impl_->fixedRotation = other.impl_->fixedRotation;
    impl_->fixedAxis = other.impl_->fixedAxis;
}

Camera::Pose Camera::GetPose() const { return Pose{impl_->target, GetPosition(), GetUp()}; }

void Camera::SetPose(const Pose& pose)
{
    impl_->target = pose.target;
    // Switched off so that the pose's up vector is taken as given instead of being realigned to
    // the axis.
    impl_->fixedRotation = false;
    impl_->visual->SetPosition(pose.position);
    impl_->visual->LookAt(pose.target, pose.up);
}

zolt::Frustum Camera::ComputeViewFrustum() const
{
    zolt::Frustum frustum;
    frustum.position = GetPosition();
    frustum.forward = glm::normalize(impl_->target - frustum.position);
    frustum.up = GetUp();
    frustum.near_distance = impl_->scene->GetNearDistance();
    frustum.far_distance = impl_->scene->GetFarDistance();
    frustum.horizontal_angle = impl_->scene->GetFovX();
    frustum.vertical_angle = impl_->scene->GetFovY();
    return frustum;
}

const glm_ext::TransMat<4>& Camera::GetViewMatrix() const { return impl_->visual->GetViewMatrix(); }

void Camera::ReadFromStream(std::istream& stream)
{
    // The reading order has to mirror WriteToStream: visual camera, target, flag, axis.
    impl_->visual->ReadFromStream(stream);
    // A damaged stream keeps the fields it cannot supply; a target or axis that is not finite (or an
    // axis of no length) would poison every later motion, so those keep their values too.
    glm::vec3 target = impl_->target;
    bool fixedRotation = impl_->fixedRotation;
    glm::vec3 axis = impl_->fixedAxis;
    std_ext::Read(stream, target);
    std_ext::Read(stream, fixedRotation);
    std_ext::Read(stream, axis);
    if (IsFinite(target)) impl_->target = target;
    impl_->fixedRotation = fixedRotation;
    if (IsFinite(axis) && glm::dot(axis, axis) > FLT_EPSILON) impl_->fixedAxis = axis;
}

void Camera::WriteToStream(std::ostream& stream) const
{
    impl_->visual->WriteToStream(stream);
    std_ext::Write(stream, impl_->target);
    std_ext::Write(stream, static_cast<std::uint8_t>(impl_->fixedRotation ? 1 : 0));
    std_ext::Write(stream, impl_->fixedAxis);
}

void Camera::CorrectUpVectorIfRequired()
{
    if (impl_->fixedRotation) impl_->visual->AlignUpVector(impl_->fixedAxis);
}

// Position and target move on straight lines, while the up vector turns along an arc and so keeps
// its unit length. Both up vectors must have unit length.
Camera::Pose Interpolate(const Camera::Pose& p1, const Camera::Pose& p2, float t)
{
    Camera::Pose pose;
    pose.position = p1.position + t * (p2.position - p1.position);
    pose.target = p1.target + t * (p2.target - p1.target);
    const glm::vec3 difference = glm::abs(p1.up - p2.up);
    // Equal up vectors have an angle of zero, whose sine would be the divisor below.
    if (difference.x < FLT_EPSILON && difference.y < FLT_EPSILON && difference.z < FLT_EPSILON) {
        pose.up = p1.up;
        return pose;
    }
    // Rounding can push the dot product of two unit vectors just outside [-1, 1].
    const float alpha = std::acos(glm::clamp(glm::dot(p1.up, p2.up), -1.0f, 1.0f));
    const float sine = std::sin(alpha);
    if (sine > 1e-6f) {
        // For perpendicular up vectors at t = 0.5 both weights are 0.7071, which gives a unit
        // vector halfway between them.
        pose.up = p1.up * (std::sin((1.0f - t) * alpha) / sine) + p2.up * (std::sin(t * alpha) / sine);
        return pose;
    }
    // Opposite up vectors: no single arc joins them, so the camera rolls about its viewing direction
    // (or, when that runs along up, about any axis across up).
    glm::vec3 axis = glm::cross(p1.up, pose.target - pose.position);
    // The double cross product leaves the part of the viewing direction that is perpendicular to
    // up, so a half turn about it carries up exactly to its opposite.
    axis = glm::cross(axis, p1.up);
    if (!(glm::dot(axis, axis) > FLT_EPSILON)) {
        // X serves unless up runs nearly along it, then Y, so the cross product cannot vanish.
        axis = glm::cross(p1.up, std::fabs(p1.up.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
    pose.up = glm::angleAxis(t * alpha, glm::normalize(axis)) * p1.up;
    return pose;
}

// A Catmull-Rom spline: it passes through p1 at t = 0 and p2 at t = 1, while p0 and p3 only shape
// the curve between. The up vector is blended by component too, so its length may differ from 1 in
// between.
Camera::Pose InterpolateCubic(const Camera::Pose& p0, const Camera::Pose& p1, const Camera::Pose& p2,
                              const Camera::Pose& p3, float t)
{
    const float s2 = t * t;
    const float s3 = s2 * t;
    const float f0 = -s3 + 2.0f * s2 - t;
    const float f1 = 3.0f * s3 - 5.0f * s2 + 2.0f;
    const float f2 = -3.0f * s3 + 4.0f * s2 + t;
    const float f3 = s3 - s2;
    const auto spline = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
        // The four weights add up to 2, hence the division. At t = 0.5 they come to -1/16, 9/16,
        // 9/16 and -1/16.
        return (f0 * a + f1 * b + f2 * c + f3 * d) / 2.0f;
    };
    return Camera::Pose{spline(p0.target, p1.target, p2.target, p3.target),
                        spline(p0.position, p1.position, p2.position, p3.position),
                        spline(p0.up, p1.up, p2.up, p3.up)};
}

}  // namespace nevo
