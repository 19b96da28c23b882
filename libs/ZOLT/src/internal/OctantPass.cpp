/*
 * Sets up a pass, adds up its counters and hands out the places for its scatter. `SumPrefixes`
 * needs all counting done; `AssignPlace` then fills the tables that `Scatter` reads and advances.
 */
#include "ZOLT/src/internal/OctantPass.h"

#include <algorithm>

namespace zolt {
namespace internal {

OctantPass::OctantPass(std::uint32_t max_points)
    : buckets_(new std::uint16_t[max_points]),
      counts_(LevelStart(MAX_LEVELS + 1)),
      run_of_bucket_(std::size_t{1} << (3 * MAX_LEVELS)),
      next_place_(std::size_t{1} << (3 * MAX_LEVELS))
{
}

void OctantPass::Start(const glm::vec3& centre, float size, unsigned levels)
{
    levels_ = std::clamp(levels, 1u, MAX_LEVELS);
    centre_ = centre;
    for (unsigned level = 0; level < levels_; ++level) {
        const float quarter = size / 4.0f;
        steps_[level][0] = -quarter;
        steps_[level][1] = quarter;
        size = size / 2.0f;
    }
    // Only the deepest level is cleared, for two levels the counters 9 to 72: `SumPrefixes`
    // overwrites the shorter prefixes.
    std::fill(counts_.begin() + LevelStart(levels_), counts_.begin() + LevelStart(levels_ + 1), 0u);
    run_count_ = 0;
}

void OctantPass::SumPrefixes()
{
    // Deepest first, since each level sums the finished counts of the level below.
    for (unsigned level = levels_; level-- > 0;) {
        const std::size_t start = LevelStart(level);
        const std::size_t below = LevelStart(level + 1);
        for (std::size_t prefix = 0; prefix < (std::size_t{1} << (3 * level)); ++prefix) {
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                sum += counts_[below + prefix * 8 + k];
            }
            counts_[start + prefix] = sum;
        }
    }
}

void OctantPass::AssignPlace(unsigned level, std::uint32_t prefix, std::uint32_t place)
{
    // With three levels, prefix 5 of level 1 gives a shift of 6 and covers buckets 320 to 383.
    const unsigned shift = 3 * (levels_ - level);
    std::fill(run_of_bucket_.begin() + (prefix << shift), run_of_bucket_.begin() + ((prefix + 1) << shift),
              static_cast<std::uint16_t>(run_count_));
    next_place_[run_count_++] = place;
}

} // namespace internal
} // namespace zolt
