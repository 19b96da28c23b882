#pragma once
// A scan that remembers the product of the transforms applied to it, so that a scan moved step by step
// (for example while being aligned) can report its accumulated pose and be put back where it started.

#include <optional>

#include <glm/glm.hpp>

#include "ZOLT/src/Scan.h"
#include "zolt_export.h"

namespace zolt {

class ZOLT_EXPORT DynamicScan : public Scan {
public:
    DynamicScan();
    DynamicScan(const DynamicScan& other);
    DynamicScan(DynamicScan&& other) noexcept;
    DynamicScan& operator=(const DynamicScan& other);
    DynamicScan& operator=(DynamicScan&& other) noexcept;
    ~DynamicScan() override;

    // Transforms the scan and multiplies m onto the accumulated transform from the left.
    void Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space) override;
    // The product of every transform since construction or the last reset.
    const glm::mat4& GetCurrentTransform() const;
    // Applies the inverse of the accumulated transform once and resets it; the cloud's space stays.
    // Refused with a logged failure when the accumulated transform has no inverse.
    void RevertTransformations();
    // Makes the current placement the origin of later reverts; nothing moves.
    void ResetTransform();

private:
    glm::mat4 current_transform_{1.0f};
};

}  // namespace zolt
