#pragma once
// Saving without destroying what was there: a writer fills a temporary file beside the target, which
// replaces the target only once it is complete and synced. Shared by every file writer of the libraries,
// from exported models to the small settings files of the viewer. Also the check every reader makes
// before it opens a file it was handed.

#include <functional>
#include <ostream>
#include <string>

#include "utils_export.h"

namespace utils {

// What a writer does with a symbolic link at its target's path.
enum class LinkAtTarget {
    // The file the link names is replaced and the link kept: what a user who links an exported file
    // elsewhere expects.
    Follow,
    // The link itself is replaced by the new file and whatever it names is left as it was: for files in
    // a folder that others may write in, where a link would let them steer the write to any file.
    Replace,
};

class UTILS_EXPORT ReplacingFile {
public:
    // Creates an empty temporary file in the target's folder (so the final rename stays on one file
    // system); Commit gives it the target's permissions when that is a regular file, so that a read-only
    // target still leaves its new content writable until then. A new file, or one that replaces a link,
    // keeps the default ones (0666 less the umask). With Follow, a symbolic link at the target's
    // path is followed, and a target that exists but is not a regular file (a device such as /dev/null, a
    // FIFO) cannot be replaced: it is written directly. With Replace, nothing at the path is opened: the
    // new file takes the place of what is there (a link, a FIFO, a device), except a folder, which makes
    // Commit fail. IsReady tells whether that worked.
    // The temporary file is locked until it is renamed or removed. Temporary files of this target that
    // killed writers left behind (".<name>.part-<pid>-<n>" whose lock can be taken, whatever the pid) are
    // removed first; one whose lock is held is being written, by this or another process or machine.
    explicit ReplacingFile(std::string target, LinkAtTarget link = LinkAtTarget::Follow);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    bool IsReady() const { return !temporary_.empty(); }
    const std::string& TemporaryPath() const { return temporary_; }
    // Open for writing on the temporary file, so that nobody needs to open it again by its path; -1
    // when not ready, or when the target is written directly.
    int Descriptor() const { return direct_ ? -1 : descriptor_; }
    const std::string& TargetPath() const { return target_; }
    // Why the last step failed (the system's text).
    const std::string& Error() const { return error_; }

    // Gives the temporary file its permissions, makes it durable, renames it over the target and syncs the folder so the rename
    // lasts too; on failure it is removed and the target stays as it was.
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Discard();

private:
    // Creates and locks the temporary file beside target_; Commit gives it permissions (as chmod takes
    // them) or, when negative, leaves the default ones.
    void CreateTemporary(int permissions);

    std::string target_;
    std::string temporary_;
    std::string error_;
    // Open on the temporary file, holding its lock; -1 without one.
    int descriptor_ = -1;
    // What Commit gives the temporary file; negative for the default ones.
    int permissions_ = -1;
    bool direct_ = false;
};

// Writes path through a ReplacingFile that treats a link at path as link says: write fills the stream and
// says whether it succeeded; any failure (no temporary file, a stream error such as a full disk, the
// rename) is logged as "Can not write file '<path>'. <reason>", or as failure_message when one is given,
// with the caller and gives false. A writer that returns false has logged its own reason.
UTILS_EXPORT bool WriteReplacing(const std::string& path, const std::string& caller,
                                 const std::function<bool(std::ostream&)>& write,
                                 const std::string& failure_message = {},
                                 LinkAtTarget link = LinkAtTarget::Follow);

// WriteReplacing that leaves the report to its caller: false with the reason it would log after the
// file's name in reason ("Not all of it could be written (is the disk full?)."), or with reason empty
// when write itself refused (it logged its own). For callers that say a repeated cause once.
UTILS_EXPORT bool TryWriteReplacing(const std::string& path, const std::function<bool(std::ostream&)>& write,
                                    LinkAtTarget link, std::string& reason);

// What a reader may open: a FIFO or a device would block it or never end, a directory holds no data.
UTILS_EXPORT bool IsRegularFile(const std::string& path);
// Something is at path, but not a regular file: what a reader refuses with a message of its own, where
// a missing file keeps the reader's usual result.
UTILS_EXPORT bool IsNonRegularFile(const std::string& path);

}  // namespace utils
