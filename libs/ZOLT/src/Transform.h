#pragma once
// Placement of an object in space (translation, rotation, per-axis scale) with a lazily cached matrix.
// Used by value in poses and skeletons, as the base of bone transforms, and by the renderers.

#include <functional>
#include <istream>
#include <ostream>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "zolt_export.h"

namespace zolt {

class Skeleton;

class ZOLT_EXPORT Transform {
public:
    Transform() = default;
    // Decomposes the matrix but keeps it as the cached matrix (see Set).
    explicit Transform(const glm::mat4& matrix);
    // The callback runs after every change made through the setters.
    explicit Transform(const std::function<void()>& change_callback);
    // Copies carry the callback along.
    Transform(const Transform& other) = default;
    Transform& operator=(const Transform& other) = default;
    virtual ~Transform();

    glm::vec3 GetPosition() const { return translation_; }
    glm::quat GetRotation() const { return rotation_; }
    glm::vec3 GetScaling() const { return scale_; }

    // Translation × rotation × scale, rebuilt only after a change.
    virtual const glm::mat4& GetMat4() const;
    operator glm::mat4() const { return GetMat4(); }

    void SetPosition(const glm::vec3& position);
    // Stored as given, not normalised.
    void SetRotation(const glm::quat& rotation);
    void SetScaling(const glm::vec3& scaling);
    void Translate(const glm::vec3& offset);
    // The new rotation is applied after the present one.
    void Rotate(const glm::quat& rotation);
    // Per component.
    void Scale(const glm::vec3& factors);

    // Takes translation, rotation and scale from the matrix (skew and perspective dropped; a matrix that
    // cannot be decomposed leaves them as they were) and keeps the matrix itself as the cached one. Runs
    // neither the change hook nor the callback.
    void Set(const glm::mat4& matrix);
    // This placement followed by the other one; no hook, no callback.
    void AddTransform(const Transform& other);
    // Places first by this transform, then by the other.
    Transform operator*(const Transform& other) const;
    // Translation and scale linear, rotation along the shortest arc; t is not clamped. Out is marked
    // changed, its callback is not run.
    void InterpolateWith(const Transform& other, float t, Transform* out) const;

    // 40 bytes, no version: translation xyz, rotation xyzw, scale xyz as 32-bit floats.
    virtual void SaveToStream(std::ostream& stream) const;
    // Does not check the stream; callers look at its state afterwards. Runs the change hook.
    virtual void LoadFromStream(std::istream& stream);

protected:
    // Marks the matrix stale, then runs the callback.
    virtual void OnInvariantChange();

private:
    // The skeleton takes over values of other transforms while keeping its own callback.
    friend class Skeleton;
    void CopyValuesFrom(const Transform& other);

    glm::vec3 translation_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
    mutable bool dirty_ = false;
    mutable glm::mat4 matrix_{1.0f};
    std::function<void()> change_callback_;
};

} // namespace zolt
