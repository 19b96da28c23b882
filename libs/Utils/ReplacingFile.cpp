#include "Utils/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"

namespace utils {

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target))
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

bool ReplacingFile::Commit()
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

void ReplacingFile::Discard()
{
    if (temporary_.empty() || direct_) return;
    std::remove(temporary_.c_str());
    temporary_.clear();
}

bool WriteReplacing(const std::string& path, const std::string& caller, const std::function<bool(std::ostream&)>& write,
                    const std::string& failure_message)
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

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsNonRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace utils
