/*
 * Turns a list of clouds into borrowed position spans and adds up their lengths. Skipped clouds
 * leave no gap, so a span's index can differ from its cloud's.
 */
#include "ZOLT/src/internal/PositionSpans.h"

#include "Utils/Log.h"
#include "ZOLT/src/PointCloud.h"

#include <limits>

namespace zolt::internal {

std::vector<PositionSpan> GetPositionSpans(const std::vector<const PointCloud*>& clouds, const std::string& caller)
{
    std::vector<PositionSpan> spans;
    spans.reserve(clouds.size());
    // Summed in 64 bits, so that a total beyond 32 bits reaches the check below instead of
    // wrapping.
    std::uint64_t total = 0;
    for (const PointCloud* cloud : clouds) {
        if (cloud == nullptr) {
            ulog::Fail("A null point cloud was given; it is skipped.", caller);
            continue;
        }
        const std::uint32_t count = cloud->GetSize();
        // Tested before the positions, so an empty cloud without a buffer is passed over silently.
        if (count == 0) {
            continue;
        }
        const glm::vec3* positions = cloud->GetPositions();
        if (positions == nullptr) {
            ulog::Fail("A point cloud with " + std::to_string(count) + " points has no positions; it is skipped.",
                       caller);
            continue;
        }
        total += count;
        spans.push_back({positions, count});
    }
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        ulog::Fail("The point clouds hold " + std::to_string(total) +
                       " points, more than 32-bit indices can name; nothing is indexed.",
                   caller);
        spans.clear();
    }
    return spans;
}

std::uint32_t CountPositions(const std::vector<PositionSpan>& spans)
{
    // Cannot wrap for spans from `GetPositionSpans`, which returns none when the total exceeds 32
    // bits.
    std::uint32_t total = 0;
    for (const PositionSpan& span : spans) {
        total += span.count;
    }
    return total;
}

} // namespace zolt::internal
