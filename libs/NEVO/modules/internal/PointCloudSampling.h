#pragma once
// Centre and size of a cloud from at most about 2000 of its points, whatever its size.
// The point-cloud and scan resources place the camera and the scan's camera shape with them.

#include <cstdint>

#include <glm/vec3.hpp>
#include "nevo_export.h"

namespace nevo::modules::internal {

// 1 below 1000 points, else the count divided by 1000 (integer division): 2500 points give step 2.
NEVO_EXPORT std::uint32_t SamplingStep(std::uint32_t count);

struct CloudExtent {
    glm::vec3 centre{0.0f};
    // Root-mean-square distance of the samples from the centre.
    float radius = 0.0f;
};

// The samples are the finite ones of the points 0, step, 2 * step ... below the count. No finite sample
// gives the zero centre and radius 0.
NEVO_EXPORT CloudExtent SampleCloudExtent(const glm::vec3* positions, std::uint32_t count);

}  // namespace nevo::modules::internal
