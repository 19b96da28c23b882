// The sharing of a picture batch among the workers that decode it at once: as many workers as its bytes
// besides the largest file are worth, and at least as many as its files need when one request carries only
// so many; each of them one run of neighbours with its part of the bytes, however the sizes are skewed, and
// never more files than one request carries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/io/worker/host/PictureShares.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace {

using zolt::worker::MAX_REQUEST_FILES;
using zolt::worker::MOST_PICTURE_WORKERS;
using zolt::worker::WORKER_OWN_FILES;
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
        EXPECT_EQ(zolt::worker::SharePictures(test.sizes, test.count, MAX_REQUEST_FILES), test.shares);
    }
}

// One request carries what its worker can hold beside its own descriptors, at least one picture and at most
// a request's descriptors; a batch of more files needs a worker for each such part.
TEST(PictureSharesTest, ARequestCarriesWhatItsWorkerCanHold)
{
    const struct {
        const char* name;
        std::uint32_t open_files;
        std::size_t per_request;
    } limits[] = {
        {"no open files", 0, 1},
        {"only the worker's own", WORKER_OWN_FILES, 1},
        {"a few besides its own", WORKER_OWN_FILES + 8, 8},
        {"just a request's", WORKER_OWN_FILES + MAX_REQUEST_FILES, MAX_REQUEST_FILES},
        {"more than a request carries", WORKER_OWN_FILES + MAX_REQUEST_FILES + 1, MAX_REQUEST_FILES},
    };
    for (const auto& test : limits) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(zolt::worker::PicturesPerRequest(test.open_files), test.per_request);
    }
    const struct {
        std::size_t files;
        std::size_t most_files;
        std::size_t workers;
    } needs[] = {
        {0, 8, 0}, {1, 8, 1}, {8, 8, 1}, {9, 8, 2}, {4 * 8, 8, 4}, {5, 0, 5}, {5, 1, 5},
    };
    for (const auto& test : needs) {
        SCOPED_TRACE(std::to_string(test.files) + " files, " + std::to_string(test.most_files) + " a request");
        EXPECT_EQ(zolt::worker::WorkersNeeded(test.files, test.most_files), test.workers);
    }
}

// A run of neighbours ends at the most files a request carries, even short of its part of the bytes, and
// does not end while the pictures after it would not fit in the later runs; when the wanted runs cannot
// hold the batch, there are more.
TEST(PictureSharesTest, NoRunHoldsMoreFilesThanARequestCarries)
{
    const struct {
        const char* name;
        std::vector<std::uint64_t> sizes;
        std::size_t count;
        std::size_t most_files;
        Shares shares;
    } cases[] = {
        // The tiny files before the large one would all be the first run's: the cap ends it.
        {"cap reached by tiny files", {1, 1, 1, 1, 1, 1, 100 * WORTH}, 2, 4, {{0, 1, 2, 3}, {4, 5, 6}}},
        // The large file first reached its part alone, but the six after it would overflow the last run.
        {"large file first, rest past the last run's cap", {100 * WORTH, 1, 1, 1, 1, 1, 1, 1}, 2, 4,
         {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        // Empty files each before a large one, as sparse files beside pictures are weighed: three runs are
        // needed, and each takes two pairs.
        {"empty files between large ones", {0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH}, 2, 4,
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
        // The same without a cap that binds: two runs of three pairs.
        {"empty files between large ones, a cap that does not bind",
         {0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH, 0, WORTH}, 2, MAX_REQUEST_FILES,
         {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}},
        // Each large file with the empty ones after it: the first run would end at its part after one large
        // file, but the last runs are full only if it takes four.
        {"the cap forcing the last runs", {WORTH, 0, 0, 0, 0, 0, WORTH, 0, 0, 0, 0, 0}, 2, 4,
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
        {"one wanted, more needed", {1, 1, 1, 1, 1}, 1, 2, {{0}, {1, 2}, {3, 4}}},
        {"one file a request", {WORTH, 1, 1}, 1, 1, {{0}, {1}, {2}}},
        {"no cap given", {1, 1}, 1, 0, {{0}, {1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Shares shares = zolt::worker::SharePictures(test.sizes, test.count, test.most_files);
        EXPECT_EQ(shares, test.shares);
        for (const auto& share : shares) EXPECT_LE(share.size(), std::max<std::size_t>(test.most_files, 1));
    }
}

}  // namespace
