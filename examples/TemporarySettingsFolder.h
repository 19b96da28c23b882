#pragma once
// The temporary folders in which the viewer keeps the settings of a run whose own settings folder cannot
// hold them. Each is locked by the run that made it for as long as that run lives, so that a folder a
// killed run left behind can be told from one still in use, whatever process or namespace uses it; the
// viewer's tests use the same names to make such folders.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer_settings {

// mkdtemp's pattern: the prefix and six letters or digits.
constexpr const char* TEMPORARY_PREFIX = "nevo-viewer-";
constexpr std::size_t TEMPORARY_RANDOM = 6;
// The file in a temporary folder whose lock its run holds.
constexpr const char* RUN_LOCK = "viewer.run.lock";

inline bool IsTemporaryFolderName(const std::string& name) {
    const std::string prefix = TEMPORARY_PREFIX;
    if (name.size() != prefix.size() + TEMPORARY_RANDOM || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes everything in the open folder without following a symbolic link: a link is removed as itself,
// and each subfolder is opened relative to its parent, so no path can be swapped for a link midway.
inline bool RemoveFolderContents(int folder, int depth = 0) {
    constexpr int MAX_DEPTH = 16;  // the settings are flat; anything deeper is not ours to walk
    const int listed = ::dup(folder);
    if (listed < 0) return false;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            removed = removed && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inner = depth < MAX_DEPTH
                                  ? ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                  : -1;
            const bool emptied = inner >= 0 && RemoveFolderContents(inner, depth + 1);
            if (inner >= 0) ::close(inner);
            removed = emptied && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && removed;
        } else {
            removed = ::unlinkat(folder, name.c_str(), 0) == 0 && removed;
        }
    }
    ::closedir(entries);
    return removed;
}

// Removes the folder name inside parent (open descriptors) with its contents; a link there is not followed.
inline void RemoveFolder(int parent, const std::string& name) {
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    RemoveFolderContents(folder);
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// RemoveFolder for a folder given by its path.
inline void RemoveFolderAt(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return;
    const int parent = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    RemoveFolder(parent, path.substr(slash + 1));
    ::close(parent);
}

// Removes the folder name inside parent, open as folder, from a signal handler: async-signal-safe calls
// only, no allocation. A run's folder holds files only (copies of settings, the look, the lock), so its
// entries are unlinked as listed, without a walk below; an empty subfolder goes too. The listing is
// read again until it is empty, as removing entries while reading it may skip some.
inline void RemoveFlatFolderFromSignalHandler(int parent, int folder, const char* name) {
    constexpr int PASSES = 4;
    alignas(dirent64) char listing[4096];
    for (int pass = 0; pass < PASSES && ::lseek(folder, 0, SEEK_SET) == 0; ++pass) {
        bool found = false;
        for (ssize_t size; (size = ::getdents64(folder, listing, sizeof listing)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
                at += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0'))) {
                    continue;
                }
                found = true;
                if (::unlinkat(folder, entryName, 0) != 0) ::unlinkat(folder, entryName, AT_REMOVEDIR);
            }
        }
        if (!found) break;
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Makes a temporary folder in temp and locks it; gives its path, with the open lock in lock, or an empty
// path. The lock file gets its name only once it is locked: a folder whose lock can be opened by name
// but taken is never one being set up.
inline std::string MakeLockedTemporaryFolder(const std::string& temp, int& lock) {
    lock = -1;
    std::string path = temp + "/" + TEMPORARY_PREFIX + std::string(TEMPORARY_RANDOM, 'X');
    if (!::mkdtemp(path.data())) return {};
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::string unnamed = std::string(RUN_LOCK) + ".new";
    const int file =
        folder < 0 ? -1 : ::openat(folder, unnamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
        ::renameat(folder, unnamed.c_str(), folder, RUN_LOCK) == 0) {
        lock = file;
    } else if (file >= 0) {
        ::close(file);
    }
    if (folder >= 0) ::close(folder);
    if (lock < 0) {
        RemoveFolderAt(path);
        return {};
    }
    return path;
}

// Removes the temporary folders in temp that runs left when they were killed: only folders of this
// user, named by the pattern, whose lock file is there and free. The lock is held until the folder is
// gone, and it must still be the folder's own lock file once taken (not one a concurrent start has
// just removed with its folder), so two starts never remove a folder that a third has just made.
// lock takes the lock as flock does; the tests stand in for it to act between the open and the lock.
inline void RemoveLeftoverFolders(const std::string& temp, const std::function<int(int, int)>& lock = ::flock) {
    DIR* entries = ::opendir(temp.c_str());
    if (!entries) return;
    const int parent = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryFolderName(name)) continue;
        const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat owner {};
        const int lockFile = ::fstat(folder, &owner) == 0 && owner.st_uid == ::geteuid()
                                 ? ::openat(folder, RUN_LOCK, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                 : -1;
        struct stat held {}, named {};
        if (lockFile >= 0 && ::fstat(lockFile, &held) == 0 && S_ISREG(held.st_mode) &&
            lock(lockFile, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, RUN_LOCK, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            RemoveFolderContents(folder);
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
        if (lockFile >= 0) ::close(lockFile);
        ::close(folder);
    }
    ::closedir(entries);
}

}  // namespace viewer_settings
