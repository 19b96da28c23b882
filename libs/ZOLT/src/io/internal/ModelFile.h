#pragma once
// The model file of an import as the host opens it: once, with its working folder and credentials of the
// moment, together with the folder it lies in. The host's own reader maps this descriptor and the worker
// is handed both, so that it reads the very file the host named, beside the very folder it was found in.
// Used by zolt::AssimpImporter and zolt::worker::ImportInWorker.

#include <string>
#include <sys/types.h>

namespace zolt::worker {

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

    // The open regular file, or -1.
    int Descriptor() const { return fd_; }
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

    int fd_ = -1;
    int folder_ = -1;
    std::string read_path_;
    std::string problem_;
    int error_ = 0;
    mode_t found_kind_ = 0;
};

// What a file of this mode is, in a user's words ("a FIFO", "a folder"), for anything but a regular file.
const char* KindOfFile(mode_t mode);

}  // namespace zolt::worker
