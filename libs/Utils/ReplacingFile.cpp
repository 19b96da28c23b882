#include "Utils/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"

namespace utils {

namespace {

// The process id in "<prefix><pid>-<counter>", the form of the temporary files, or 0 when the name has
// another form.
pid_t TemporaryOwner(const std::string& entry, const std::string& prefix)
{
    if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const auto dash = entry.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash + 1 == entry.size()) return 0;
    // Longer numbers than a pid or counter ever has are not ours.
    if (dash - prefix.size() > 9 || entry.size() - dash - 1 > 10) return 0;
    pid_t pid = 0;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (i == dash) continue;
        if (entry[i] < '0' || entry[i] > '9') return 0;
        if (i < dash) pid = pid * 10 + (entry[i] - '0');
    }
    return pid;
}

bool IsAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Temporary files of this target that a process left when it was killed before it could remove them.
// Those of live processes may still be written and are kept.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return;
    const std::string prefix = "." + name + ".part-";
    while (const dirent* entry = ::readdir(directory)) {
        const pid_t owner = TemporaryOwner(entry->d_name, prefix);
        if (owner <= 0 || owner == ::getpid() || IsAlive(owner)) continue;
        const std::string path = folder + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(directory);
}

// The rename is only durable once the folder's entry is written too. The system's error number, 0 when
// synced.
int SyncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    // Some file systems cannot sync a folder and say so; their entries need no sync.
    const int error = ::fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    ::close(descriptor);
    return error;
}

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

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
    const std::string folder = FolderOf(target_);
    const std::string name = target_.substr(folder.size());
    RemoveStaleTemporaries(folder, name);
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
        // The target already holds the new content; a crash now may only bring back the former one.
        if (const int error = SyncFolder(FolderOf(target_))) {
            ulog::Warn("The folder of '" + target_ + "' could not be synced: " + std::strerror(error) +
                           ". A crash may restore the former file.",
                       "utils::ReplacingFile::Commit");
        }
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
