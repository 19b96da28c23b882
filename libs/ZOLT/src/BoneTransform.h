#pragma once
// A transform extended by a bone length: it places a bone's head frame, and the tail lies on that frame's
// +X axis at the length. Held by bones (current pose and bind pose) and by skeleton poses.

#include <istream>
#include <ostream>

#include <glm/glm.hpp>

#include "ZOLT/src/Transform.h"
#include "zolt_export.h"

namespace zolt {

class ZOLT_EXPORT BoneTransform : public Transform {
public:
    BoneTransform() = default;
    // The rotation and length that put the tail (skeleton coordinates) on the +X axis of a head frame
    // sitting at the origin of `parent_frame`, rolled by `roll` radians about the head-to-tail axis.
    // Translation stays zero and scale one. A tail on the head (or not finite) cannot be aimed at: it is
    // logged and gives length 0 and no rotation.
    BoneTransform(const glm::vec3& tail, const glm::mat4& parent_frame, float roll);
    BoneTransform(const BoneTransform& other) = default;
    BoneTransform& operator=(const BoneTransform& other) = default;
    ~BoneTransform() override;

    void SetLength(const float& length);
    void StretchLength(const float& factor);
    const float& GetLength() const { return length_; }

    const glm::mat4& GetHeadMat4() const { return GetMat4(); }
    // Head matrix × translation by (length, 0, 0), rebuilt only after a change.
    const glm::mat4& GetTailMat4() const;

    // Transform interpolation plus a linear length; t is not clamped.
    void InterpolateTo(const BoneTransform& target, float t, BoneTransform* out) const;

    // The 40-byte transform record, then the length: 44 bytes.
    void SaveToStream(std::ostream& stream) const override;
    void LoadFromStream(std::istream& stream) override;

protected:
    void OnInvariantChange() override;

private:
    float length_ = 1.0f;
    mutable bool tail_dirty_ = true;
    mutable glm::mat4 tail_matrix_{1.0f};
};

} // namespace zolt
