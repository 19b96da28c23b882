#include "ZOLT/src/io/worker/host/AnswerBudget.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolt::worker {

std::string SizeInWords(std::uint64_t bytes)
{
    constexpr std::uint64_t GB = std::uint64_t(1) << 30;
    if (bytes >= GB && bytes % GB == 0) return std::to_string(bytes / GB) + " GB";
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < (std::uint64_t(1) << 20)) return std::to_string((bytes + 1023) >> 10) + " KB";
    return std::to_string((bytes + (std::uint64_t(1) << 20) - 1) >> 20) + " MB";
}

namespace {

std::uint64_t Sum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The model's bytes and those of the other regular files in its folder (textures, material libraries, the
// parts a format splits a model into), as they are now; a folder that cannot be listed adds nothing.
std::uint64_t FileBytes(const struct stat& model, int folder_fd)
{
    std::uint64_t bytes = static_cast<std::uint64_t>(std::max<off_t>(model.st_size, 0));
    const int listed = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return bytes;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(listed), ::closedir);
    if (folder == nullptr) {
        ::close(listed);
        return bytes;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        // Only files the reader itself could read: links are not followed (the reader may not leave the
        // folder), and an entry the listing already calls something else, or names as the model, costs no
        // look.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        if (entry->d_ino == model.st_ino) continue;
        struct stat file {};
        if (::fstatat(listed, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)) continue;
        if (file.st_dev == model.st_dev && file.st_ino == model.st_ino) continue;
        bytes = Sum(bytes, static_cast<std::uint64_t>(std::max<off_t>(file.st_size, 0)));
    }
    return bytes;
}

}  // namespace

std::string AnswerBudget::Refusal() const
{
    if (memory_limit) return "the model reader's answer is larger than its memory limit of " + SizeInWords(bytes);
    if (file_bytes == 0) return "the model reader's answer is larger than the host's limit of " + SizeInWords(bytes);
    return "the model reader's answer is larger than the " + SizeInWords(bytes) +
           " that a model of its size (with the files beside it) can give";
}

AnswerBudget ModelAnswerBudget(const WorkerLimits& limits, const struct stat& model, int folder_fd)
{
    AnswerBudget budget;
    if (limits.answer_bytes != 0) {
        budget.bytes = limits.answer_bytes;
    } else {
        budget.file_bytes = std::max<std::uint64_t>(FileBytes(model, folder_fd), 1);
        const std::uint64_t in_proportion =
            budget.file_bytes > std::numeric_limits<std::uint64_t>::max() / ANSWER_BYTES_PER_FILE_BYTE
                ? std::numeric_limits<std::uint64_t>::max()
                : budget.file_bytes * ANSWER_BYTES_PER_FILE_BYTE;
        budget.bytes = std::max(in_proportion, LEAST_ANSWER_BUDGET);
    }
    // No answer is larger than the memory the reader had to make it in.
    if (limits.memory_bytes < budget.bytes) {
        budget.bytes = limits.memory_bytes;
        budget.memory_limit = true;
    }
    return budget;
}

}  // namespace zolt::worker
