/*
 * Holds a placement as translation, rotation and scale and derives its matrix on demand. The
 * setters store a value and call OnInvariantChange, which marks the matrix stale and runs the
 * callback; GetMat4 rebuilds it at the next read, so several changes in a row cost one rebuild.
 * Combining two transforms goes the other way: the matrices are multiplied and the product is
 * decomposed into the three parts.
 */
#include "ZOLT/src/Transform.h"

#include <cmath>

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "Utils/BinaryStream.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"
#include "Utils/StreamSource.h"

namespace zolt {

Transform::Transform(const glm::mat4& matrix)
{
    Set(matrix);
}

Transform::Transform(const std::function<void()>& change_callback) : change_callback_(change_callback) {}

Transform::~Transform() = default;

const glm::mat4& Transform::GetMat4() const
{
    if (!dirty_) {
        return matrix_;
    }
    dirty_ = false;
    const glm::mat4 identity(1.0f);
    // The rightmost factor acts first: with scale 2, no rotation and translation (1, 0, 0), the
    // point (1, 0, 0) lands on (3, 0, 0). The returned reference is to this cache, so a later
    // rebuild changes what the caller sees through it.
    matrix_ = glm::translate(identity, translation_) * glm::mat4_cast(rotation_) * glm::scale(identity, scale_);
    return matrix_;
}

void Transform::SetPosition(const glm::vec3& position)
{
    translation_ = position;
    OnInvariantChange();
}

void Transform::SetRotation(const glm::quat& rotation)
{
    rotation_ = rotation;
    OnInvariantChange();
}

void Transform::SetScaling(const glm::vec3& scaling)
{
    scale_ = scaling;
    OnInvariantChange();
}

void Transform::Translate(const glm::vec3& offset)
{
    translation_ += offset;
    OnInvariantChange();
}

void Transform::Rotate(const glm::quat& rotation)
{
    // The translation is untouched, so the object turns about its own origin.
    rotation_ = rotation * rotation_;
    OnInvariantChange();
}

void Transform::Scale(const glm::vec3& factors)
{
    // Factors accumulate, 2 and then 3 giving 6; after a factor of 0 no further call can restore
    // that axis.
    scale_ *= factors;
    OnInvariantChange();
}

void Transform::Set(const glm::mat4& matrix)
{
    glm::vec3 scale;
    glm::quat rotation;
    glm::vec3 translation;
    glm::vec3 skew;
    glm::vec4 perspective;
    // Decomposed into locals, so a failed attempt cannot leave the three parts half replaced.
    if (glm::decompose(matrix, scale, rotation, translation, skew, perspective)) {
        scale_ = scale;
        rotation_ = rotation;
        translation_ = translation;
    }
    matrix_ = matrix;
}

void Transform::AddTransform(const Transform& other)
{
    // With column vectors the right-hand matrix acts first, so this placement comes before the
    // other. The product is complete before Set writes anything, which lets a transform be added
    // to itself.
    const glm::mat4 combined = other.GetMat4() * GetMat4();
    Set(combined);
}

Transform Transform::operator*(const Transform& other) const
{
    // The copy brings this transform's callback into the product, though building the product does
    // not run it.
    Transform product(*this);
    product.AddTransform(other);
    return product;
}

void Transform::InterpolateWith(const Transform& other, float t, Transform* out) const
{
    // Read both sides before writing: out may be this transform or the other one.
    const glm::vec3 scale = scale_ + t * (other.scale_ - scale_);
    // Values of t beyond 1 extrapolate: from 0 to 10 at t = 1.5 gives 15.
    const glm::vec3 translation = translation_ + t * (other.translation_ - translation_);
    const glm::quat rotation = glm::slerp(rotation_, other.rotation_, t);
    out->scale_ = scale;
    out->translation_ = translation;
    out->rotation_ = rotation;
    out->dirty_ = true;
}

void Transform::SaveToStream(std::ostream& stream) const
{
    for (int i = 0; i < 3; ++i) {
        utils::WriteBinary(translation_[i], stream);
    }
    // Written by component name, so the stored order does not depend on how glm lays out a
    // quaternion in memory. LoadFromStream has to read in the same order.
    utils::WriteBinary(rotation_.x, stream);
    utils::WriteBinary(rotation_.y, stream);
    utils::WriteBinary(rotation_.z, stream);
    utils::WriteBinary(rotation_.w, stream);
    for (int i = 0; i < 3; ++i) {
        utils::WriteBinary(scale_[i], stream);
    }
}

void Transform::LoadFromStream(std::istream& stream)
{
    // Read into locals first, so one bad value rejects the whole set and no mixture of old and
    // stored parts remains.
    glm::vec3 translation = translation_;
    glm::quat rotation = rotation_;
    glm::vec3 scale = scale_;
    for (int i = 0; i < 3; ++i) {
        utils::ReadBinary(translation[i], stream);
    }
    utils::ReadBinary(rotation.x, stream);
    utils::ReadBinary(rotation.y, stream);
    utils::ReadBinary(rotation.z, stream);
    utils::ReadBinary(rotation.w, stream);
    for (int i = 0; i < 3; ++i) {
        utils::ReadBinary(scale[i], stream);
    }
    // A damaged stream must not make the object vanish behind a NaN matrix, which every later save
    // would keep.
    const bool finite = glm_ext::IsFinite(translation) && glm_ext::IsFinite(scale) &&
                        glm_ext::IsFinite(rotation);
    if (finite) {
        translation_ = translation;
        rotation_ = rotation;
        scale_ = scale;
    } else {
        ulog::Warn("A stored transform" + utils::InStreamSource(stream) +
                       " holds a value that is not finite; the transform is kept as it was.",
                   "zolt::Transform::LoadFromStream");
    }
    // Runs after a rejected load too, so the callback does not tell the listener whether anything
    // was taken over.
    OnInvariantChange();
}

void Transform::OnInvariantChange()
{
    // Marked before the callback runs, so a callback that asks for the matrix gets one built from
    // the new values.
    dirty_ = true;
    if (change_callback_) {
        change_callback_();
    }
}

void Transform::CopyValuesFrom(const Transform& other)
{
    translation_ = other.translation_;
    rotation_ = other.rotation_;
    scale_ = other.scale_;
    // The stale mark travels with the matrix; copying one without the other could pass off an
    // outdated matrix as current.
    dirty_ = other.dirty_;
    matrix_ = other.matrix_;
}

} // namespace zolt
