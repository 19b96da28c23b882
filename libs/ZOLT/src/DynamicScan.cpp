/*
 * Keeps a matrix beside the scan that follows every Transform made through this class.
 * RevertTransformations undoes the movement with its inverse, while ResetTransform only forgets
 * it. Both leave the matrix at identity.
 */
#include "ZOLT/src/DynamicScan.h"

#include <cmath>

#include "Utils/Log.h"

namespace zolt {

DynamicScan::DynamicScan() = default;

DynamicScan::DynamicScan(const DynamicScan& other) : Scan(other), current_transform_(other.current_transform_) {}

// Moving the base leaves the derived matrix of other untouched, so it can still be read
// afterwards.
DynamicScan::DynamicScan(DynamicScan&& other) noexcept
    : Scan(std::move(other)), current_transform_(other.current_transform_)
{
}

DynamicScan& DynamicScan::operator=(const DynamicScan& other)
{
    if (this != &other) {
        Scan::operator=(other);
        current_transform_ = other.current_transform_;
    }
    return *this;
}

DynamicScan& DynamicScan::operator=(DynamicScan&& other) noexcept
{
    if (this != &other) {
        Scan::operator=(std::move(other));
        current_transform_ = other.current_transform_;
    }
    return *this;
}

DynamicScan::~DynamicScan() = default;

void DynamicScan::Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space)
{
    Scan::Transform(m, space);
    // The newest transform goes on the left: after A and then B the matrix is B * A.
    current_transform_ = m * current_transform_;
}

const glm::mat4& DynamicScan::GetCurrentTransform() const
{
    return current_transform_;
}

void DynamicScan::RevertTransformations()
{
    const float determinant = glm::determinant(current_transform_);
    // A scale by zero gives determinant 0; NaN or infinite entries are caught by isfinite.
    if (!std::isfinite(determinant) || determinant == 0.0f) {
        ulog::Fail("Can not revert the transformations of the scan. Their product has no inverse.",
                   "zolt::DynamicScan::RevertTransformations");
        return;
    }
    // The revert only moves the points back; the coordinates keep the space they are labelled with.
    Scan::Transform(glm::inverse(current_transform_), GetSpace());
    // The base-class call above bypasses the override, so the matrix is set to an exact identity
    // here instead of a rounded product.
    current_transform_ = glm::mat4(1.0f);
}

void DynamicScan::ResetTransform()
{
    current_transform_ = glm::mat4(1.0f);
}

}  // namespace zolt
