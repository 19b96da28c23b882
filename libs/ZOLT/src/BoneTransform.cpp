/*
 * Extends a transform with a length along its local X axis, which places the bone's tail. The
 * constructor derives length and rotation from a wanted tail position and a parent frame. The tail
 * matrix is computed lazily: changes to the length or the base transform only mark it stale, and
 * the next read rebuilds it.
 */
#include "ZOLT/src/BoneTransform.h"

#include <cfloat>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Utils/BinaryStream.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"
#include "ZOLT/src/internal/ShortestArc.h"

namespace zolt {

namespace {

using glm_ext::IsFinite;

bool HasNan(const glm::vec3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// The turn about `axis` that brings `from` onto `to`, both perpendicular to `axis`. glm's rotation takes
// an arbitrary axis for (nearly) opposite vectors, which would also swing `axis` itself away.
glm::quat TurnAbout(const glm::vec3& axis, const glm::vec3& from, const glm::vec3& to)
{
    // The sign comes from the axis: about Z, from X to Y gives atan2(1, 0), a quarter turn.
    // Opposite vectors give a half turn about the same axis.
    const float angle = std::atan2(glm::dot(glm::cross(from, to), axis), glm::dot(from, to));
    return glm::angleAxis(angle, axis);
}

} // namespace

BoneTransform::BoneTransform(const glm::vec3& tail, const glm::mat4& parent_frame, float roll)
{
    const glm::vec3 head = glm::vec3(parent_frame * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const glm::vec3 basevec_x = (tail - head) / glm::distance(head, tail);
    if (!IsFinite(basevec_x)) {
        ulog::Fail("Cannot aim a bone at a tail that lies on its head or is not finite; the bone gets length 0 "
                   "and no rotation.",
                   "zolt::BoneTransform::BoneTransform");
        SetLength(0.0f);
        return;
    }
    SetLength(glm::distance(head, tail));

    // A bone along X gets Z axis (0, -1, 0). A bone along world Z makes this cross product zero
    // and its normalisation NaN, so the fallback takes over and gives (1, 0, 0) for +Z.
    glm::vec3 basevec_z = glm::normalize(glm::cross(basevec_x, glm::vec3(0.0f, 0.0f, 1.0f)));
    if (HasNan(basevec_z)) {
        basevec_z = glm::normalize(glm::cross(basevec_x, glm::vec3(0.0f, -1.0f, 0.0f)));
    }
    if (std::abs(roll) >= FLT_EPSILON) {
        const glm::mat4 rolled = glm::rotate(glm::mat4(1.0f), roll, basevec_x);
        basevec_z = glm::vec3(rolled * glm::vec4(basevec_z, 0.0f));
    }

    // The stored rotation is relative to the parent, so both axes move into its frame; normalising
    // removes any scale the frame carries.
    const glm::mat4 to_parent = glm::inverse(parent_frame);
    const glm::vec3 local_x = glm::normalize(glm::vec3(to_parent * glm::vec4(basevec_x, 0.0f)));
    const glm::vec3 local_z = glm::normalize(glm::vec3(to_parent * glm::vec4(basevec_z, 0.0f)));

    const glm::quat align_x = internal::ShortestArc(glm::vec3(1.0f, 0.0f, 0.0f), local_x);
    // Where the first swing leaves the Z axis; the second turn only has to correct the roll about
    // the bone.
    const glm::vec3 first_z = glm::normalize(align_x * glm::vec3(0.0f, 0.0f, 1.0f));
    // Beyond a third of a turn glm's arc gets ill-conditioned and, for opposite vectors, turns about an
    // axis of its own choosing; there the turn is taken about the bone axis directly.
    const glm::quat align_z = glm::dot(first_z, local_z) < -0.5f ? TurnAbout(local_x, first_z, local_z)
                                                                : internal::ShortestArc(first_z, local_z);
    // The right factor acts first: X is aimed, then Z is rolled into place.
    SetRotation(align_z * align_x);
}

BoneTransform::~BoneTransform() = default;

void BoneTransform::SetLength(const float& length)
{
    length_ = length;
    tail_dirty_ = true;
}

void BoneTransform::StretchLength(const float& factor)
{
    length_ *= factor;
    tail_dirty_ = true;
}

const glm::mat4& BoneTransform::GetTailMat4() const
{
    if (tail_dirty_) {
        tail_dirty_ = false;
        // Translating on the right moves along the bone's own rotated X axis, not the parent's.
        tail_matrix_ = GetHeadMat4() * glm::translate(glm::mat4(1.0f), glm::vec3(length_, 0.0f, 0.0f));
    }
    return tail_matrix_;
}

void BoneTransform::InterpolateTo(const BoneTransform& target, float t, BoneTransform* out) const
{
    // Computed before anything is written, so `out` may be this object or the target. Lengths 2
    // and 4 at t = 0.25 give 2.5; t is not clamped here.
    const float length = length_ + t * (target.length_ - length_);
    InterpolateWith(target, t, out);
    out->length_ = length;
    out->tail_dirty_ = true;
}

void BoneTransform::SaveToStream(std::ostream& stream) const
{
    // Base data first, then the length; loading must read in the same order.
    Transform::SaveToStream(stream);
    utils::WriteBinary(length_, stream);
}

void BoneTransform::LoadFromStream(std::istream& stream)
{
    Transform::LoadFromStream(stream);
    utils::ReadBinary(length_, stream);
    // The tail matrix is not part of the stream, so it has to be rebuilt.
    tail_dirty_ = true;
}

void BoneTransform::OnInvariantChange()
{
    // The tail matrix is built from the head matrix and goes stale with it.
    tail_dirty_ = true;
    Transform::OnInvariantChange();
}

} // namespace zolt
