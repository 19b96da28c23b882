#pragma once
// The camera of one view: steers its scene's visual camera around a target point, with an optional fixed
// orbit axis; the camera controller drives it from the mouse, poses save and animate it.

#include <functional>
#include <istream>
#include <memory>
#include <ostream>

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/TransMat.h"
#include "ZOLT/src/Frustum.h"
#include "nevo_export.h"

namespace nevo {

namespace draw {
class Scene;
}

class NEVO_EXPORT Camera {
public:
    // Target, eye and up vector; all zero by default.
    struct NEVO_EXPORT Pose {
        glm::vec3 target{0.0f};
        glm::vec3 position{0.0f};
        glm::vec3 up{0.0f};

        // Right-handed look-at matrix from position towards target.
        glm::mat4 GetViewMatrix() const;
    };

    // The scene must outlive the camera; copies steer the same visual camera.
    explicit Camera(draw::Scene* scene);
    Camera(const Camera& other);
    Camera& operator=(const Camera& other);
    ~Camera();

    // Eye (2, 2, 2) looking at the origin with +Y up; fixed rotation off about +Y.
    void Reset();

    glm::vec3 GetPosition() const;
    glm::vec3 GetForward() const;
    glm::vec3 GetRight() const;
    glm::vec3 GetUp() const;
    void SetPosition(const glm::vec3& position);
    glm::vec3 GetTarget() const;
    void SetTarget(const glm::vec3& target);
    void AlignUp(const glm::vec3& up);

    bool IsFixedRotationEnabled() const;
    void SetFixedRotationEnabled(bool enabled);
    const glm::vec3& GetFixedRotationAxis() const;
    // An axis whose squared length is not above FLT_EPSILON is ignored.
    void SetFixedRotationAxis(const glm::vec3& axis);

    // Moves the eye towards the target by the fraction of their distance, never closer than 2e-4 (a view
    // already closer, on tiny data, than a hundredth of its distance): zooming in never moves it away.
    void Zoom(float fraction);
    // Mouse motions from point p to point q, in the window's pixels (y downwards).
    void ScreenRotate(const glm::vec2& p, const glm::vec2& q);
    void ScreenRoll(const glm::vec2& p, const glm::vec2& q);
    void ScreenMove(const glm::vec2& p, const glm::vec2& q);
    void ScreenDolly(const glm::vec2& p, const glm::vec2& q);

    // Called after every change of the visual camera, in subscription order.
    void SubscribeChange(const std::function<void()>& callback);
    // Takes the other camera's view, target and fixed rotation without notifying anyone.
    void CopyView(const Camera& other);

    Pose GetPose() const;
    // Turns the fixed rotation off; the up vector is re-orthogonalised to the viewing direction.
    void SetPose(const Pose& pose);

    zolt::Frustum ComputeViewFrustum() const;
    const glm_ext::TransMat<4>& GetViewMatrix() const;

    // 61 bytes: the visual camera's 36, target, fixed-rotation flag, fixed axis.
    void ReadFromStream(std::istream& stream);
    void WriteToStream(std::ostream& stream) const;

private:
    struct Impl;

    void CorrectUpVectorIfRequired();
    glm::vec3 MoveInProjectionSpace(const glm::vec3& target, const glm::vec2& p, const glm::vec2& q) const;

    std::unique_ptr<Impl> impl_;
};

// Linear pose blend; t is not clamped. The up vectors are blended along the arc between them.
NEVO_EXPORT Camera::Pose Interpolate(const Camera::Pose& p1, const Camera::Pose& p2, float t);
// Catmull-Rom through four poses: p1 at t = 0, p2 at t = 1.
NEVO_EXPORT Camera::Pose InterpolateCubic(const Camera::Pose& p0, const Camera::Pose& p1, const Camera::Pose& p2,
                                          const Camera::Pose& p3, float t);

}  // namespace nevo
