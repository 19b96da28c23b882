// The sharing of a picture batch among the workers that decode it at once: as many workers as its bytes
// besides the largest file are worth, and each of them one run of neighbours with its part of the bytes,
// however the sizes are skewed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/io/worker/host/PictureShares.h"

namespace {

using zolt::worker::MOST_PICTURE_WORKERS;
using zolt::worker::WORKER_WORTH_BYTES;
using Shares = std::vector<std::vector<std::size_t>>;

constexpr std::uint64_t WORTH = WORKER_WORTH_BYTES;

TEST(PictureSharesTest, ABatchIsWorthAWorkerForEachShareOfItsBytesBesidesTheLargest)
{
    const struct {
        const char* name;
        std::vector<std::uint64_t> sizes;
        std::size_t processors;
        std::size_t workers;
    } cases[] = {
        {"one file", {100 * WORTH}, 8, 1},
        {"small files", {WORTH / 4, WORTH / 4, WORTH / 4}, 8, 1},
        {"one large file and small ones", {100 * WORTH, WORTH / 2, WORTH / 2}, 8, 2},
        {"two shares' worth besides the largest", {WORTH, WORTH, WORTH}, 8, 3},
        {"more than the most", {WORTH, WORTH, WORTH, WORTH, WORTH, WORTH, WORTH}, 8, MOST_PICTURE_WORKERS},
        {"fewer processors", {WORTH, WORTH, WORTH, WORTH, WORTH, WORTH}, 2, 2},
        {"fewer files than the bytes are worth", {10 * WORTH, 10 * WORTH}, 8, 2},
        {"no processor known", {WORTH, WORTH, WORTH}, 0, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(zolt::worker::WorkersWorth(test.sizes, test.processors), test.workers);
    }
}

TEST(PictureSharesTest, EachWorkerGetsARunOfNeighboursWithItsPartOfTheBytes)
{
    const struct {
        const char* name;
        std::vector<std::uint64_t> sizes;
        std::size_t count;
        Shares shares;
    } cases[] = {
        {"even", {WORTH, WORTH, WORTH, WORTH}, 4, {{0}, {1}, {2}, {3}}},
        {"even, two each", {WORTH, WORTH, WORTH, WORTH}, 2, {{0, 1}, {2, 3}}},
        {"one worker", {WORTH, 3 * WORTH, WORTH}, 1, {{0, 1, 2}}},
        // The large file first: a share alone, past the parts of the shares after it.
        {"skewed, the large file first", {40 * WORTH, WORTH, WORTH, WORTH, WORTH, WORTH, WORTH}, 4,
         {{0}, {1}, {2}, {3, 4, 5, 6}}},
        // The large file last: the small ones before it are left enough to give each later share one.
        {"skewed, the large file last", {WORTH, WORTH, WORTH, WORTH, WORTH, WORTH, 40 * WORTH}, 4,
         {{0, 1, 2, 3}, {4}, {5}, {6}}},
        {"skewed, the large file between", {WORTH, WORTH, 40 * WORTH, WORTH, WORTH, WORTH}, 3,
         {{0, 1, 2}, {3}, {4, 5}}},
        {"fewer pictures than workers", {WORTH, WORTH}, 4, {{0}, {1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(zolt::worker::SharePictures(test.sizes, test.count), test.shares);
    }
}

}  // namespace
