#pragma once
// Sorts the points of one octree node several levels down at once; internal to the library.
// Used by Octree's build, one pass per node that still has to be split.

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace zolt {
namespace internal {

// A pass finds each point's way a few levels down below a node: its bucket numbers the octants on the
// way in base 8, the first octant the most significant digit. It counts the points per bucket and per
// shorter prefix; once the caller has given every bucket a place (`AssignPlace`), one stable scatter
// moves the points there, so that points that share a place keep their order.
class OctantPass {
public:
    // 8^3 buckets: their counters and write positions stay in the cache.
    static constexpr unsigned MAX_LEVELS = 3;

    // `max_points`: the most points any pass will count.
    explicit OctantPass(std::uint32_t max_points);

    // Starts a pass below a node with the given centre and size, `levels` (1 ... MAX_LEVELS) deep.
    void Start(const glm::vec3& centre, float size, unsigned levels);
    unsigned GetLevels() const { return levels_; }

    // Finds and counts the buckets of `count` points of the pass, from its point `first` on; `position`
    // (j) gives the position of each of them (j = 0 ... count - 1).
    template <typename Position>
    void Count(std::uint32_t first, std::uint32_t count, Position position);
    // After the counting: adds up the counts for every shorter prefix.
    void SumPrefixes();
    // The number of points whose first `level` octants are the digits of `prefix`.
    std::uint32_t GetCount(unsigned level, std::uint32_t prefix) const { return counts_[LevelStart(level) + prefix]; }

    // Sends the points of every bucket that starts with the prefix's `level` octants to one run that
    // starts at `place`.
    void AssignPlace(unsigned level, std::uint32_t prefix, std::uint32_t place);
    // Moves `count` points of the pass, from its point `first` on, to their places, in their order:
    // `move` (j, place) moves the point j (0 ... count - 1).
    template <typename Move>
    void Scatter(std::uint32_t first, std::uint32_t count, Move move);

private:
    // Where the counters of one level's prefixes start.
    static std::size_t LevelStart(unsigned level) { return ((std::size_t{1} << (3 * level)) - 1) / 7; }

    template <unsigned LEVELS, typename Position>
    void CountLevels(std::uint32_t first, std::uint32_t count, Position position);
    template <unsigned LEVELS>
    std::uint32_t BucketOf(const glm::vec3& p) const;

    unsigned levels_ = 1;
    // The node's centre, and at each level below it the steps from a centre to the lower and the upper
    // child's centre.
    glm::vec3 centre_{0.0f};
    float steps_[MAX_LEVELS][2] = {};
    // Bucket of every point of the pass.
    std::unique_ptr<std::uint16_t[]> buckets_;
    // Points per prefix, level by level (see LevelStart); the last level's prefixes are the buckets.
    std::vector<std::uint32_t> counts_;
    // The run each bucket's points go to, and each run's next free place.
    std::vector<std::uint16_t> run_of_bucket_;
    std::vector<std::uint32_t> next_place_;
    unsigned run_count_ = 0;
};

template <typename Position>
void OctantPass::Count(std::uint32_t first, std::uint32_t count, Position position)
{
    static_assert(MAX_LEVELS == 3, "one case per depth of a pass");
    switch (levels_) {
    case 1: CountLevels<1>(first, count, position); break;
    case 2: CountLevels<2>(first, count, position); break;
    default: CountLevels<3>(first, count, position); break;
    }
}

template <unsigned LEVELS, typename Position>
void OctantPass::CountLevels(std::uint32_t first, std::uint32_t count, Position position)
{
    std::uint32_t* bucket_counts = counts_.data() + LevelStart(LEVELS);
    std::uint16_t* bucket = buckets_.get() + first;
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t b = BucketOf<LEVELS>(position(j));
        bucket[j] = static_cast<std::uint16_t>(b);
        ++bucket_counts[b];
    }
}

// The point's octant at each level, against the centres the nodes get: a child's centre is its parent's
// plus or minus a quarter of the parent's size on each axis, upper side for a coordinate at or above
// the parent's. The step is looked up by side rather than chosen by a branch, which would mispredict on
// scattered points.
template <unsigned LEVELS>
std::uint32_t OctantPass::BucketOf(const glm::vec3& p) const
{
    glm::vec3 c = centre_;
    std::uint32_t bucket = 0;
    const auto descend = [&](unsigned level) {
        const unsigned upper_x = p.x >= c.x ? 1u : 0u;
        const unsigned upper_y = p.y >= c.y ? 1u : 0u;
        const unsigned upper_z = p.z >= c.z ? 1u : 0u;
        bucket = bucket << 3 | upper_x | upper_y << 1 | upper_z << 2;
        c.x = c.x + steps_[level][upper_x];
        c.y = c.y + steps_[level][upper_y];
        c.z = c.z + steps_[level][upper_z];
    };
    // Written out level by level, so that the centre stays in registers.
    descend(0);
    if constexpr (LEVELS > 1) {
        descend(1);
    }
    if constexpr (LEVELS > 2) {
        descend(2);
    }
    return bucket;
}

template <typename Move>
void OctantPass::Scatter(std::uint32_t first, std::uint32_t count, Move move)
{
    const std::uint16_t* bucket = buckets_.get() + first;
    std::uint32_t j = 0;
    // Neighbouring points mostly share a bucket: a run of them counts its places up in a register.
    while (j < count) {
        const std::uint16_t b = bucket[j];
        std::uint32_t& next = next_place_[run_of_bucket_[b]];
        std::uint32_t place = next;
        do {
            move(j++, place++);
        } while (j < count && bucket[j] == b);
        next = place;
    }
}

} // namespace internal
} // namespace zolt
