#pragma once
// The model file of an import as the host opens it: once, with its working folder and credentials of the
// moment. The host's own reader maps this descriptor and the worker is handed it, so that both read the
// very file the host named. Used by zolt::AssimpImporter and zolt::worker::ImportInWorker.

#include <string>

namespace zolt::worker {

class ModelFile {
public:
    // Opens the path for reading, without blocking (a FIFO named like a model does not hang the open) and
    // above the standard streams; only a regular file stays open.
    explicit ModelFile(const std::string& path);
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;
    ~ModelFile();

    // The open regular file, or -1.
    int Descriptor() const { return fd_; }
    // Why it is not open (the system's words, or that it is not a regular file); empty when it is.
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace zolt::worker
