/*
 * Opens the model once and checks the descriptor rather than the path, leaving either an open
 * regular file or a reason.
 */
#include "ZOLT/src/io/worker/ModelFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZOLT/src/io/worker/WorkerProcess.h"

namespace zolt::worker {

ModelFile::ModelFile(const std::string& path)
    : fd_(WorkerProcess::AboveStandardStreams(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)))
{
    if (fd_ < 0) {
        problem_ = std::strerror(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) return;
    ::close(fd_);
    // Keeps the destructor from closing this number again, when it may already belong to another
    // file.
    fd_ = -1;
    problem_ = "it is not a regular file";
}

ModelFile::~ModelFile()
{
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zolt::worker
