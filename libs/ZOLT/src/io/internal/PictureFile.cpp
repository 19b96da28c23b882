#include "ZOLT/src/io/internal/PictureFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/FreshMemory.h"

namespace zolt::pictures {

PictureBytes ReadPictureFile(const std::string& path, std::string& reason)
{
    // Opened without blocking: a FIFO in the picture's place would block the reader for good. One open
    // serves the checks and the reading, so what is read is the file that was weighed.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::string("cannot be opened: ") + std::strerror(errno);
        return {};
    }
    PictureBytes bytes = ReadPictureDescriptor(descriptor, reason);
    ::close(descriptor);
    return bytes;
}

PictureBytes ReadPictureDescriptor(int descriptor, std::string& reason)
{
    PictureBytes bytes;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "is not a regular file";
    } else if (static_cast<std::uint64_t>(status.st_size) > MAX_FILE_BYTES) {
        reason = "is larger than a picture file may be (" + std::to_string(status.st_size) + " bytes)";
    } else {
        // The pages come at once rather than one by one as the reading reaches them.
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        io::PrepareToFill(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        int error = 0;
        while (done < bytes.size()) {
            // From the start whatever the file's offset: another process may share the open file.
            const ssize_t count =
                ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) error = errno;
            if (count <= 0) break;
            done += static_cast<std::size_t>(count);
        }
        // A file that shrank while it was read is taken as far as it goes: the decoder's checks see the end.
        bytes.resize(error != 0 ? 0 : done);
        if (error != 0) {
            reason = std::string("cannot be read: ") + std::strerror(error);
        } else if (bytes.empty()) {
            reason = "holds no bytes";
        }
    }
    return bytes;
}

}  // namespace zolt::pictures
