#include "Utils/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <streambuf>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "Utils/PathNames.h"
#include "Utils/internal/ReplacingFileLockHook.h"

namespace utils {

namespace {

std::function<void(const std::string&)>& LockTakenHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

void RunLockTakenHook(const std::string& path)
{
    if (LockTakenHook()) LockTakenHook()(path);
}

// Whether entry has the form of the temporary files, "<prefix><pid>-<counter>".
bool IsTemporaryName(const std::string& entry, const std::string& prefix)
{
    if (entry.compare(0, prefix.size(), prefix) != 0) return false;
    const auto dash = entry.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash + 1 == entry.size()) return false;
    // Longer numbers than a pid or counter ever has are not ours.
    if (dash - prefix.size() > 9 || entry.size() - dash - 1 > 10) return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (i != dash && (entry[i] < '0' || entry[i] > '9')) return false;
    }
    return true;
}

// A lock on the whole file, owned by the open file description: it conflicts with the lock of any other
// description, of this process or another, and (through the file system's own locks) of other machines.
// 0 when taken, else the system's error number; EAGAIN or EACCES when another holds a conflicting lock.
int LockWholeFile(int descriptor, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool IsLockConflict(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Removes path if it is a regular file whose writer is gone: every writer holds a lock on its temporary
// file until it is renamed or removed, so a file whose lock can be taken is stale. Its name's process id
// tells nothing: the writer may be in another PID namespace (a container) or on another machine (a shared
// home folder). A file whose lock cannot be judged (a file system without locks) is kept.
void RemoveIfStale(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || LockWholeFile(descriptor, F_RDLCK) != 0) {
        ::close(descriptor);
        return;
    }
    RunLockTakenHook(path);
    // Since the open another saver may have removed this file and a writer taken its name: the lock says
    // nothing about the file the path names now.
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(descriptor);
}

// Temporary files of this target that a process left when it was killed before it could remove them.
// Those still being written are kept.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return;
    const std::string prefix = "." + name + ".part-";
    while (const dirent* entry = ::readdir(directory)) {
        if (IsTemporaryName(entry->d_name, prefix)) RemoveIfStale(folder + entry->d_name);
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

// Writes what a stream gives straight to an open descriptor, in blocks; a failed write fails the stream.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) { setp(buffer_, buffer_ + sizeof(buffer_)); }
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

protected:
    int_type overflow(int_type byte) override
    {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(byte, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(byte);
            pbump(1);
        }
        return traits_type::not_eof(byte);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const char* next = pbase();
        while (next < pptr()) {
            const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            next += written;
        }
        setp(buffer_, buffer_ + sizeof(buffer_));
        return true;
    }

    int descriptor_;
    char buffer_[1 << 16];
};

// The path without its file name: its folder and the '/' after it, empty for a name in the working folder.
std::string FolderWithSeparator(const std::string& path)
{
    return path.substr(0, path.size() - FileNameOf(path, PathSeparators::Slash).size());
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target, LinkAtTarget link) : target_(std::move(target))
{
    struct stat existing {};
    if (link == LinkAtTarget::Replace) {
        // Only a regular file at the path itself lends its permissions; whatever else is there is
        // replaced by the rename, which never follows a link.
        const bool regular = ::lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
        CreateTemporary(regular ? static_cast<int>(existing.st_mode & 07777) : -1);
        return;
    }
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
    CreateTemporary(exists ? static_cast<int>(existing.st_mode & 07777) : -1);
}

void ReplacingFile::CreateTemporary(int permissions)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderWithSeparator(target_);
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
        // Held until the file is renamed or removed, so that no other writer takes it for stale. Between
        // the creation and the lock another writer may have judged it stale and removed it (or be about
        // to): then another name is taken. A file system without locks leaves the file unlocked, and
        // other writers then keep it whatever becomes of this one.
        const int lockError = LockWholeFile(descriptor, F_WRLCK);
        if (lockError == 0) RunLockTakenHook(candidate);
        struct stat created {};
        if (IsLockConflict(lockError) || ::fstat(descriptor, &created) != 0 || created.st_nlink == 0) {
            ::close(descriptor);
            continue;
        }
        permissions_ = permissions;
        descriptor_ = descriptor;
        temporary_ = candidate;
        error_.clear();
        return;
    }
}

bool ReplacingFile::Commit()
{
    if (temporary_.empty()) return false;
    if (direct_) return true;
    // Only now, through the descriptor: a read-only target's mode would have barred every writer that
    // opens the file again.
    if (permissions_ >= 0 && ::fchmod(descriptor_, static_cast<mode_t>(permissions_)) != 0) {
        error_ = std::strerror(errno);
        Discard();
        return false;
    }
    const bool synced = ::fsync(descriptor_) == 0;
    if (!synced) error_ = std::strerror(errno);
    if (synced && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        // Renamed, it is no temporary file any more: the lock may go.
        ::close(descriptor_);
        descriptor_ = -1;
        // The target already holds the new content; a crash now may only bring back the former one.
        if (const int error = SyncFolder(FolderWithSeparator(target_))) {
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
    // Removed before the lock goes, so that no other writer finds it unlocked.
    std::remove(temporary_.c_str());
    temporary_.clear();
    ::close(descriptor_);
    descriptor_ = -1;
}

bool TryWriteReplacing(const std::string& path, const std::function<bool(std::ostream&)>& write, LinkAtTarget link,
                       std::string& reason)
{
    reason.clear();
    ReplacingFile file(path, link);
    auto fail = [&](const std::string& why) {
        reason = why;
        return false;
    };
    if (!file.IsReady()) return fail("No file can be created in its folder: " + file.Error() + ".");
    bool written = false;
    if (file.Descriptor() >= 0) {
        // The temporary file is written through the descriptor that created and locked it.
        auto output = std::make_unique<DescriptorOutput>(file.Descriptor());
        std::ostream stream(output.get());
        if (!write(stream)) return false;
        stream.flush();
        written = stream.good();
    } else {
        // A device or FIFO in the target's place is written where it is.
        std::ofstream stream(file.TemporaryPath(), std::ios::binary | std::ios::out | std::ios::trunc);
        if (!stream.is_open()) return fail("It cannot be opened for writing.");
        if (!write(stream)) return false;
        stream.flush();
        written = stream.good();
        stream.close();
        written = written && !stream.fail();
    }
    if (!written) return fail("Not all of it could be written (is the disk full?).");
    if (!file.Commit()) return fail("It could not replace the former file: " + file.Error() + ".");
    return true;
}

bool WriteReplacing(const std::string& path, const std::string& caller, const std::function<bool(std::ostream&)>& write,
                    const std::string& failure_message, LinkAtTarget link)
{
    std::string reason;
    if (TryWriteReplacing(path, write, link, reason)) return true;
    if (!reason.empty()) {
        ulog::Fail(failure_message.empty() ? "Can not write file '" + path + "'. " + reason : failure_message, caller);
    }
    return false;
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

namespace internal {

void SetLockTakenHook(std::function<void(const std::string& path)> hook)
{
    LockTakenHook() = std::move(hook);
}

}  // namespace internal

}  // namespace utils
