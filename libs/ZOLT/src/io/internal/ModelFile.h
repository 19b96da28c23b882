#pragma once
// The model file of an import as the host opens it: once, with its working folder and credentials of the
// moment, together with the folder it lies in. The host's own reader maps this descriptor and the worker
// is handed both, so that it reads the very file the host named, beside the very folder it was found in.
// Its type is read from the name once, here, and carried to every later step and to the worker.
// Used by zolt::Importer, zolt::AssimpImporter and zolt::worker::ImportInWorker.

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "ZOLT/src/io/FileTypes.h"

namespace zolt::worker {

// What a model's name says it is, by the one rule that picks its reader, letter case ignored: a name
// ending in "zolt" is a block file; any other is of the type the last part of its extension names.
struct ModelName {
    explicit ModelName(const std::string& path);
    // A name known by its type alone: the worker's, whose host read the name.
    static ModelName OfType(file_types::Type type);

    // The text after the first '.' of the file name, lower-cased; the whole path, lower-cased, when the
    // name has no '.' (a path written on Windows separates its folders with '\\' too).
    std::string extension;
    // Whether the file name has a '.' at all, which `extension` follows then.
    bool has_extension = false;
    std::optional<file_types::Type> type;
};

class ModelFile {
public:
    // Opens the path's folder, then the model inside that folder without following a link there: a
    // symbolic link named as the model is read for its target, which is then looked for in the target's
    // own folder. Each folder is opened in one lookup and the model is opened from it, so that the two
    // always agree however the tree changes meanwhile. The model opens for reading, without blocking (a
    // FIFO named like a model does not hang the open) and above the standard streams; only a regular
    // file stays open.
    explicit ModelFile(const std::string& path);
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;
    ~ModelFile();

    // What the path the caller gave says the model is, whether or not it opened.
    const ModelName& Name() const { return name_; }
    // The open regular file, or -1.
    int Descriptor() const { return fd_; }
    // What the system said of the open file when it opened (its size, device and inode), the one look at
    // it that every later step goes by; zeros when it is not open.
    const struct stat& Status() const { return status_; }
    // The folder it was opened in (O_PATH), or -1.
    int Folder() const { return folder_; }
    // The path naming the file from that folder: the path given, or where its symbolic links lead.
    const std::string& ReadPath() const { return read_path_; }
    // Why it is not open (the system's words, or what it is instead of a regular file); empty when it is.
    const std::string& Problem() const { return problem_; }
    // The system's error when the file could not be reached or opened (ENOENT, EACCES, ELOOP...); 0 when it
    // is open or when what the name leads to is no regular file.
    int Error() const { return error_; }
    // What the name leads to when it is no regular file (a folder, a FIFO...); 0 otherwise.
    mode_t FoundKind() const { return found_kind_; }

private:
    // Opens the folder and the model; empty when both are open, otherwise why not.
    std::string Open(const std::string& path);
    // The system's words for errno, which is kept.
    std::string SystemError();
    // What the mode found is, which is kept.
    std::string NoRegularFile(mode_t mode);

    ModelName name_;
    int fd_ = -1;
    struct stat status_ {};
    int folder_ = -1;
    std::string read_path_;
    std::string problem_;
    int error_ = 0;
    mode_t found_kind_ = 0;
};

// What a file of this mode is, in a user's words ("a FIFO", "a folder"), for anything but a regular file.
const char* KindOfFile(mode_t mode);

}  // namespace zolt::worker
