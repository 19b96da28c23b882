#pragma once
// Saving without destroying what was there: a writer fills a temporary file beside the target, which
// replaces the target only once it is complete. Used by every file writer of zolt.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"

namespace zolt::internal {

class ReplacingFile {
public:
    // Creates an empty temporary file in the target's folder (so the final rename stays on one file
    // system), with the target's permissions when it exists. A symbolic link is followed, so the file it
    // names is replaced and the link kept. A target that exists but is not a regular file (a device such
    // as /dev/null, a FIFO) cannot be replaced: it is written directly. IsReady tells whether that worked.
    explicit ReplacingFile(std::string target) : target_(std::move(target))
    {
        static std::atomic<unsigned> counter{0};
        struct stat existing {};
        const bool exists = ::stat(target_.c_str(), &existing) == 0;
        if (exists && !S_ISREG(existing.st_mode)) {
            temporary_ = target_;
            direct_ = true;
            return;
        }
        if (exists) {
            char* resolved = ::realpath(target_.c_str(), nullptr);
            if (resolved != nullptr) {
                target_ = resolved;
                std::free(resolved);
            }
        }
        const auto separator = target_.find_last_of('/');
        const std::string folder = separator == std::string::npos ? std::string() : target_.substr(0, separator + 1);
        const std::string name = separator == std::string::npos ? target_ : target_.substr(separator + 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = folder + "." + name + ".part-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter.fetch_add(1));
            const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor < 0) {
                error_ = std::strerror(errno);
                if (errno == EEXIST) continue;
                return;
            }
            if (exists) ::fchmod(descriptor, existing.st_mode & 07777);
            ::close(descriptor);
            temporary_ = candidate;
            error_.clear();
            return;
        }
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    bool IsReady() const { return !temporary_.empty(); }
    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& TargetPath() const { return target_; }
    // Why the last step failed (the system's text).
    const std::string& Error() const { return error_; }

    // Makes the temporary file durable and renames it over the target; on failure it is removed and the
    // target stays as it was.
    bool Commit()
    {
        if (temporary_.empty()) return false;
        if (direct_) return true;
        const int descriptor = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
        if (!synced) error_ = std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
        if (synced && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
            temporary_.clear();
            return true;
        }
        if (synced) error_ = std::strerror(errno);
        Discard();
        return false;
    }

    // Removes the temporary file; the target is untouched.
    void Discard()
    {
        if (temporary_.empty() || direct_) return;
        std::remove(temporary_.c_str());
        temporary_.clear();
    }

private:
    std::string target_;
    std::string temporary_;
    std::string error_;
    bool direct_ = false;
};

// Writes path through a ReplacingFile: write fills the stream and says whether it succeeded; any failure
// (no temporary file, a stream error such as a full disk, the rename) is logged as "Can not write file
// '<path>'. <reason>", or as failure_message when one is given, with the caller and gives false. A writer
// that returns false has logged its own reason.
inline bool WriteReplacing(const std::string& path, const std::string& caller,
                           const std::function<bool(std::ostream&)>& write, const std::string& failure_message = {})
{
    ReplacingFile file(path);
    auto fail = [&](const std::string& reason) {
        ulog::Fail(failure_message.empty() ? "Can not write file '" + path + "'. " + reason : failure_message, caller);
        return false;
    };
    if (!file.IsReady()) return fail("No file can be created in its folder: " + file.Error() + ".");
    std::ofstream stream(file.TemporaryPath(), std::ios::binary | std::ios::out | std::ios::trunc);
    if (!stream.is_open()) return fail("No file can be created in its folder.");
    if (!write(stream)) return false;
    stream.flush();
    const bool written = stream.good();
    stream.close();
    if (!written || stream.fail()) return fail("Not all of it could be written (is the disk full?).");
    if (!file.Commit()) return fail("It could not replace the former file: " + file.Error() + ".");
    return true;
}

}  // namespace zolt::internal
