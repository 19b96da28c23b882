#pragma once
// How many bytes a model reader's answer may hold, with what its parts built only when handed out (bones,
// animation channels) will take then, known before the host reads any of it: in proportion to the files the
// reader could have read it from, or the host's own limit. Used by ImportInWorker.

#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/worker/protocol/WorkerLimits.h"

namespace zolt::worker {

// A real reader makes no more than this many answer bytes from each byte of the model and its folder's
// files: the sample models give at most 7 (a small model whose embedded picture the answer holds
// decoded), large text files about 1.
constexpr std::uint64_t ANSWER_BYTES_PER_FILE_BYTE = 16;
// Whatever the files, an answer may hold this much: one picture as large as the decoder makes, which a
// small file may hold compressed, and room for the rest of a small model.
constexpr std::uint64_t LEAST_ANSWER_BUDGET = 4 * zolt::Image::MAX_PIXELS + (std::uint64_t(64) << 20);

struct AnswerBudget {
    std::uint64_t bytes = 0;
    // The bytes of the model and its folder's files it was drawn from; 0 when the host's limit set it.
    std::uint64_t file_bytes = 0;
    // Set when the reader's memory limit is the smaller.
    bool memory_limit = false;

    // Why an answer past it is refused, in words for the user.
    std::string Refusal() const;
};

// A size in words for the user, rounded up so that it never reads as less than it is: "3 KB", "64 MB".
std::string SizeInWords(std::uint64_t bytes);

// The budget for an answer to the model lying in `folder_fd`, as the host found it open (`model`, which is
// not looked at again): the host's limit when it set one (WorkerLimits::answer_bytes), otherwise
// ANSWER_BYTES_PER_FILE_BYTE for every byte of the model and the regular files beside it, at least
// LEAST_ANSWER_BUDGET; never past the reader's own memory limit.
AnswerBudget ModelAnswerBudget(const WorkerLimits& limits, const struct stat& model, int folder_fd);

}  // namespace zolt::worker
