#pragma once
// How the picture files of one call are shared among the workers that decode them at once: how many
// workers a batch is worth, and which pictures each decodes. Used by zolt::worker::DecodePicturesInWorker.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zolt::worker {

// The most workers that decode the pictures of one batch at once.
constexpr std::size_t MOST_PICTURE_WORKERS = 4;
// File bytes each worker of a batch is to have to decode: a worker's start costs about what decoding this
// much does, which a smaller share never wins back.
constexpr std::uint64_t WORKER_WORTH_BYTES = std::uint64_t(256) << 10;

// Descriptors a picture worker keeps beside those of its request: its standard streams and what its
// libraries open.
constexpr std::uint32_t WORKER_OWN_FILES = 8;

// The most pictures one worker's request carries, for a worker allowed this many open files: what it can
// hold beside its own descriptors, and no more than a request's descriptors. A batch holds up to
// MOST_PICTURE_WORKERS times this many.
std::size_t PicturesPerRequest(std::uint32_t worker_open_files);

// The workers a batch of files of these sizes is worth on this many processors: one, and one more for
// each WORKER_WORTH_BYTES of its files besides the largest (which alone sets the time of a batch of a
// large picture and a few small ones); never more than MOST_PICTURE_WORKERS, the processors or the files.
std::size_t WorkersWorth(const std::vector<std::uint64_t>& sizes, std::size_t processors);

// The workers a batch of `files` pictures needs so that no request carries more than `most_files`.
std::size_t WorkersNeeded(std::size_t files, std::size_t most_files);

// The batch's pictures, by their positions, in `wanted` runs of neighbours (fewer only when there are fewer
// pictures; more when `wanted` runs of `most_files` cannot hold them all) with about as many file bytes
// each: a run ends once it reached its part of the bytes, or once the pictures left are just enough to give
// each later run one; it always ends at `most_files` pictures, and never while the pictures left would not
// fit in the later runs.
std::vector<std::vector<std::size_t>> SharePictures(const std::vector<std::uint64_t>& sizes, std::size_t wanted,
                                                    std::size_t most_files);

}  // namespace zolt::worker
