#pragma once
// The view camera of one scene: eye position with backward and up axes, the view matrix derived from
// them, and the motions the camera controllers use. Subscribers hear of every recomputed view.

#include <functional>
#include <istream>
#include <ostream>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NEVO_DRAW/src/TransMat.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT VisualCamera {
public:
    // At the origin looking along +Z with +Y up.
    VisualCamera();
    // Copies bring the subscriber list along; CopyView copies only the pose.
    VisualCamera(const VisualCamera&) = default;
    VisualCamera(VisualCamera&&) = default;
    VisualCamera& operator=(const VisualCamera&) = default;
    VisualCamera& operator=(VisualCamera&&) = default;

    // Position, axes and view matrix of other; keeps own subscribers and notifies nobody.
    void CopyView(const VisualCamera& other);

    const glm_ext::TransMat<4>& GetViewMatrix() const { return view_; }
    glm::vec3 GetPosition() const { return position_; }
    glm::vec3 GetUp() const { return up_; }
    glm::vec3 GetForward() const { return -backward_; }
    // cross(up, backward): unit length only while the axes are orthonormal.
    glm::vec3 GetRight() const { return glm::cross(up_, backward_); }

    void SetPosition(const glm::vec3& position);
    void Move(const glm::vec3& offset);
    // Distances in world units along forward, right and up.
    void Dolly(float distance);
    void Crab(float distance);
    void Boom(float distance);

    // Turns both axes in place.
    void Rotate(const glm::quat& rotation);
    // Angles in radians about the up, right and backward axes (right-handed).
    void Pan(float angle);
    void Tilt(float angle);
    void Roll(float angle);

    // Aims at target with up re-orthogonalised; a target within FLT_EPSILON of the eye does nothing.
    void LookAt(const glm::vec3& target, const glm::vec3& up);
    void SetPositionAndLookAt(const glm::vec3& position, const glm::vec3& target, const glm::vec3& up);
    // Turns along the shortest arc until forward points along direction (of any non-zero length).
    void LookInDirection(const glm::vec3& direction);
    // Up becomes the part of v perpendicular to the view axis; ignored when v is nearly along it.
    void AlignUpVector(const glm::vec3& v);
    // Position (2, 2, 2) aimed at the origin.
    void Reset();

    // 36 bytes: position, backward, up, three floats each.
    void WriteToStream(std::ostream& stream) const;
    // Reads the 36 bytes and recomputes. A position or a pair of axes that cannot define a view (missing,
    // not finite, zero or parallel axes) keeps its previous value; usable axes are kept exactly as read.
    void ReadFromStream(std::istream& stream);

    // Called after every recomputation, in subscription order; subscriptions last as long as the camera.
    void SubscribeChange(const std::function<void()>& callback);

protected:
    // Rebuilds the view matrix and calls the subscribers.
    void UpdateCameraSpace();

private:
    glm::vec3 position_{0.0f, 0.0f, 0.0f};
    glm::vec3 backward_{0.0f, 0.0f, -1.0f};
    glm::vec3 up_{0.0f, 1.0f, 0.0f};
    glm_ext::TransMat<4> view_;
    std::vector<std::function<void()>> subscribers_;
};

}  // namespace nevo::draw
