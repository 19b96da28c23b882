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

class UTILS_EXPORT ReplacingFile {
public:
    // Creates an empty temporary file in the target's folder (so the final rename stays on one file
    // system), with the target's permissions when it exists. A symbolic link is followed, so the file it
    // names is replaced and the link kept. A target that exists but is not a regular file (a device such
    // as /dev/null, a FIFO) cannot be replaced: it is written directly. IsReady tells whether that worked.
    // The temporary file is locked until it is renamed or removed. Temporary files of this target that
    // killed writers left behind (".<name>.part-<pid>-<n>" whose lock can be taken, whatever the pid) are
    // removed first; one whose lock is held is being written, by this or another process or machine.
    explicit ReplacingFile(std::string target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    bool IsReady() const { return !temporary_.empty(); }
    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& TargetPath() const { return target_; }
    // Why the last step failed (the system's text).
    const std::string& Error() const { return error_; }

    // Makes the temporary file durable, renames it over the target and syncs the folder so the rename
    // lasts too; on failure it is removed and the target stays as it was.
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Discard();

private:
    std::string target_;
    std::string temporary_;
    std::string error_;
    // Open on the temporary file, holding its lock; -1 without one.
    int descriptor_ = -1;
    bool direct_ = false;
};

// Writes path through a ReplacingFile: write fills the stream and says whether it succeeded; any failure
// (no temporary file, a stream error such as a full disk, the rename) is logged as "Can not write file
// '<path>'. <reason>", or as failure_message when one is given, with the caller and gives false. A writer
// that returns false has logged its own reason.
UTILS_EXPORT bool WriteReplacing(const std::string& path, const std::string& caller,
                                 const std::function<bool(std::ostream&)>& write,
                                 const std::string& failure_message = {});

// What a reader may open: a FIFO or a device would block it or never end, a directory holds no data.
UTILS_EXPORT bool IsRegularFile(const std::string& path);
// Something is at path, but not a regular file: what a reader refuses with a message of its own, where
// a missing file keeps the reader's usual result.
UTILS_EXPORT bool IsNonRegularFile(const std::string& path);

}  // namespace utils
