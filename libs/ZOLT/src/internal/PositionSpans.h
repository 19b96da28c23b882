#pragma once
// Collects the position buffers that a spatial index is built over; internal to the library.
// Used by KdTree and Octree so that both treat unusable clouds the same way.

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zolt {

class PointCloud;

namespace internal {

// A run of positions borrowed from a cloud (or a plain list) for the length of one build.
struct PositionSpan {
    const glm::vec3* data = nullptr;
    std::uint32_t count = 0;
};

// One span per usable cloud, in list order. A null entry, or a cloud that has points but no "positions"
// buffer, is reported through ulog::Fail under `caller` and contributes no points. When the points
// together do not fit 32-bit indices the failure is reported and the list is empty.
std::vector<PositionSpan> GetPositionSpans(const std::vector<const PointCloud*>& clouds, const std::string& caller);

// Total number of positions of the spans.
std::uint32_t CountPositions(const std::vector<PositionSpan>& spans);

} // namespace internal
} // namespace zolt
