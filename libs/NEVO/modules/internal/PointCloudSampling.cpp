#include "NEVO/modules/internal/PointCloudSampling.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "Utils/GlmFinite.h"

namespace nevo::modules::internal {

namespace {

constexpr std::uint32_t TARGET_SAMPLES = 1000;

}  // namespace

std::uint32_t SamplingStep(std::uint32_t count)
{
    return count < TARGET_SAMPLES ? 1 : count / TARGET_SAMPLES;
}

CloudExtent SampleCloudExtent(const glm::vec3* positions, std::uint32_t count)
{
    CloudExtent extent;
    if (count == 0 || positions == nullptr) return extent;
    const std::uint32_t step = SamplingStep(count);
    // Sums in double so that large clouds far from the origin keep their precision; samples with a NaN
    // or an infinite coordinate (broken files) are left out, or centre and size would be NaN.
    glm::dvec3 sum(0.0);
    std::uint64_t samples = 0;
    for (std::uint64_t i = 0; i < count; i += step) {
        if (!glm_ext::IsFinite(positions[i])) continue;
        sum += glm::dvec3(positions[i]);
        ++samples;
    }
    if (samples == 0) return extent;
    const glm::dvec3 centre = sum / static_cast<double>(samples);
    extent.centre = glm::vec3(centre);

    double squares = 0.0;
    for (std::uint64_t i = 0; i < count; i += step) {
        if (!glm_ext::IsFinite(positions[i])) continue;
        const glm::dvec3 offset = glm::dvec3(positions[i]) - centre;
        squares += glm::dot(offset, offset);
    }
    extent.radius = static_cast<float>(std::sqrt(squares / static_cast<double>(samples)));
    return extent;
}

}  // namespace nevo::modules::internal
