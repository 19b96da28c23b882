#include "ZOLT/src/io/internal/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/internal/SystemCalls.h"

namespace zolt::pictures {

namespace {

// File systems whose files the kernel makes up from its own state: a process's memory and environment,
// the system's settings and counters. None holds a picture; reading one as a stranger's texture would
// hand its bytes to whoever reads the texture.
struct PseudoFileSystem {
    std::uint32_t magic;
    const char* name;
};

constexpr PseudoFileSystem PSEUDO_FILE_SYSTEMS[] = {
    {PROC_SUPER_MAGIC, "proc"},       {SYSFS_MAGIC, "sysfs"},         {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},       {SECURITYFS_MAGIC, "securityfs"}, {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"}, {DEVPTS_SUPER_MAGIC, "devpts"}, {BPF_FS_MAGIC, "bpf"},
    {PSTOREFS_MAGIC, "pstore"},       {EFIVARFS_MAGIC, "efivarfs"},   {SELINUX_MAGIC, "selinuxfs"},
    {SMACK_MAGIC, "smackfs"},         {NSFS_MAGIC, "nsfs"},           {BINFMTFS_MAGIC, "binfmt_misc"},
    {0x62656570, "configfs"},         {0x65735543, "fusectl"},        {USBDEVICE_SUPER_MAGIC, "usbdevfs"},
};

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return nullptr;
}

bool SameFile(int one, int other)
{
    struct stat first {};
    struct stat second {};
    return ::fstat(one, &first) == 0 && ::fstat(other, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Fills `bytes` from byte `done` on, reading the file from there whatever its offset: another process may
// share the open file. A file that shrank while it was read is taken as far as it goes: the decoder's
// checks see the end.
void ReadFrom(int descriptor, std::size_t done, PictureBytes& bytes, std::string& reason)
{
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t got = system_calls::RetryOnInterrupt(
            [&] { return ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done)); });
        if (got < 0) error = errno;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(error != 0 ? 0 : done);
    if (error != 0) {
        reason = std::string("cannot be read: ") + std::strerror(error);
    } else if (bytes.empty()) {
        reason = "holds no bytes";
    }
}

}  // namespace

PictureFileLook LookAtPictureFile(int descriptor)
{
    PictureFileLook look;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        look.reason = std::string("cannot be looked at: ") + std::strerror(errno);
        return look;
    }
    if (!S_ISREG(status.st_mode)) {
        const char* kind = KindOf(status.st_mode);
        look.reason = kind != nullptr ? std::string("is not a regular file but ") + kind : "is not a regular file";
        return look;
    }
    struct statfs system {};
    if (::fstatfs(descriptor, &system) != 0) {
        look.reason = std::string("cannot be looked at: ") + std::strerror(errno);
        return look;
    }
    for (const PseudoFileSystem& pseudo : PSEUDO_FILE_SYSTEMS) {
        if (static_cast<std::uint32_t>(system.f_type) == pseudo.magic) {
            look.reason = std::string("lies on the kernel's ") + pseudo.name + " file system, which holds no pictures";
            return look;
        }
    }
    look.size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    look.stored = std::min(look.size, static_cast<std::uint64_t>(std::max<blkcnt_t>(status.st_blocks, 0)) * 512);
    return look;
}

int OpenFlags(OpenFor purpose)
{
    // Reading never blocks: a FIFO in the picture's place would block the reader for good.
    return purpose == OpenFor::Looking ? O_PATH | O_CLOEXEC : O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}

int OpenLookedAtPicture(const std::function<int(OpenFor)>& open, PictureFileLook& look)
{
    look = PictureFileLook();
    const int path = open(OpenFor::Looking);
    if (path < 0) return -1;
    look = LookAtPictureFile(path);
    int descriptor = -1;
    if (look.reason.empty()) {
        // Reopening the path descriptor reads the very file looked at, however its name changes meanwhile.
        // A host without /proc, or one whose own files there are closed to it since it changed user, opens
        // the name again instead, and the system's error is then that of the name.
        const std::string itself = "/proc/self/fd/" + std::to_string(path);
        descriptor = ::open(itself.c_str(), OpenFlags(OpenFor::Reading));
        if (descriptor < 0) {
            descriptor = open(OpenFor::Reading);
            if (descriptor >= 0 && !SameFile(descriptor, path)) {
                ::close(descriptor);
                descriptor = -1;
                look.reason = "was replaced while it was opened";
            }
        }
    }
    const int error = errno;
    ::close(path);
    errno = error;
    return descriptor;
}

PictureBytes ReadPictureFile(const std::string& path, std::string& reason)
{
    // One look serves the refusal and the reading, so what is read is the file that was weighed.
    PictureFileLook look;
    const int descriptor =
        OpenLookedAtPicture([&path](OpenFor purpose) { return ::open(path.c_str(), OpenFlags(purpose)); }, look);
    if (descriptor < 0) {
        reason = !look.reason.empty() ? look.reason : std::string("cannot be opened: ") + std::strerror(errno);
        return {};
    }
    reason.clear();
    PictureBytes bytes = ReadPictureStart(descriptor, look.size, SIZE_MAX, reason);
    ::close(descriptor);
    return bytes;
}

PictureBytes ReadPictureStart(int descriptor, std::uint64_t file_size, std::size_t count, std::string& reason)
{
    PictureBytes bytes;
    if (file_size > MAX_FILE_BYTES) {
        reason = "is larger than a picture file may be (" + std::to_string(file_size) + " bytes)";
        return bytes;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file_size, count));
    // The pages come at once rather than one by one as the reading reaches them.
    bytes.reserve(wanted);
    io::PrepareToFill(bytes.data(), bytes.capacity());
    bytes.resize(wanted);
    ReadFrom(descriptor, 0, bytes, reason);
    return bytes;
}

void ReadPictureRest(int descriptor, std::uint64_t file_size, PictureBytes& bytes, std::string& reason)
{
    const std::size_t head = bytes.size();
    if (file_size <= head) return;
    const auto whole = static_cast<std::size_t>(file_size);
    // The head moves once into room for the whole file, whose pages come at once.
    bytes.reserve(whole);
    io::PrepareToFill(bytes.data() + head, whole - head);
    bytes.resize(whole);
    ReadFrom(descriptor, head, bytes, reason);
}

}  // namespace zolt::pictures
