/*
 * Duplicates a descriptor of 0 to 2 to the lowest free number from 3 up, then closes the original.
 */
#include "ZOLT/src/io/internal/SystemCalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace zolt::system_calls {

int AboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // Kept because close may overwrite the errno of a failed fcntl.
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

}  // namespace zolt::system_calls
