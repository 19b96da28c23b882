/*
 * Splits a batch of picture files among workers by arithmetic alone, keeping no state between
 * calls. The host takes the larger of WorkersWorth and WorkersNeeded, lowers it to what its free
 * descriptors allow, and passes it to SharePictures as `wanted`. The runs returned hold positions
 * in `sizes`, in order.
 */
#include "ZOLT/src/io/worker/host/PictureShares.h"

#include <algorithm>

#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace zolt::worker {

std::size_t PicturesPerRequest(std::uint32_t worker_open_files)
{
    // Compared before subtracting, as the unsigned difference would wrap; a limit of 8 or less
    // still gives 1.
    return std::clamp<std::size_t>(worker_open_files > WORKER_OWN_FILES ? worker_open_files - WORKER_OWN_FILES : 1, 1,
                                   MAX_REQUEST_FILES);
}

std::size_t WorkersWorth(const std::vector<std::uint64_t>& sizes, std::size_t processors)
{
    std::uint64_t total = 0;
    std::uint64_t largest = 0;
    for (std::uint64_t size : sizes) {
        total += size;
        largest = std::max(largest, size);
    }
    // Files of 1000, 200 and 200 KiB leave 400 KiB besides the largest, so 2 workers.
    const std::uint64_t worth = 1 + (total - largest) / WORKER_WORTH_BYTES;
    return static_cast<std::size_t>(std::min<std::uint64_t>(
        {worth, MOST_PICTURE_WORKERS, std::max<std::uint64_t>(processors, 1), std::max<std::uint64_t>(sizes.size(), 1)}));
}

std::size_t WorkersNeeded(std::size_t files, std::size_t most_files)
{
    const std::size_t most = std::max<std::size_t>(most_files, 1);
    return files / most + (files % most != 0 ? 1 : 0);
}

std::vector<std::vector<std::size_t>> SharePictures(const std::vector<std::uint64_t>& sizes, std::size_t wanted,
                                                    std::size_t most_files)
{
    const std::size_t most = std::max<std::size_t>(most_files, 1);
    const std::size_t count =
        std::max<std::size_t>({1, std::min(wanted, sizes.size()), WorkersNeeded(sizes.size(), most)});
    std::uint64_t total = 0;
    for (std::uint64_t size : sizes) total += size;
    std::vector<std::vector<std::size_t>> shares(1);
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Bytes due by the end of the current run: sizes 4, 1, 1, 2 in two runs give 4, so the
        // first picture fills its run alone.
        const std::uint64_t part = total / count * shares.size();
        const std::size_t left = sizes.size() - i;
        // Does not wrap: a run ends early only when the rest fits the later ones, so none opens
        // past `count`.
        const std::size_t later_shares = count - shares.size();
        // The later runs hold what is left only if it comes to no more than `most` each.
        const bool rest_fits = later_shares > 0 && (left - 1) / later_shares < most;
        if (shares.back().size() >= most ||
            (!shares.back().empty() && rest_fits && left >= later_shares && (done >= part || left == later_shares))) {
            shares.emplace_back();
        }
        shares.back().push_back(i);
        done += sizes[i];
    }
    return shares;
}

}  // namespace zolt::worker
